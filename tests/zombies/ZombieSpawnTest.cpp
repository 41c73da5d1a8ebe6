// Spawners' pacing and kill counts, and the strike's aim and what it reaches.
#include "ZombieFixture.h"
#include "player/WeaponEffects.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

using L = ZombieLevel;

// Adds a spawner and a kill counter to the running level, which starts with no zombies in it. The
// base constructor has already run its 0.1 s by then, so the spawner's time begins with the frames
// the test itself runs.
struct SpawnLevel : L {
  NPCSpawner* spawner = nullptr;
  ZombieTestKeeper* keeper = nullptr;
  SpawnLevel() {
    GameObject& t = Template();
    // One build holds both objects, so the spawner has its prefabs and its keeper set before the
    // commit.
    World::Build build(world);
    GameObject& s = world.CreateObject("Spawner");
    s.transform.SetPosition({0, 0, 40});
    spawner = &s.AddComponent<NPCSpawner>();
    // Every entry is the same template, so the zombie does not depend on which entry is used.
    spawner->NPCPrefab.assign(5, &t);
    keeper = &world.CreateObject("Waves").AddComponent<ZombieTestKeeper>();
    spawner->WaveManager = keeper;
    build.Commit();
  }
  size_t Living() const { return spawner->Npcs.size(); }
};

TEST(NPCSpawner, ByDefaultItSpawnsAtOnceThenEveryThirtySecondsAndStopsAtTen) {
  SpawnLevel level;
  level.Seconds(0.1);
  EXPECT_EQ(level.Living(), 1u) << "the first at once";
  level.Seconds(29.7);
  EXPECT_EQ(level.Living(), 1u);
  level.Seconds(0.4);
  EXPECT_EQ(level.Living(), 2u);
  // This brings the clock to 300.2 s. Spawns at about 0, 30, up to 270 s make ten, and an eleventh
  // would be due near 300 s, so the limit and not the clock holds the number at ten.
  level.Seconds(30 * 9);
  EXPECT_EQ(level.Living(), 10u) << "maxActiveNpcs";
  EXPECT_EQ(level.spawner->spawnedNpcAmt, 10);
}

TEST(NPCSpawner, ASpawnedKillCountsOnceAndAPlacedKillNotAtAll) {
  SpawnLevel level;
  ZombieOptions placed;
  placed.position = {20, 0, 40};
  GameObject& p = level.Zombie(placed, "Placed");
  level.Seconds(0.1);
  ASSERT_EQ(level.Living(), 1u);
  // Taken before the hit, because a kill removes the zombie from Npcs.
  GameObject& spawned = level.spawner->Npcs[0]->gameObject();
  // 500 exceeds the template's 300 hit points, so one hit kills.
  L::Hit(spawned, 500);
  EXPECT_EQ(level.keeper->killedNpcs, 1);
  EXPECT_EQ(level.Living(), 0u);
  L::Hit(spawned, 500);
  level.spawner->UnregisterSpawnedNPC(&L::Ai(spawned));
  EXPECT_EQ(level.keeper->killedNpcs, 1) << "each zombie counts once";
  L::Hit(p, 500);
  EXPECT_EQ(level.keeper->killedNpcs, 1) << "a placed zombie counts nothing";
  EXPECT_TRUE(L::Damage(p).ragdollActive);
}

TEST(NPCSpawner, ItPausesItselfAtNpcsToSpawnUntilTheKeeperClearsThePause) {
  SpawnLevel level;
  level.spawner->NpcsToSpawn = 2;
  level.spawner->spawnDelay = 1;
  level.Seconds(1.2);
  EXPECT_EQ(level.Living(), 2u);
  level.Seconds(0.1);
  EXPECT_TRUE(level.spawner->pauseSpawning);
  L::Hit(level.spawner->Npcs[0]->gameObject(), 500);
  level.Seconds(3);
  EXPECT_EQ(level.Living(), 1u) << "still paused";
  level.spawner->pauseSpawning = false;
  // Cleared along with the pause: left at 2, the count would already stand at NpcsToSpawn. The
  // one-second delay ran out during the three paused seconds, so the next zombie comes within 0.1
  // s.
  level.spawner->spawnedNpcAmt = 0;
  level.Seconds(0.1);
  EXPECT_EQ(level.Living(), 2u);
}

TEST(NPCSpawner, MeetingTheObjectiveAsksTheKeeperForTheLevelsEnd) {
  SpawnLevel level;
  level.keeper->killzombies = 1;
  level.Seconds(0.1);
  EXPECT_EQ(level.keeper->finalWaves, 0);
  L::Hit(level.spawner->Npcs[0]->gameObject(), 500);
  // Five frames pass with the objective met, and FinalWave must still have been started just once.
  level.Seconds(0.1);
  EXPECT_EQ(level.keeper->finalWaves, 1);
}

TEST(NPCAttack, WithinTwoAndAHalfUnitsTheStrikeAimsExactlyBeyondItScatters) {
  struct Case {
    float distance;
    bool exact;
  };
  for (const Case& c : {Case{2.0f, true}, Case{2.5f, true}, Case{6.0f, false}}) {
    L level;
    ZombieOptions o;
    o.position = {0, 0, 30};
    GameObject& z = level.Zombie(o);
    level.Seconds(0.1);
    AI& ai = L::Ai(z);
    // Stops the AI's own sequences so that they do not interfere with the aim point set below.
    ai.StopAllSequences();
    NPCAttack& attack = *z.GetComponent<NPCAttack>();
    const Vec3 seen = z.transform.position() + Vec3(0, 0, -c.distance);
    ai.lastVisibleTargetPosition = seen;
    bool scattered = false;
    // One random offset could happen to be tiny, so a single visible miss in eight shots is
    // enough.
    for (int i = 0; i < 8; ++i) {
      attack.FireOneShot();
      const Vec3 off = attack.targetPos - seen;
      if (c.exact) {
        EXPECT_EQ(attack.targetPos, seen) << c.distance;
      } else {
        // The bound holds for each axis separately, so the whole offset may be up to about 1.73
        // times the inaccuracy.
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::fabs(off[axis]), attack.inaccuracy + 1e-5f);
        scattered = scattered || glm::length(off) > 1e-4f;
      }
    }
    if (!c.exact) {
      EXPECT_TRUE(scattered);
    }
  }
}

TEST(NPCAttack, AStrikeHitsThePlayerButAWallInTheWayTakesItInstead) {
  for (bool wall : {false, true}) {
    // Declared before the level because the level's destructor loads the scene again, which runs
    // the lambda and writes this pointer once more.
    ZombieTestWall* w = nullptr;
    L level([&](World& world) {
      if (!wall) return;
      GameObject& o = world.CreateObject("Wall");
      // Halfway between the player at z 0 and the zombie at z 2.
      o.transform.SetPosition({0, 1, 1});
      o.AddComponent<BoxCollider>().size = {4, 3, 0.2f};
      w = &o.AddComponent<ZombieTestWall>();
    });
    ZombieOptions o;
    o.position = {0, 0, 2};
    GameObject& z = level.Zombie(o);
    level.Seconds(0.1);
    AI& ai = L::Ai(z);
    ai.StopAllSequences();
    ai.target = level.player;
    ai.lastVisibleTargetPosition = level.player->transform.position() + Vec3(0, 0.5f, 0);
    const float hp = level.fps->hitPoints;
    z.GetComponent<NPCAttack>()->FireOneShot();
    if (wall) {
      EXPECT_FLOAT_EQ(level.fps->hitPoints, hp) << "the wall stopped it";
      EXPECT_GE(w->taken, 10);
    } else {
      EXPECT_LT(level.fps->hitPoints, hp);
      EXPECT_GE(hp - level.fps->hitPoints, 10 - 1e-3f);
    }
  }
}

}  // namespace
TEST(NPCAttack, AStrikeIntoAWallShowsTheLevelsImpactEffectUnlessItIsAMeleeStrike) {
  for (bool melee : {false, true}) {
    // Both pointers must outlive the level, whose destructor runs the lambda again.
    WeaponEffects* effects = nullptr;
    GameObject* stone = nullptr;
    L level([&](World& world) {
      GameObject& wall = world.CreateObject("Wall");
      wall.SetTag("Stone");
      wall.transform.SetPosition({0, 1, 1});
      wall.AddComponent<BoxCollider>().size = {4, 3, 0.2f};
      GameObject& holder = world.CreateObject("ImpactEffects");
      effects = &holder.AddComponent<WeaponEffects>();
      stone = &world.CreateObject("Stone Impact");
      // Starts inactive, so finding it active later shows that the effect was played.
      stone->SetActive(false);
      effects->stoneImpact = stone;
    });
    ZombieOptions o;
    o.position = {0, 0, 2};
    GameObject& z = level.Zombie(o);
    level.Seconds(0.1);
    NPCAttack& attack = *z.GetComponent<NPCAttack>();
    EXPECT_EQ(attack.WeaponEffectsComponent, effects) << "the strike is given the level's effects";
    // Set for both cases, since the fixture builds its zombies as melee attackers.
    attack.isMeleeAttack = melee;
    AI& ai = L::Ai(z);
    ai.StopAllSequences();
    ai.target = level.player;
    ai.lastVisibleTargetPosition = level.player->transform.position() + Vec3(0, 0.5f, 0);
    attack.FireOneShot();
    if (melee) {
      EXPECT_FALSE(stone->activeSelf()) << "a melee strike shows no impact";
    } else {
      ASSERT_TRUE(stone->activeSelf()) << "the stone effect plays where the strike met the wall";
      // The wall is 0.2 thick around z 1, so the face towards the zombie lies at 1.1.
      EXPECT_NEAR(stone->transform.position().z, 1.1f, 0.02f);
    }
  }
}

}  // namespace hw::test
