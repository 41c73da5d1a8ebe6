/*
 * Checks how rigid bodies move under Bullet: pushes, gravity, kinematic switching, ignored
 * collisions, contact calls, sleep and friction. Each test, and each row of a case table, builds
 * its own PhysicsFixture, so no velocity, contact or ignore rule carries over to the next. Bodies
 * are set up and pushed first, then Steps runs frames of one fixed step each, and only afterwards
 * are velocity, position or recorded calls read. Expected values follow from the step length, so
 * changing that length in the fixture also changes how much simulated time a step count covers.
 */
#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kStep = PhysicsFixture::kStep;

// Each axis is compared on its own, so a failure shows which component is off.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(BulletBodies, PushesChangeVelocityByTheirModeAndMass) {
  struct Case {
    const char* what;
    ForceMode mode;
    Vec3 push;
    float mass;
    Vec3 expectedVelocity;
  };
  // With a step of 0.02, the force row gives 100 * 0.02 / 2 = 1 unit/s, and the acceleration row
  // gives 50 * 0.02 = 1 whatever the mass of 4.
  const Case cases[] = {
      {"impulse is divided by mass", ForceMode::Impulse, {4, 0, 0}, 2, {2, 0, 0}},
      {"velocity change ignores mass", ForceMode::VelocityChange, {0, 0, 3}, 5, {0, 0, 3}},
      {"force acts over one step", ForceMode::Force, {0, 100, 0}, 2, {0, 100 * kStep / 2, 0}},
      {"acceleration acts over one step, mass ignored", ForceMode::Acceleration, {50, 0, 0}, 4, {50 * kStep, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsFixture f;
    Rigidbody& body = f.Ball("ball", {0, 5, 0});
    body.mass = c.mass;
    body.AddForce(c.push, c.mode);
    // The ball is made without gravity, so the velocity read after the step comes from the push
    // alone.
    f.Steps(1);
    ExpectNear(body.velocity(), c.expectedVelocity, 1e-3f);
    // Instant pushes and continuous forces are used up by the step they act in.
    f.Steps(1);
    ExpectNear(body.velocity(), c.expectedVelocity, 1e-3f);
  }
}

TEST(BulletBodies, APushOffTheCentreAlsoTurnsTheBody) {
  PhysicsFixture f;
  Rigidbody& body = f.Ball("ball", {0, 5, 0});
  // The push acts 0.5 above the centre, so the torque is (0, 0.5, 0) x (0, 0, 1) = (0.5, 0, 0),
  // purely about x. The linear part is the same as for a central push: 1 / mass 1 = 1.
  body.AddForceAtPosition({0, 0, 1}, {0, 5.5f, 0}, ForceMode::Impulse);
  f.Steps(1);
  ExpectNear(body.velocity(), {0, 0, 1}, 1e-3f);
  // Pushed forward above the centre: it rolls forward, about +x.
  EXPECT_GT(body.angularVelocity().x, 0.1f);
  EXPECT_NEAR(body.angularVelocity().y, 0, 1e-3f);
}

TEST(BulletBodies, MaxAngularVelocityCapsTheSpin) {
  PhysicsFixture f;
  Rigidbody& body = f.Ball("ball", {0, 5, 0});
  body.maxAngularVelocity = 2;
  // Without drag the spin read after the step is the cap itself: 50 is asked for and 2 must
  // remain.
  body.angularDrag = 0;
  body.AddTorque({0, 50, 0}, ForceMode::VelocityChange);
  f.Steps(1);
  EXPECT_NEAR(glm::length(body.angularVelocity()), 2, 1e-3f);
}

TEST(BulletBodies, ExplosionForcePushesAwayFromTheCentreWeakeningWithDistance) {
  struct Case {
    const char* what;
    Vec3 bodyAt;
    float radius;
    float upwards;
    // Strength falls off linearly with the distance to the body's centre: 10 * (1 - 2 / 4) = 5
    // half way out, and 0 at the edge. The upward modifier lowers the explosion point for the
    // direction only: from (0, -2, 0) to (2, 0, 0) is a 45 degree slope, while the strength stays
    // 5 because it still uses the real distance of 2.
    Vec3 expectedVelocity;
  };
  // Explosion of 10 (velocity change) at the origin.
  const Case cases[] = {
      {"half way out", {2, 0, 0}, 4, 0, {5, 0, 0}},
      {"right at the edge", {4, 0, 0}, 4, 0, {0, 0, 0}},
      {"beyond the radius", {6, 0, 0}, 4, 0, {0, 0, 0}},
      {"no radius: full strength anywhere", {0, 0, 30}, 0, 0, {0, 0, 10}},
      {"upward modifier lifts", {2, 0, 0}, 4, 2, {5 * 0.70710678f, 5 * 0.70710678f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsFixture f;
    Rigidbody& body = f.Ball("ball", c.bodyAt, 0.25f);
    body.AddExplosionForce(10, {0, 0, 0}, c.radius, c.upwards, ForceMode::VelocityChange);
    f.Steps(1);
    ExpectNear(body.velocity(), c.expectedVelocity, 1e-3f);
  }
}

TEST(BulletBodies, GravityPullsOnlyBodiesThatUseItAndAreNotKinematic) {
  struct Case {
    const char* what;
    bool useGravity;
    bool kinematic;
    bool falls;
  };
  const Case cases[] = {
      {"dynamic with gravity", true, false, true},
      {"gravity off", false, false, false},
      {"kinematic", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsFixture f;
    Rigidbody& body = f.Ball("ball", {0, 10, 0}, 0.5f, c.useGravity);
    body.isKinematic = c.kinematic;
    // 25 steps are 0.5 s, so free fall covers 0.5 * 9.81 * 0.25 = 1.23. Adding gravity step by
    // step lands slightly lower, at about 1.28, which the tolerance allows for.
    f.Steps(25);
    const float expectedDrop = c.falls ? 0.5f * 9.81f * 0.5f * 0.5f : 0;
    EXPECT_NEAR(10 - body.transform().position().y, expectedDrop, 0.15f);
  }
}

TEST(BulletBodies, KinematicOnHoldsAndOffReleasesAndAPushInTheSameFrameCounts) {
  PhysicsFixture f;
  Rigidbody& body = f.Ball("ball", {0, 10, 0});
  body.isKinematic = true;
  // A push on a kinematic body must be dropped, not saved up: if it were kept, the velocity after
  // the release below would be 10 instead of 5.
  body.AddForce({5, 0, 0}, ForceMode::VelocityChange);
  f.Steps(3);
  ExpectNear(body.transform().position(), {0, 10, 0}, 1e-4f);
  body.isKinematic = false;
  // No step runs between the release and this push, so the body has to accept pushes as soon as
  // the flag is cleared.
  body.AddForce({5, 0, 0}, ForceMode::VelocityChange);
  f.Steps(1);
  ExpectNear(body.velocity(), {5, 0, 0}, 1e-3f);
  EXPECT_NEAR(body.transform().position().x, 5 * kStep, 1e-3f);
}

TEST(BulletBodies, AKinematicBodyMovedByCodePushesADynamicOne) {
  PhysicsFixture f;
  Rigidbody& pusher = f.Ball("pusher", {0, 0, 0}, 0.5f);
  pusher.isKinematic = true;
  Rigidbody& ball = f.Ball("ball", {1.2f, 0, 0}, 0.5f);
  for (int i = 1; i <= 20; ++i) {
    // The target is an absolute position, 0.05 further each step. The two radii add up to 1, so
    // contact starts at x 0.2, and with the pusher at 1.0 the ball has to be near 2.0; the check
    // at 1.9 leaves room for slight overlap.
    pusher.MovePosition({0.05f * static_cast<float>(i), 0, 0});
    f.Steps(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
  EXPECT_GT(ball.transform().position().x, 1.9f);
}

TEST(BulletBodies, IgnoredPairsAndSwitchedOffLayersFallThroughTheFloor) {
  struct Case {
    const char* what;
    int ballLayer;
    bool ignoreLayers;
    bool ignorePair;
    bool landed;
  };
  const Case cases[] = {
      {"plain", 0, false, false, true},
      {"layer pair switched off", 9, true, false, false},
      {"other layers still collide", 10, true, false, true},
      {"pair ignored", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsFixture f;
    BoxCollider& floor = f.Floor(0);
    Rigidbody& ball = f.Ball("ball", {0, 1, 0}, 0.5f, true, c.ballLayer);
    if (c.ignoreLayers) f.physics.IgnoreLayerCollision(0, 9);
    if (c.ignorePair) f.physics.IgnoreCollision(floor, *ball.gameObject().GetComponent<SphereCollider>());
    // Asked with the layers in the opposite order to the call above, since the setting belongs to
    // the pair and not to a direction.
    EXPECT_EQ(f.physics.GetIgnoreLayerCollision(9, 0), c.ignoreLayers);
    // 60 steps are 1.2 s. A ball that lands rests with its centre near 0.5, while one that falls
    // through is about 6 below the floor's top by then, so 0.4 separates the two clearly.
    f.Steps(60);
    EXPECT_EQ(ball.transform().position().y > 0.4f, c.landed);
  }
}

TEST(BulletBodies, SwitchingALayerPairOffWhileRestingDropsTheBody) {
  PhysicsFixture f;
  f.Floor(0);
  Rigidbody& ball = f.Ball("ball", {0, 0.5f, 0}, 0.5f, true, 9);
  f.Steps(30);
  ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  // The ball already has a contact with the floor here, so the change must also end existing
  // contacts, not just prevent new ones. In the following 0.6 s it drops about 1.8.
  f.physics.IgnoreLayerCollision(0, 9);
  f.Steps(30);
  EXPECT_LT(ball.transform().position().y, 0);
  f.physics.IgnoreLayerCollision(0, 9, false);
  EXPECT_FALSE(f.physics.GetIgnoreLayerCollision(0, 9));
}

TEST(BulletBodies, CollisionEnterReachesBothSidesOnceWithTheOtherSide) {
  PhysicsFixture f;
  std::vector<std::string> calls;
  BoxCollider& floor = f.Floor();
  auto& floorRecorder = floor.gameObject().AddComponent<ContactRecorder>();
  floorRecorder.log = &calls;
  Rigidbody& ball = f.Ball("ball", {0, 1, 0}, 0.5f, true);
  auto& ballRecorder = ball.gameObject().AddComponent<ContactRecorder>();
  ballRecorder.log = &calls;
  f.Steps(60);
  // The ball stays on the floor for many steps after landing, yet each side is told once. The
  // matcher also fixes the order, with the floor's call first.
  EXPECT_THAT(calls, ElementsAre("floor:Collision:ball", "ball:Collision:floor"));
  // The floor has a collider but no Rigidbody, so the ball's record names an object and no body.
  EXPECT_EQ(ballRecorder.last.rigidbody, nullptr);
  EXPECT_EQ(ballRecorder.last.gameObject, &floor.gameObject());
  EXPECT_EQ(floorRecorder.last.rigidbody, &ball);
  ASSERT_FALSE(ballRecorder.last.contacts.empty());
  // The ball's contact normal points from the floor toward the ball; it hit moving down.
  EXPECT_GT(ballRecorder.last.contacts.front().normal.y, 0.9f);
  // The velocity is the other side's minus the receiver's own: the floor's 0 minus the ball's
  // roughly -3.1 after falling half a unit, hence positive.
  EXPECT_GT(ballRecorder.last.relativeVelocity.y, 1.0f);
  EXPECT_GT(ballRecorder.last.impulse.y, 0);
}

TEST(BulletBodies, DynamicBodiesMoveTheirObjectsAndTheirChildColliders) {
  PhysicsFixture f;
  f.Floor();
  GameObject& crate = f.Object("crate", {0, 3, 0});
  // The body is added before there is any collider, and the child's collider comes before the
  // crate's own, so the body's shape has to grow as colliders appear.
  crate.AddComponent<Rigidbody>();
  GameObject& lid = f.Object("lid", {0, 3.5f, 0}, 0, &crate);
  lid.AddComponent<BoxCollider>().size = {1, 0.2f, 1};
  crate.AddComponent<BoxCollider>().size = {1, 0.8f, 1};
  f.Steps(100);
  // Box 0.8 high plus the lid, resting on the floor: origin at 0.4.
  EXPECT_NEAR(crate.transform.position().y, 0.4f, 0.06f);
  const auto top = f.physics.Raycast(Ray({0, 5, 0}, {0, -1, 0}));
  ASSERT_TRUE(top);
  EXPECT_EQ(top->gameObject().name(), "lid");
  // The hit names the child that owns the collider, but the body is the one on the parent that
  // carries it.
  EXPECT_EQ(top->rigidbody, crate.GetComponent<Rigidbody>());
}

TEST(BulletBodies, AFastSmallBodyDoesNotPassThroughAThinWall) {
  PhysicsFixture f;
  f.Box("wall", {0, 0, 5}, {4, 4, 0.1f});
  Rigidbody& arrow = f.Ball("arrow", {0, 0, 0}, 0.05f);
  // 200 units/s: four units per step, forty times the wall's thickness.
  arrow.SetVelocity({0, 0, 200});
  // Tested only at the end of each step, the arrow would be at z 4 and then z 8, never touching
  // the wall, so the motion in between has to be swept.
  f.Steps(5);
  EXPECT_LT(arrow.transform().position().z, 5);
}

TEST(BulletBodies, ARestingBodyFallsAsleepAndAPushWakesIt) {
  PhysicsFixture f;
  f.Floor();
  Rigidbody& ball = f.Ball("ball", {0, 0.5f, 0}, 0.5f, true);
  f.Steps(200);
  EXPECT_TRUE(ball.IsSleeping());
  ball.AddForce({0, 3, 0}, ForceMode::VelocityChange);
  f.Steps(1);
  EXPECT_FALSE(ball.IsSleeping());
  EXPECT_GT(ball.transform().position().y, 0.5f);
}

// The box's rule is set and the floor keeps its default, so a row passes only if the box's rule
// wins over the floor's. At 4 units/s an average friction of 0.5 stops the box after about 16 / (2
// * 0.5 * 9.81) = 1.6 units, while without friction it covers 4 in 50 steps; the limit of 3 lies
// between.
TEST(BulletBodies, FrictionCombinesByTheStrongerRule) {
  struct Case {
    const char* what;
    float boxFriction;
    PhysicMaterialCombine rule;
    bool slidesFar;
  };
  // The floor has friction 1; the box is launched at 4 units/s.
  const Case cases[] = {
      {"ice by average still grips", 0, PhysicMaterialCombine::Average, false},
      {"ice by minimum slides", 0, PhysicMaterialCombine::Minimum, true},
      {"ice by multiply slides", 0, PhysicMaterialCombine::Multiply, true},
      {"ice by maximum grips", 0, PhysicMaterialCombine::Maximum, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsFixture f;
    f.Floor().material.dynamicFriction = 1;
    BoxCollider& box = f.Box("box", {0, 0.5f, 0}, {1, 1, 1});
    box.material.dynamicFriction = c.boxFriction;
    box.material.frictionCombine = c.rule;
    Rigidbody& body = box.gameObject().AddComponent<Rigidbody>();
    // Keeps the box from tipping over when friction grips its underside, so the distance depends
    // on sliding alone.
    body.freezeRotation = true;
    f.Steps(10);
    body.SetVelocity({4, 0, 0});
    f.Steps(50);
    EXPECT_EQ(body.transform().position().x > 3, c.slidesFar) << body.transform().position().x;
  }
}

}  // namespace
}  // namespace hw::test
