/*
 * Tests a fixed-size pool that hands out its objects by turns, and the sound player that takes its
 * sources from that pool. The fixture builds a small scene with a slot of sound objects and a slot
 * of shells, then keeps pointers to both so a test can look into them. The pool is reached through
 * a shared instance pointer, so a sound needs no pool passed to it, but a scene with a pool must
 * be loaded first. Time moves on only when a test runs frames, which is how clip ends and deferred
 * destruction are brought about.
 */
#include "engine/world/WorldFixture.h"
#include "support/ErrorLines.h"

#include "platform/Audio.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/PlayAudioAtPos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hw::test {
namespace {

/// A pool with slot 0 of sound objects and slot 1 of shells, made from inactive scene
/// objects standing in for templates.
struct PoolFixture : WorldFixture {
  KeloObjectPool* pool = nullptr;
  MultiDimensionalPool* sounds = nullptr;
  MultiDimensionalPool* shells = nullptr;

  // The counts are captured by value because the builder stays in the scene list after this
  // constructor's parameters are gone. The member pointers are filled in when the load runs the
  // builder, so they are null before that.
  explicit PoolFixture(int shellCount = 3, int soundCount = 2) {
    scenes.scenes["Level"] = [&, shellCount, soundCount](World& w) {
      GameObject& soundTemplate = w.CreateObject("Sound Template");
      soundTemplate.AddComponent<AudioSource>().playOnAwake = false;
      soundTemplate.AddComponent<TempAudioTimer>();
      soundTemplate.SetActive(false);
      GameObject& shellTemplate = w.CreateObject("Shell Template");
      shellTemplate.SetActive(false);
      GameObject& root = w.CreateObject("Object Pool");
      pool = &root.AddComponent<KeloObjectPool>();
      // The tests address slots by number and rely on sounds being 0 and shells 1, the order in
      // which these children are made.
      sounds = &w.CreateObject("Sounds", &root).AddComponent<MultiDimensionalPool>();
      sounds->prefab = &soundTemplate;
      sounds->poolSize = soundCount;
      shells = &w.CreateObject("Shells", &root).AddComponent<MultiDimensionalPool>();
      shells->prefab = &shellTemplate;
      shells->poolSize = shellCount;
    };
    world.LoadSceneNow("Level");
    world.Frame(0.02);
  }
};

TEST(KeloObjectPool, HandsOutItsObjectsRoundRobinSoTheFourthOfThreeIsTheFirst) {
  PoolFixture f(3);
  ASSERT_EQ(KeloObjectPool::instance, f.pool);
  ASSERT_EQ(f.shells->pooledObjs.size(), 3u);
  for (GameObject* o : f.shells->pooledObjs) {
    EXPECT_FALSE(o->activeSelf()) << "made inactive";
    EXPECT_EQ(o->parent(), &f.pool->gameObject()) << "kept under the pool";
  }
  GameObject* handed[4];
  // The x coordinate is the call's number, so the position (3, 2, 3) checked below can only come
  // from the fourth call and not from the first use of the same object.
  for (int i = 0; i < 4; ++i) handed[i] = f.pool->SpawnPooledObj(1, Vec3(i, 2, 3), Quat(1, 0, 0, 0));
  EXPECT_NE(handed[0], handed[1]);
  EXPECT_NE(handed[1], handed[2]);
  EXPECT_EQ(handed[3], handed[0]) << "the oldest is reused even when still out";
  EXPECT_TRUE(handed[3]->activeSelf());
  EXPECT_EQ(handed[3]->transform.position(), Vec3(3, 2, 3)) << "placed where last asked";
  // Four hand-outs from three objects wrap once, 4 mod 3, so the next turn is index 1.
  EXPECT_EQ(f.shells->nextActive, 1);

  EXPECT_EQ(f.pool->RecyclePooledObj(1, handed[1]), handed[1]);
  EXPECT_FALSE(handed[1]->activeSelf());
  EXPECT_EQ(handed[1]->parent(), &f.pool->gameObject());
}

// With two shells, the first call takes index 0 and the second index 1, so the third comes back to
// index 0, whose object died with the wall. That entry must get a new copy without the list
// growing.
TEST(KeloObjectPool, AnObjectDestroyedWithWhatItStuckToIsReplacedNotHandedOutAgain) {
  PoolFixture f(2);
  GameObject* mark = f.pool->SpawnPooledObj(1, Vec3(0), Quat(1, 0, 0, 0));
  ASSERT_NE(mark, nullptr);
  GameObject& wall = f.world.CreateObject("Wall");
  mark->SetParent(&wall);
  f.world.Destroy(wall);
  f.world.Frame(0.02);  // the wall and the mark on it are freed at the end of the frame
  EXPECT_EQ(std::count(f.shells->pooledObjs.begin(), f.shells->pooledObjs.end(), nullptr), 1);
  GameObject* second = f.pool->SpawnPooledObj(1, Vec3(0), Quat(1, 0, 0, 0));
  GameObject* again = f.pool->SpawnPooledObj(1, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(again, nullptr) << "a fresh copy takes the freed one's place";
  EXPECT_NE(again, second);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform.position(), Vec3(1, 0, 0));
  EXPECT_EQ(f.shells->pooledObjs.size(), 2u);
}

// Each of the three refused calls logs one line, so the stranger's line is at index 2. A refused
// recycle still returns the object it was given.
TEST(KeloObjectPool, AMissingSlotOrAForeignObjectIsNamedAndRefused) {
  PoolFixture f(2);
  ErrorLines errors;
  EXPECT_EQ(f.pool->SpawnPooledObj(7, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  EXPECT_EQ(f.pool->SpawnPooledObj(-1, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
  GameObject& stranger = f.world.CreateObject("Stranger");
  EXPECT_EQ(f.pool->RecyclePooledObj(1, &stranger), &stranger);
  EXPECT_TRUE(stranger.activeSelf()) << "not the pool's: left as it is";
  ASSERT_EQ(errors.lines.size(), 3u);
  EXPECT_NE(errors.lines[0].find("no pool slot 7"), std::string::npos) << errors.lines[0];
  EXPECT_NE(errors.lines[2].find("Stranger"), std::string::npos) << errors.lines[2];
}

TEST(PlayAudioAtPos, PlaysOnceAtThePointAndPutsTheSoundObjectAwayWhenTheClipEnds) {
  PoolFixture f;
  const AudioClip beep = AudioClip::FromSamples("beep", std::vector<float>(22050, 0.1f), 1, 44100);  // 0.5 s
  AudioSource* source = PlayAudioAtPos::PlayClipAt(beep, Vec3(4, 0, 2), 0.75f, 1, 1, 1, 500);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip, beep);
  EXPECT_FLOAT_EQ(source->volume, 0.75f);
  EXPECT_FLOAT_EQ(source->spatialBlend, 1);
  EXPECT_FLOAT_EQ(source->maxDistance, 500);
  EXPECT_TRUE(source->isPlaying());
  GameObject& object = source->gameObject();
  EXPECT_EQ(object.transform.position(), Vec3(4, 0, 2));
  // 24 frames of 0.02 s make 0.48 s, and the three after them 0.54 s, so the clip's end at 0.5 s
  // lies between the two checks.
  for (int i = 0; i < 24; ++i) f.world.Frame(0.02);
  EXPECT_TRUE(object.activeSelf()) << "still playing at 0.48 s";
  for (int i = 0; i < 3; ++i) f.world.Frame(0.02);
  EXPECT_FALSE(object.activeSelf()) << "put away after the clip's 0.5 s";

  // Slot 0 holds two sound objects: a third sound takes the first again.
  AudioSource* a = PlayAudioAtPos::PlayClipAt(beep, Vec3(0), 1);
  AudioSource* b = PlayAudioAtPos::PlayClipAt(beep, Vec3(0), 1);
  // No frame runs between these three calls, so the first sound is cut off while it still plays.
  AudioSource* c = PlayAudioAtPos::PlayClipAt(beep, Vec3(0), 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
}

// The plain world fixture loads no scene with a pool, so the shared instance must be null here
// even when an earlier test in the same process had one.
TEST(PlayAudioAtPos, WithoutAPoolNothingPlaysAndTheReasonIsLogged) {
  WorldFixture f;
  ErrorLines errors;
  EXPECT_EQ(KeloObjectPool::instance, nullptr);
  EXPECT_EQ(PlayAudioAtPos::PlayClipAt(AudioClip::FromSamples("beep", {0.1f}, 1, 44100), Vec3(0), 1), nullptr);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("no KeloObjectPool"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
