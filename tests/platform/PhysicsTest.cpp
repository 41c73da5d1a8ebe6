// What platform/Physics.h carries inline: the layer collision matrix, what a query hands
// to the backend (through a recording stand-in), trigger choice, layer filters, friction
// combining and explosion forces.
#include "platform/Log.h"
#include "platform/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hw::test {
namespace {

constexpr float kEps = 1e-5f;

TEST(LayerCollisionMatrix, SwitchingAPairOffWorksBothWaysAndTouchesNoOtherPair) {
  LayerCollisionMatrix matrix;
  ASSERT_TRUE(matrix.Set(8, 13, false));
  EXPECT_FALSE(matrix.Collides(8, 13));
  EXPECT_FALSE(matrix.Collides(13, 8));
  EXPECT_TRUE(matrix.Collides(8, 12));
  EXPECT_TRUE(matrix.Collides(13, 13));
  // The whole row is compared, so a bit cleared by mistake for some other layer would show here.
  EXPECT_EQ(matrix.CollidesWith(8), LayerMask::Everything().Without(13));

  // A layer can also be switched off against itself. The next change names the first pair in
  // reverse order, which must undo what Set(8, 13, false) did.
  ASSERT_TRUE(matrix.Set(12, 12, false));
  EXPECT_FALSE(matrix.Collides(12, 12));
  ASSERT_TRUE(matrix.Set(13, 8, true));
  EXPECT_TRUE(matrix.Collides(8, 13));
}

TEST(LayerCollisionMatrix, LayersOutsideTheRangeAreRefused) {
  LayerCollisionMatrix matrix;
  EXPECT_FALSE(matrix.Set(-1, 3, false));
  // The first layer is valid and the second is not; the refusal must come before anything is
  // written, which the full row of layer 3 at the end confirms.
  EXPECT_FALSE(matrix.Set(3, 32, false));
  EXPECT_FALSE(matrix.Collides(3, 32));
  EXPECT_EQ(matrix.CollidesWith(40), LayerMask::None());
  EXPECT_EQ(matrix.CollidesWith(3), LayerMask::Everything());
}

/// Records what the public queries hand to a backend and answers with canned hits.
class RecordingPhysics final : public Physics {
 public:
  // One call to Cast, copied argument by argument so that a test can look at it after the query
  // has returned.
  struct CastCall {
    QueryShape shape;
    Vec3 direction;
    float maxDistance;
    QueryFilter filter;
    bool nearestOnly;
  };
  // The queries are const; what they hand over is recorded all the same.
  mutable std::vector<CastCall> casts;
  mutable std::vector<QueryFilter> overlaps;
  // Hits are handed out in the order given, without sorting, so a test that asks for the nearest
  // must put the nearest first.
  std::vector<RaycastHit> answer;
  std::vector<Collider*> overlapAnswer;
  // The world setting that a query asking for UseGlobal falls back on.
  bool hitTriggers = true;
  int ignoreCollisionCalls = 0;

  Vec3 gravity() const override { return {0, -9.81f, 0}; }
  void SetGravity(Vec3) override {}
  bool queriesHitTriggers() const override { return hitTriggers; }
  void SetQueriesHitTriggers(bool hit) override { hitTriggers = hit; }
  bool GetIgnoreCollision(const Collider&, const Collider&) const override { return false; }

 protected:
  // Stands in for the backend: it notes the arguments, then appends the canned hits to `out`
  // without clearing it. The shape is not evaluated, so a hit comes back wherever the cast points.
  void Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter, bool nearestOnly,
            std::vector<RaycastHit>& out) const override {
    casts.push_back({shape, direction, maxDistance, filter, nearestOnly});
    // With no canned answer a nearest query takes the other branch too, which then inserts nothing
    // and so reports no hit.
    if (nearestOnly && !answer.empty()) {
      out.push_back(answer.front());
    } else {
      out.insert(out.end(), answer.begin(), answer.end());
    }
  }
  // Only the filter is kept, so tests can check the layers and trigger choice of an overlap but
  // not its shape.
  void OverlapShape(const QueryShape&, const QueryFilter& filter, std::vector<Collider*>& out) const override {
    overlaps.push_back(filter);
    out.insert(out.end(), overlapAnswer.begin(), overlapAnswer.end());
  }
  const LayerCollisionMatrix& layerCollisions() const override { return matrix_; }
  // The result of Set is dropped and nothing is logged, so the error line expected for a bad layer
  // has to be produced before or beneath this call.
  void SetLayerCollision(int a, int b, bool collide) override { matrix_.Set(a, b, collide); }
  // Keeps no pairs and only counts, which is enough to tell whether a request got through.
  void SetIgnoreCollision(Collider&, Collider&, bool) override { ++ignoreCollisionCalls; }

 private:
  LayerCollisionMatrix matrix_;
};

class PhysicsQueries : public ::testing::Test {
 protected:
  RecordingPhysics physics;
};

TEST_F(PhysicsQueries, ALinecastSweepsTheUnitDirectionOverTheSegmentLength) {
  // The points differ only in z, from 3 to 7, so the backend must get the direction (0, 0, 1) and
  // the length 4. No canned hit is set, hence no value.
  ASSERT_FALSE(physics.Linecast({1, 2, 3}, {1, 2, 7}, LayerMask::Of({0})).has_value());
  ASSERT_EQ(physics.casts.size(), 1u);
  const auto& call = physics.casts[0];
  EXPECT_EQ(call.shape.kind, QueryShape::Kind::Ray);
  EXPECT_EQ(call.shape.point1, Vec3(1, 2, 3));
  EXPECT_NEAR(call.direction.z, 1, kEps);
  EXPECT_NEAR(call.maxDistance, 4, kEps);
  EXPECT_EQ(call.filter.layers, LayerMask::Of({0}));
  EXPECT_TRUE(call.nearestOnly);
}

// The inputs are unusable in turn: a zero or NaN direction, a negative length, a negative or NaN
// radius. The recorder has no hits to give, so empty results alone would prove little; the two
// empty records at the end show that the backend was not asked.
TEST_F(PhysicsQueries, DegenerateQueriesMeetNothingWithoutAskingTheBackend) {
  const Vec3 origin{0, 1, 0};
  EXPECT_FALSE(physics.Raycast(origin, Vec3(0), 10).has_value());
  EXPECT_FALSE(physics.Raycast(origin, Vec3(std::nanf(""), 0, 0), 10).has_value());
  EXPECT_FALSE(physics.Raycast(origin, kForward, -1).has_value());
  EXPECT_FALSE(physics.SphereCast(origin, -0.5f, kForward, 10).has_value());
  EXPECT_TRUE(physics.SphereCastAll(origin, std::nanf(""), kForward, 10).empty());
  EXPECT_TRUE(physics.OverlapSphere(origin, -1).empty());
  EXPECT_FALSE(physics.CheckCapsule(origin, origin + kUp, -1));
  EXPECT_TRUE(physics.casts.empty());
  EXPECT_TRUE(physics.overlaps.empty());
}

TEST_F(PhysicsQueries, TriggerChoiceUseGlobalFollowsTheWorldSetting) {
  struct Case {
    bool hitTriggers;
    QueryTriggerInteraction asked;
    QueryTriggerInteraction passed;
  };
  // The backend is to receive Collide or Ignore, with UseGlobal already resolved from the setting.
  // In the last two rows the setting says the opposite of what is asked, and the caller's choice
  // wins.
  const Case cases[] = {
      {true, QueryTriggerInteraction::UseGlobal, QueryTriggerInteraction::Collide},
      {false, QueryTriggerInteraction::UseGlobal, QueryTriggerInteraction::Ignore},
      {false, QueryTriggerInteraction::Collide, QueryTriggerInteraction::Collide},
      {true, QueryTriggerInteraction::Ignore, QueryTriggerInteraction::Ignore},
  };
  for (const Case& c : cases) {
    // The records pile up over calls, and each row expects exactly one of each kind.
    physics.casts.clear();
    physics.overlaps.clear();
    physics.hitTriggers = c.hitTriggers;
    (void)physics.RaycastAll(Ray({0, 0, 0}, kForward), 5, LayerMask::Everything(), c.asked);
    (void)physics.CheckSphere({0, 0, 0}, 1, LayerMask::Everything(), c.asked);
    ASSERT_EQ(physics.casts.size(), 1u);
    ASSERT_EQ(physics.overlaps.size(), 1u);
    EXPECT_EQ(physics.casts[0].filter.triggers, c.passed);
    EXPECT_FALSE(physics.casts[0].nearestOnly);
    // CheckSphere reaches the backend as an overlap, not as a cast, so its filter is found in the
    // other record.
    EXPECT_EQ(physics.overlaps[0].triggers, c.passed);
  }
}

TEST_F(PhysicsQueries, NearestQueriesReturnTheBackendsFirstHitAndAllQueriesEveryHit) {
  RaycastHit near, far;
  near.distance = 1;
  far.distance = 3;
  // The nearer hit goes first, because the recorder answers a nearest query with the front of this
  // list.
  physics.answer = {near, far};
  const auto hit = physics.CapsuleCast({0, 0, 0}, {0, 1, 0}, 0.3f, kForward, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->distance, 1);
  EXPECT_EQ(physics.casts.back().shape.kind, QueryShape::Kind::Capsule);
  EXPECT_EQ(physics.casts.back().shape.point2, Vec3(0, 1, 0));
  EXPECT_EQ(physics.casts.back().shape.radius, 0.3f);
  EXPECT_EQ(physics.SphereCastAll({0, 0, 0}, 0.2f, kForward, 10).size(), 2u);
}

TEST(PhysicsFilters, BadLayersAreLoggedByNameAndChangeNothing) {
  RecordingPhysics physics;
  std::vector<std::string> errors;
  // The sink captures the local `errors` by reference, so it has to be replaced before this test
  // returns.
  log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  physics.IgnoreLayerCollision(11, 40);
  // Done before the first ASSERT, which leaves the test on failure and would otherwise keep a sink
  // that refers to a dead vector.
  log::SetSink({});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("40"), std::string::npos);
  // A pair outside the range reads as not ignored, although the matrix reports no collision for
  // such layers. The getter is therefore not simply the opposite of Collides.
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 40));

  physics.IgnoreLayerCollision(11, 12);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 11));
  // The third argument turns the ignoring off again, and the pair collides as before.
  physics.IgnoreLayerCollision(11, 12, false);
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 12));
}

TEST(PhysicsFilters, IgnoringAColliderAgainstItselfDoesNothing) {
  RecordingPhysics physics;
  BoxCollider a, b;
  // The same object on both sides is dropped before the backend; the call with two different
  // colliders shows that the counter does work.
  physics.IgnoreCollision(a, a);
  EXPECT_EQ(physics.ignoreCollisionCalls, 0);
  physics.IgnoreCollision(a, b);
  EXPECT_EQ(physics.ignoreCollisionCalls, 1);
}

// ---- physics value rules -------------------------------------------------------------------

TEST(PhysicMaterial, TheStrongerCombineRuleOfTheTwoSurfacesDecides) {
  using C = PhysicMaterialCombine;
  struct Case {
    float a;
    C ruleA;
    float b;
    C ruleB;
    float expected;
  };
  // The rows fix the order Average, Minimum, Multiply, Maximum, from weakest to strongest. Each
  // mixed row gives a result the weaker rule would not: 0.2 and 0.5 under Multiply and Minimum
  // give 0.2 * 0.5 = 0.1, where Minimum would give 0.2.
  const Case cases[] = {
      {0.1f, C::Average, 0.5f, C::Average, 0.3f},
      {0.1f, C::Minimum, 0.5f, C::Average, 0.1f},
      {0.2f, C::Multiply, 0.5f, C::Minimum, 0.1f},
      {1.0f, C::Maximum, 0.4f, C::Average, 1.0f},
      {0.4f, C::Average, 1.0f, C::Maximum, 1.0f},
      {0.2f, C::Maximum, 0.5f, C::Multiply, 0.5f},
  };
  for (const Case& c : cases) {
    PhysicMaterial a, b;
    a.dynamicFriction = c.a;
    a.frictionCombine = c.ruleA;
    b.dynamicFriction = c.b;
    b.frictionCombine = c.ruleB;
    EXPECT_NEAR(CombineFriction(a, b), c.expected, kEps) << c.a << " with " << c.b;
    EXPECT_NEAR(CombineFriction(b, a), c.expected, kEps) << "order must not matter";
  }
}

TEST(ExplosionForce, FallsOffLinearlyToTheRadiusAndStopsBeyondIt) {
  const Vec3 centre{0, 0, 0};
  // The body sits just off the centre so that it still has a direction to be pushed in; the force
  // is 100 * (1 - 0.0001 / 10) = 99.999, within the wider tolerance.
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 10, 0, {0, 0, 0.0001f})), 100, 0.01f);
  // Half the radius away leaves half the force: 100 * (1 - 5 / 10) = 50.
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 10, 0, {5, 0, 0})), 50, kEps);
  EXPECT_EQ(ExplosionForce(100, centre, 10, 0, {10.5f, 0, 0}), Vec3(0));
  // A radius of 0 means no fall-off at all, not an explosion without reach.
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 0, 0, {500, 0, 0})), 100, kEps);
}

TEST(ExplosionForce, AnUpwardsModifierLiftsAndACoincidentBodyGoesStraightUp) {
  const Vec3 flat = ExplosionForce(10, {0, 0, 0}, 0, 0, {3, 0, 0});
  EXPECT_NEAR(flat.y, 0, kEps);
  // The modifier changes the direction only: with radius 0 the length stays 10, split evenly into
  // about 7.07 along x and y.
  const Vec3 lifted = ExplosionForce(10, {0, 0, 0}, 0, 3, {3, 0, 0});
  EXPECT_NEAR(lifted.x, lifted.y, kEps);  // moved 3 down under a body 3 away: 45 degrees
  EXPECT_GT(lifted.y, 0);
  EXPECT_NEAR(glm::length(lifted), 10, kEps);
  // With both points equal there is no direction to normalise, so the force goes straight up at
  // full strength instead of turning into NaN.
  EXPECT_EQ(ExplosionForce(10, {1, 1, 1}, 0, 0, {1, 1, 1}), Vec3(0, 10, 0));
}

}  // namespace
}  // namespace hw::test
