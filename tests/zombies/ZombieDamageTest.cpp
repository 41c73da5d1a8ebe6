// Hits, reactions, knock-downs, crawling, backstabs and deaths of a character.
#include "ZombieFixture.h"
#include "support/ErrorLines.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/PlayAudioAtPos.h"

#include <gtest/gtest.h>

namespace hw::test {

HW_REGISTER_COMPONENT(ZombieTestKeeper);
HW_REGISTER_COMPONENT(ZombieTestWall);

namespace {

using L = ZombieLevel;

// The hits lead from 150 to 110 and then to 70. Both play the reaction clip, but only the second
// crosses the line at 100 and sets down and fall.
TEST(CharacterDamage, HitPointsGoFrom300To150ThenReactAndKnockDownAt100OrBelow) {
  L level;
  GameObject& z = level.Zombie();
  level.Seconds(0.1);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 150) << "activation gives half the initial hit points";
  L::Hit(z, 40);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 110);
  EXPECT_TRUE(L::Anim(z).IsPlaying("gshot"));
  EXPECT_FALSE(L::Damage(z).down) << "110 is above the knock-down line";
  level.Seconds(0.5);
  L::Hit(z, 40);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 70);
  EXPECT_TRUE(L::Anim(z).IsPlaying("gshot"));
  EXPECT_TRUE(L::Damage(z).down);
  EXPECT_TRUE(L::Damage(z).fall);
  level.Seconds(0.05);
  EXPECT_TRUE(L::Anim(z).IsPlaying("die")) << "the fall plays \"die\"";
}

// The times lie on either side of the 1.3 s limit: at 0.2 s and 1.2 s the hit is ignored, at 1.5 s
// and 11.0 s it costs its 5 points. The knock-down leaves 90 points, so such a hit cannot kill.
TEST(CharacterDamage, AKnockDownIgnoresHitsFor1Point3SecondsThenTakesThemWithoutReactionTill11Point3) {
  struct Case {
    double at;  // seconds after the knock-down
    float expectedLoss;
  };
  for (const Case& c : {Case{0.2, 0}, Case{1.2, 0}, Case{1.5, 5}, Case{11.0, 5}}) {
    L level;
    GameObject& z = level.Zombie();
    level.Seconds(0.1);
    L::Hit(z, 60);  // 150 -> 90: knocked down
    ASSERT_TRUE(L::Damage(z).down);
    level.Seconds(c.at);
    // The clip from the knock-down hit is stopped first, or it could be taken for a reaction to
    // the second hit.
    L::Anim(z).Stop("gshot");
    const float before = L::Damage(z).hitPoints;
    L::Hit(z, 5);
    EXPECT_FLOAT_EQ(before - L::Damage(z).hitPoints, c.expectedLoss) << "at " << c.at << " s";
    EXPECT_FALSE(L::Anim(z).IsPlaying("gshot")) << "no reaction while down, at " << c.at << " s";
  }
}

// Chance decides between standing up and crawling, so six seeds are tried and both outcomes must
// turn up at least once. The seed is set before the zombie is made, which keeps each run
// repeatable.
TEST(CharacterDamage, AfterLyingTheZombieStandsUpOrCrawlsForGood) {
  int stood = 0, crawled = 0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    L level;
    level.world.random.Seed(seed);
    GameObject& z = level.Zombie();
    level.Seconds(0.1);
    L::Hit(z, 60);
    // This is 0.1 s past the end of the 11.3 s on the ground, when the choice has been made but
    // standing up has only begun.
    level.Seconds(11.4);
    CharacterDamage& d = L::Damage(z);
    if (d.crawling) {
      ++crawled;
      EXPECT_FALSE(d.down);
      EXPECT_TRUE(L::Anim(z).IsPlaying("crawling"));
      // A crawler never reacts or falls again.
      L::Hit(z, 10);
      // The hit points are now 90 - 10 = 80, under the knock-down line, so it is the crawling that
      // keeps it from falling.
      EXPECT_FALSE(d.down);
      EXPECT_FALSE(L::Anim(z).IsPlaying("gshot"));
    } else {
      ++stood;
      EXPECT_TRUE(d.down) << "standing up takes 1.3 s";
      // This brings the time to 12.8 s after the knock-down, past 11.3 + 1.3 = 12.6 s.
      level.Seconds(1.4);
      EXPECT_FALSE(d.down);
    }
  }
  EXPECT_GT(stood, 0);
  EXPECT_GT(crawled, 0);
}

// Only an attack that is both from behind and melee is multiplied: 2 * 32 = 64 leaves 86. Damage
// of 150 or 200 kills without the factor and leaves exactly 0, while 5 kills only through it, 5 *
// 32 = 160, and leaves -10.
TEST(CharacterDamage, ABackstabTakes32TimesTheDamageButAPlainKillLeavesExactlyZero) {
  struct Case {
    float damage;
    bool behind;
    bool melee;
    float expected;
  };
  for (const Case& c : {Case{2, true, true, 150 - 64}, Case{2, true, false, 148}, Case{2, false, true, 148},
                        Case{150, true, true, 0}, Case{200, true, true, 0}, Case{5, true, true, 150 - 160}}) {
    L level;
    GameObject& z = level.Zombie();
    level.Seconds(0.1);
    // Both flags are set right before the hit with no frame between, so the behaviour cannot work
    // out playerIsBehind again and overwrite it.
    L::Ai(z).playerIsBehind = c.behind;
    level.weapon->meleeActive = c.melee;
    L::Hit(z, c.damage, true);
    EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, c.expected) << c.damage << (c.behind ? " behind" : "") << (c.melee ? " melee" : "");
    // The surviving backstab leaves 86 points, which an ordinary hit would turn into a knock-down.
    if (c.behind && c.melee && c.expected > 0) {
      EXPECT_FALSE(L::Damage(z).down) << "a backstab never knocks down";
    }
  }
}

// Of these four deaths only the player's own, non-explosive hit on the head shows the headshot
// popup; the others show the score. Blood appears at once, the popup only after a short delay, and
// never both popups together.
TEST(CharacterDamage, ThePopupIsChosenAFifthOfASecondLaterByWhoHitTheHead) {
  struct Case {
    bool isPlayer;
    bool isExplosion;
    const char* part;
    const char* shown;
  };
  for (const Case& c : {Case{true, false, "Hips/Chest/Head", "Headshot"}, Case{false, true, "Hips/Chest/Head", "Score"},
                        Case{true, false, "Hips/Chest", "Score"}, Case{false, false, "Hips/Chest/Head", "Score"}}) {
    L level;
    GameObject& z = level.Zombie();
    level.Seconds(0.1);
    L::Part(z, c.part).ApplyDamage(500, Vec3(0, 0, 1), Vec3(0), level.player, c.isPlayer, c.isExplosion);
    EXPECT_TRUE(z.FindChild("Blood")->activeSelf());
    EXPECT_FALSE(z.FindChild("Score")->activeSelf()) << "not before 0.1 s";
    level.Seconds(0.12);
    EXPECT_TRUE(z.FindChild(c.shown)->activeSelf()) << c.part << " " << c.shown;
    const char* other = std::string(c.shown) == "Score" ? "Headshot" : "Score";
    EXPECT_FALSE(z.FindChild(other)->activeSelf());
  }
}

TEST(CharacterDamage, AFriendlyCharacterDiesWithoutBloodOrPopupAndStillLeavesTheRegistry) {
  L level;
  ZombieOptions o;
  o.factionNum = 1;
  GameObject& child = level.Zombie(o, "Child");
  level.Seconds(0.1);
  // The character must be registered first, or the empty registry at the end would prove nothing.
  ASSERT_EQ(level.registry->Npcs.size(), 1u);
  L::Hit(child, 500, true);
  level.Seconds(0.3);
  EXPECT_TRUE(L::Damage(child).ragdollActive);
  EXPECT_FALSE(child.FindChild("Blood")->activeSelf());
  EXPECT_FALSE(child.FindChild("Score")->activeSelf());
  EXPECT_FALSE(child.FindChild("Headshot")->activeSelf());
  EXPECT_TRUE(level.registry->Npcs.empty());
}

// Without a die sound no death clip plays in any state. With one, a crawler plays only
// crawlingdead, and both the standing and the lying character end up playing die.
TEST(CharacterDamage, DeathClipsFollowTheStateOnlyWithADieSound) {
  struct Case {
    bool dieSound;
    bool crawling;
    bool down;
    bool crawlingdead;
    bool die;
  };
  for (const Case& c : {Case{true, true, false, true, false}, Case{true, false, true, false, true},
                        Case{true, false, false, false, true}, Case{false, true, false, false, false},
                        Case{false, false, true, false, false}}) {
    L level;
    ZombieOptions o;
    o.dieSound = c.dieSound;
    GameObject& z = level.Zombie(o);
    level.Seconds(0.1);
    L::Damage(z).crawling = c.crawling;
    L::Damage(z).down = c.down;
    // Every clip is stopped before the fatal hit, so whatever plays afterwards was started by the
    // death.
    L::Anim(z).Stop();
    L::Hit(z, 500);
    const std::string label = std::string(c.dieSound ? "sound" : "silent") + (c.crawling ? " crawling" : "") + (c.down ? " down" : "");
    EXPECT_EQ(L::Anim(z).IsPlaying("crawlingdead"), c.crawlingdead) << label;
    EXPECT_EQ(L::Anim(z).IsPlaying("die"), c.die) << label << " (the lying one plays crawlingdead, then die)";
  }
}

// A character without a ragdoll is destroyed on death and its replacement template is copied in
// its place. The template is built and committed in its own block before the zombie is made, and
// deadReplacement has to be set before the fatal hit.
TEST(CharacterDamage, ASingleBodyCharacterIsReplacedByItsCorpseWithoutPopup) {
  L level;
  GameObject* corpseTemplate = nullptr;
  {
    World::Build build(level.world);
    build.KeepAsTemplates();
    GameObject& corpse = level.world.CreateObject("Corpse");
    GameObject& chest = level.world.CreateObject("Chest", &corpse);
    chest.AddComponent<BoxCollider>();
    chest.AddComponent<Rigidbody>();
    corpse.AddComponent<RemoveBody>();
    build.Commit();
    corpseTemplate = &corpse;
  }
  ZombieOptions o;
  o.ragdoll = false;
  GameObject& z = level.Zombie(o);
  L::Damage(z).deadReplacement = corpseTemplate;
  level.Seconds(0.1);
  L::Hit(z, 500, true);
  EXPECT_TRUE(z.destroyed());
  // The character is already marked destroyed, so its components and children are read before the
  // next frame runs, since destroyed objects are freed at the end of a frame.
  ASSERT_NE(L::Damage(z).dead, nullptr);
  EXPECT_TRUE(L::Damage(z).dead->GetComponent<RemoveBody>()->enabled()) << "the corpse goes after its stay time";
  EXPECT_FALSE(z.FindChild("Blood")->activeSelf());
  level.Seconds(0.2);
  EXPECT_TRUE(level.registry->Npcs.empty());
}

// Switching the object off and on sets it up again: the hit points are 150, not halved once more
// to 75, but the crawling state must survive.
TEST(CharacterDamage, ReactivationKeepsCrawling) {
  L level;
  GameObject& z = level.Zombie();
  level.Seconds(0.1);
  L::Damage(z).crawling = true;
  z.SetActive(false);
  z.SetActive(true);
  EXPECT_TRUE(L::Damage(z).crawling);
  EXPECT_FALSE(L::Damage(z).down);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 150);
}

TEST(CharacterDamage, ARagdollDeathGoesLimpStopsTheBehaviourAndPushesThePartHit) {
  L level;
  GameObject& z = level.Zombie();
  level.Seconds(0.1);
  // While the character lives its bodies are kinematic, moved by its animation and not by physics.
  // Death has to release every one of them, or the ragdoll would hang where it stood.
  for (Rigidbody* body : L::Damage(z).bodies) EXPECT_TRUE(body->isKinematic);
  L::Part(z, "Hips/Chest").ApplyDamage(500, Vec3(0, 0, 1), Vec3(0, 1, 0), level.player, true, false);
  EXPECT_FALSE(L::Ai(z).enabled());
  level.Seconds(1.5);
  for (Rigidbody* body : L::Damage(z).bodies) EXPECT_FALSE(body->isKinematic);
  EXPECT_LT(z.FindChild("Hips/Chest/Head")->transform.position().y, 1.2f) << "the body fell";
  EXPECT_TRUE(z.GetComponent<RemoveBody>()->enabled());
  // The checks come at about 14.5 s and 15.1 s after death, on either side of the 15 s stay.
  level.Seconds(13);
  EXPECT_NE(level.world.Find("Zombie"), nullptr) << "the corpse stays 15 s";
  level.Seconds(0.6);
  EXPECT_EQ(level.world.Find("Zombie"), nullptr) << "then it is removed";
}

TEST(LocationDamage, APartWithoutItsBehaviourLogsAndIgnoresTheHit) {
  L level;
  GameObject& z = level.Zombie();
  level.Seconds(0.1);
  LocationDamage& head = L::Part(z, "Hips/Chest/Head");
  // Cutting the link to the behaviour must turn the hit into nothing, neither a crash nor damage:
  // the hit points stay at the 150 given on activation.
  head.AIComponent = nullptr;
  head.ApplyDamage(50, Vec3(0), Vec3(0), nullptr, true, false);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 150);
}

// The head doubles the player's damage: 10 becomes 20 and leaves 130. The same hit from someone
// else counts as 10 and leaves 120.
TEST(LocationDamage, ThePlayersHitsAreScaledByThePartOthersAreNot) {
  L level;
  GameObject& z = level.Zombie();
  level.Seconds(0.1);
  L::Part(z, "Hips/Chest/Head").ApplyDamage(10, Vec3(0), Vec3(0), nullptr, true, false);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 130);
  L::Part(z, "Hips/Chest/Head").ApplyDamage(10, Vec3(0), Vec3(0), nullptr, false, false);
  EXPECT_FLOAT_EQ(L::Damage(z).hitPoints, 120);
}

// The level's pool with two sound objects in slot 0, as every level has.
void AddSoundPool(World& w) {
  GameObject& sound = w.CreateObject("Sound Template");
  sound.AddComponent<AudioSource>().playOnAwake = false;
  sound.AddComponent<TempAudioTimer>();
  sound.SetActive(false);
  GameObject& root = w.CreateObject("Object Pool");
  root.AddComponent<KeloObjectPool>();
  auto& slot = w.CreateObject("Sounds", &root).AddComponent<MultiDimensionalPool>();
  slot.prefab = &sound;
  // Two objects are just enough for one deadly head shot, which plays two sounds at once; with a
  // single one the second sound would take over the first.
  slot.poolSize = 2;
}

const AudioSource* PlayingClip(World& w, const std::string& clip) {
  // Pool objects that are put away may still hold the clip they last played, so inactive sources
  // are skipped. The first match is returned, or null when no active source has the clip.
  for (AudioSource* source : w.FindComponents<AudioSource>()) {
    if (source->isActiveAndEnabled() && source->clip.name() == clip) return source;
  }
  return nullptr;
}

// One fatal head shot must start two sounds on two different pool objects: the cry at full volume
// and fully spatial, the head shot at 0.6 and not spatial.
TEST(CharacterSounds, TheDeathCryAndTheHeadShotPlayOnTheLevelsPooledSoundObjects) {
  L level(AddSoundPool);
  ZombieOptions o;
  o.dieSound = true;
  GameObject& z = level.Zombie(o);
  level.Seconds(0.1);
  // The position is taken before the hit, because the ragdoll lets the head move once the
  // character is dead.
  const Vec3 headAt = z.FindChild("Hips/Chest/Head")->transform.position();
  L::Part(z, "Hips/Chest/Head").ApplyDamage(500, Vec3(0), Vec3(0), nullptr, true, false);

  const AudioSource* cry = PlayingClip(level.world, "die");
  ASSERT_NE(cry, nullptr);
  EXPECT_EQ(cry->gameObject().parent()->name(), "Object Pool") << "one of the pool's objects, not a new one";
  EXPECT_FLOAT_EQ(cry->volume, 1);
  EXPECT_FLOAT_EQ(cry->spatialBlend, 1);
  EXPECT_FLOAT_EQ(cry->maxDistance, 500);
  const AudioSource* shot = PlayingClip(level.world, "headshot");
  ASSERT_NE(shot, nullptr);
  EXPECT_NE(shot, cry);
  EXPECT_EQ(shot->gameObject().parent()->name(), "Object Pool");
  EXPECT_FLOAT_EQ(shot->volume, 0.6f);
  EXPECT_FLOAT_EQ(shot->spatialBlend, 0);
  EXPECT_LT(glm::length(shot->gameObject().transform.position() - headAt), 0.05f) << "played where the head was hit";
  EXPECT_TRUE(L::Part(z, "Hips/Chest/Head").headShotState);
}

TEST(CharacterSounds, WithoutAPoolTheCharacterDiesSilentlyAndTheLogNamesTheClip) {
  L level;
  ZombieOptions o;
  o.dieSound = true;
  GameObject& z = level.Zombie(o);
  level.Seconds(0.1);
  // The sources are counted before the hit, so a sound object made as a substitute for the missing
  // pool would show as a higher count afterwards.
  const size_t sources = level.world.FindComponents<AudioSource>().size();
  ErrorLines errors;
  L::Hit(z, 500);
  EXPECT_TRUE(L::Anim(z).IsPlaying("die")) << "the death goes on without its sound";
  EXPECT_EQ(level.world.FindComponents<AudioSource>().size(), sources) << "no object is made for the sound";
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("\"die\" is not played"), std::string::npos) << errors.lines[0];
}

}  // namespace
}  // namespace hw::test
