// The behaviour: watch and patrol, sight, hearing, the back cone, hunting, the strike's
// range, cone and timing, the knocked-down state, and the follower.
#include "ZombieFixture.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

using L = ZombieLevel;

/// A spawner in the level at `at`, its five templates a plain zombie.
NPCSpawner& AddSpawner(L& level, Vec3 at, WaypointGroup* group = nullptr, bool hunt = false) {
  GameObject& zombieTemplate = level.Template();
  World::Build build(level.world);
  GameObject& s = level.world.CreateObject("Spawner");
  s.transform.SetPosition(at);
  auto& spawner = s.AddComponent<NPCSpawner>();
  // All five entries point at the same template, so the result does not depend on which entry the
  // spawner picks.
  spawner.NPCPrefab.assign(5, &zombieTemplate);
  spawner.waypointGroup = group;
  spawner.huntPlayer = hunt;
  build.Commit();
  return spawner;
}

WaypointGroup& AddGroup(L& level, std::initializer_list<Vec3> points) {
  World::Build build(level.world);
  GameObject& g = level.world.CreateObject("Route");
  int i = 0;
  // The points are made as children, in the order given and named from Point1, before the group
  // component is added. The patrol test relies on that order when it compares against wayPoints[0]
  // and wayPoints[1].
  for (Vec3 p : points) level.world.CreateObject("Point" + std::to_string(++i), &g).transform.SetPosition(p);
  auto& group = g.AddComponent<WaypointGroup>();
  build.Commit();
  return group;
}

// With no waypoint group the zombie must choose the watch sequence over the patrol one, and still
// be within half a unit of its spawn point after three seconds.
TEST(AI, ASpawnedZombieWithoutAGroupWatchesAtItsSpawnPoint) {
  L level;
  NPCSpawner& spawner = AddSpawner(level, {0, 0, 40});
  level.Seconds(3);
  ASSERT_EQ(spawner.Npcs.size(), 1u);
  AI& ai = *spawner.Npcs[0];
  EXPECT_TRUE(ai.IsSequenceRunning("StandWatch"));
  EXPECT_FALSE(ai.IsSequenceRunning("Patrol"));
  EXPECT_LT(glm::length(ai.transform().position() - Vec3(0, 0, 40)), 0.5f);
}

// The walkOnPatrol flag marks the change of pace: it is false on the run to the first waypoint, 8
// units away, and turns true on arrival, when the current waypoint moves on to the second.
TEST(AI, ASpawnedZombieRunsToItsFirstWaypointThenWalks) {
  L level;
  WaypointGroup& group = AddGroup(level, {{8, 0, 40}, {16, 0, 40}, {16, 0, 32}});
  NPCSpawner& spawner = AddSpawner(level, {0, 0, 40}, &group);
  level.Seconds(0.5);
  ASSERT_EQ(spawner.Npcs.size(), 1u);
  AI& ai = *spawner.Npcs[0];
  EXPECT_TRUE(ai.IsSequenceRunning("Patrol"));
  EXPECT_FALSE(ai.walkOnPatrol);
  EXPECT_FLOAT_EQ(ai.agent->speed, ai.runSpeed);
  EXPECT_EQ(ai.curWayPoint, group.wayPoints[0]);
  const double reached = level.Until([&] { return ai.walkOnPatrol; }, 6);
  ASSERT_GT(reached, 0) << "it reached the first waypoint";
  EXPECT_EQ(ai.curWayPoint, group.wayPoints[1]);
  // The agent's speed is checked a little after the flag turns, which leaves the patrol time to
  // apply the new pace.
  level.Seconds(0.7);
  EXPECT_FLOAT_EQ(ai.agent->speed, ai.walkSpeed);
}

// The normal range is 30, so at 45 units the player is out of sight until a hit raises it to 30 *
// 6 = 180. A second zombie at the same depth is not hit and shows that the change belongs to the
// one that was. The friendly one is there to show the range falling back.
TEST(AI, AHitFromFarSeesSixTimesFartherForSixSeconds) {
  L level;
  ZombieOptions o;
  o.position = {0, 0, 45};
  GameObject& hit = level.Zombie(o, "Hit");
  o.position = {8, 0, 45};
  GameObject& other = level.Zombie(o, "Other");
  o.position = {-30, 0, 30};
  o.factionNum = 1;  // never sees the player unless he hits it: its range shows alone
  GameObject& friendly = level.Zombie(o, "Friendly");
  level.Seconds(1.5);
  L::Ai(friendly).NPCRegistryComponent = nullptr;  // offered no targets, it keeps watching
  EXPECT_FLOAT_EQ(L::Ai(hit).attackRangeAmt, 30);
  L::Damage(hit).ApplyDamage(1, Vec3(0, 0, 1), Vec3(0), level.player, true, false, nullptr, 0);
  L::Hit(friendly, 1);
  level.Seconds(0.4);
  EXPECT_FLOAT_EQ(L::Ai(hit).attackRangeAmt, 180);
  EXPECT_EQ(L::Ai(hit).target, level.player) << "the first hit makes it turn on the player";
  EXPECT_TRUE(L::Ai(hit).targetVisible) << "it sees him at 45 units";
  EXPECT_FALSE(L::Ai(other).targetVisible) << "a zombie not hit does not";
  EXPECT_FLOAT_EQ(L::Ai(friendly).attackRangeAmt, 180);
  // This makes 6.4 s since the hit, just past the six seconds.
  level.Seconds(6);
  EXPECT_FLOAT_EQ(L::Ai(friendly).attackRangeAmt, 30) << "six seconds later the range is back";
}

// The hunt flag on the spawner must reach the spawned zombie as faction 3 and attack range 5, with
// the attack sequence already running after 0.1 s. The player is then moved to see how soon the
// path follows him.
TEST(AI, AHuntingZombieIsFactionThreeReachesFiveAndRepathsToThePlayerEveryTick) {
  L level;
  NPCSpawner& spawner = AddSpawner(level, {0, 0, 20}, nullptr, true);
  level.Seconds(0.1);
  ASSERT_EQ(spawner.Npcs.size(), 1u);
  AI& ai = *spawner.Npcs[0];
  EXPECT_EQ(ai.factionNum, 3);
  EXPECT_FLOAT_EQ(ai.attackRange, 5);
  EXPECT_TRUE(ai.IsSequenceRunning("AttackTarget"));
  level.Seconds(1.2);
  level.player->transform.SetPosition({10, 1, 5});
  // The destination is compared at height 0 although the player stands at height 1, because the
  // path ends on the ground. The 0.6 tolerance allows for the agent settling on a nearby point.
  const double repath = level.Until([&] { return glm::length(ai.agent->destination() - Vec3(10, 0, 5)) < 0.6f; }, 1);
  ASSERT_GT(repath, 0);
  EXPECT_LE(repath, 0.32) << "a new destination within one 0.3 s tick";
  EXPECT_FLOAT_EQ(ai.agent->speed, ai.walkSpeed);
  level.Seconds(10);
  EXPECT_EQ(ai.target, level.player) << "it never gives up";
}

// Yaw 180 faces the player at once, 240 starts 60 degrees off so the zombie has to turn before it
// may strike, and 6 units is too far whichever way it faces.
TEST(AI, AStrikeNeedsRangeAndTheConeAndLands0Point35SecondsAfterItStarts) {
  struct Case {
    float distance;
    float yaw;  // 180 faces the player
    bool strikes;
  };
  for (const Case& c : {Case{1.5f, 180, true}, Case{1.5f, 240, true}, Case{6, 180, false}}) {
    L level;
    ZombieOptions o;
    o.position = {0, 0, c.distance};
    o.yaw = c.yaw;
    GameObject& z = level.Zombie(o);
    AI& ai = L::Ai(z);
    ai.walkSpeed = 0;  // it stays where it is
    level.Seconds(1.1);
    const float before = level.fps->hitPoints;
    // A strike clears attackFinished as it starts, so this stops at the strike's first moment.
    // Until gives a negative time when the condition is not met within its limit, which is what
    // the out-of-range case expects.
    const double started = level.Until([&] { return !ai.attackFinished; }, 3);
    if (!c.strikes) {
      EXPECT_LT(started, 0) << "out of range at " << c.distance;
      continue;
    }
    ASSERT_GT(started, 0);
    const Vec3 to = level.player->transform.position() - z.transform.position();
    // The height difference is dropped before normalizing, so the angle is the turn left in the
    // ground plane and not the tilt towards the player.
    const float off = glm::degrees(std::acos(glm::dot(glm::normalize(Vec3(to.x, 0, to.z)), z.transform.forward())));
    EXPECT_LT(off, 3.0f) << "it struck only once facing the player, yaw " << c.yaw;
    // The wait begins at the moment the strike started, so the time returned is the delay of the
    // blow itself.
    const double landed = level.Until([&] { return level.fps->hitPoints < before; }, 1);
    EXPECT_NEAR(landed, 0.35, 0.03);
    EXPECT_FALSE(ai.attackFinished) << "the strike still runs; no second one before it ends";
  }
}

// The zombie is close enough to strike but 70 degrees off the player, so a working one would turn
// and hit him. The hit of 60 takes it from 150 to 90, under the knock-down line of 100, and the
// five seconds that follow fall within its time on the ground.
TEST(AI, AKnockedDownZombieNeitherTurnsMovesNorHits) {
  L level;
  ZombieOptions o;
  o.position = {0, 0, 1.5f};
  o.yaw = 250;
  GameObject& z = level.Zombie(o);
  level.Seconds(1.1);
  L::Hit(z, 60);
  ASSERT_TRUE(L::Damage(z).down);
  const Vec3 at = z.transform.position();
  const Vec3 facing = z.transform.forward();
  const float hp = level.fps->hitPoints;
  level.Seconds(5);
  EXPECT_LT(glm::length(z.transform.position() - at), 0.05f);
  // A dot product of 0.999 allows a turn of about 2.6 degrees.
  EXPECT_GT(glm::dot(z.transform.forward(), facing), 0.999f);
  EXPECT_FLOAT_EQ(level.fps->hitPoints, hp);
}

// Yaw 0 looks straight away from the player and 90 has him exactly at the side. The side case must
// still see him, so the blind cone is narrower than the whole rear half.
TEST(AI, AnUnalertedZombieCannotSeeThePlayerBehindIt) {
  struct Case {
    float yaw;
    bool sees;
  };
  for (const Case& c : {Case{180, true}, Case{0, false}, Case{90, true}}) {
    L level;
    ZombieOptions o;
    o.position = {0, 0, 10};
    o.yaw = c.yaw;
    GameObject& z = level.Zombie(o);
    AI& ai = L::Ai(z);
    level.Seconds(1.1);
    // With the sequences stopped nothing else updates the senses, and the fields checked below
    // show the result of this single CanSeeTarget call. The target and its eye height are set by
    // hand because no sequence picks them now.
    ai.StopAllSequences();
    ai.target = level.player;
    ai.targetEyeHeight = 0.5f;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.targetVisible, c.sees) << "yaw " << c.yaw;
    EXPECT_EQ(ai.playerIsBehind, !c.sees) << "yaw " << c.yaw;
  }
}

// The shots 1.8 s and 2.2 s ago lie on either side of the two-second limit. The silent shot is
// fired at this very moment, so only its silence can keep it from being heard.
TEST(AI, GunfireIsHeardForTwoSecondsUnlessSilent) {
  struct Case {
    double firedAgo;
    bool silent;
    bool heard;
  };
  for (const Case& c : {Case{0, false, true}, Case{1.8, false, true}, Case{2.2, false, false}, Case{0, true, false}}) {
    L level;
    ZombieOptions o;
    o.position = {0, 0, 20};
    o.yaw = 0;  // facing away: it cannot see him
    GameObject& z = level.Zombie(o);
    AI& ai = L::Ai(z);
    level.Seconds(1.1);
    ai.StopAllSequences();
    // The shot is dated back instead of letting time pass, so the zombie has no chance to notice
    // it before the call under test.
    level.weapon->shootStartTime = level.Now() - static_cast<float>(c.firedAgo);
    level.weapon->silentShots = c.silent;
    ai.CanSeeTarget();
    EXPECT_EQ(ai.heardPlayer, c.heard) << c.firedAgo << " s ago" << (c.silent ? ", silent" : "");
    if (c.heard) {
      EXPECT_EQ(ai.target, level.player);
    }
  }
}

TEST(AI, AFactionFourFollowerKeepsCloseAndOnlyHuntersAttackIt) {
  L level;
  ZombieOptions o;
  o.position = {0, 0, 12};
  o.factionNum = 4;
  GameObject& creature = level.Zombie(o, "Creature");
  L::Ai(creature).followPlayer = true;
  // The follow flag is set after the zombie has started, so the watch is started afresh to run
  // with the flag from its first step.
  L::Ai(creature).StopAllSequences();
  L::Ai(creature).StartSequence("StandWatch", L::Ai(creature).StandWatch());
  const double close = level.Until(
      [&] { return glm::length(creature.transform.position() - level.player->transform.position()) < 2.5f + 1.1f; }, 10);
  EXPECT_GT(close, 0) << "it came to the player";

  ZombieOptions far;
  far.position = {30, 0, 30};
  for (int faction : {2, 3}) {
    far.factionNum = faction;
    GameObject& z = level.Zombie(far, "Zombie" + std::to_string(faction));
    level.Seconds(0.1);
    AI& ai = L::Ai(z);
    ai.StopAllSequences();
    ai.target = nullptr;
    // The search is centred one unit from the creature, well inside the range of 30, so distance
    // cannot be why faction 2 leaves it alone. The target was cleared just before, so a match
    // comes from this call.
    level.registry->FindClosestTarget(&z, &ai, creature.transform.position() + Vec3(1, 0, 0), 30, faction);
    EXPECT_EQ(ai.target == &creature, faction == 3) << "faction " << faction;
  }
}

}  // namespace
}  // namespace hw::test
