// Every service header of platform/ compiles on its own include line, and the logic the
// headers carry inline (layer masks, collision filters, query set-up, material and
// roll-off rules, layout maths, link checks) behaves as documented.
#include "platform/Ads.h"
#include "platform/Animation.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/System.h"
#include "platform/TouchControls.h"
#include "platform/Tween.h"
#include "platform/UIElements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hw::test {
namespace {

// The advertisement results are numbered by the game's design; the curve numbers are
// stored in scene data. Neither may shift.
static_assert(static_cast<int>(ShowResult::Failed) == 0 && static_cast<int>(ShowResult::Skipped) == 1 &&
              static_cast<int>(ShowResult::Finished) == 2);
static_assert(static_cast<int>(Ease::InOutBounce) == 30);
static_assert(AssetHandle<AudioClip> && AssetHandle<Texture> && AssetHandle<RenderTexture> && AssetHandle<Material> &&
              AssetHandle<Mesh> && AssetHandle<Font> && AssetHandle<AnimationClip> && AssetHandle<AnimatorController> &&
              AssetHandle<PhysicMaterial>);

constexpr float kEps = 1e-5f;

// ---- layers -------------------------------------------------------------------------------

TEST(LayerMask, BitValuesMatchTheOnesSceneDataWrites) {
  struct Case {
    LayerMask mask;
    int value;
  };
  const Case cases[] = {
      {LayerMask::Of({13}), 8192},
      {LayerMask::Of({0, 10, 11, 13, 20}), 1059841},
      {LayerMask::Of({31}), std::numeric_limits<int>::min()},
      {LayerMask::Everything(), -1},
      {LayerMask::None(), 0},
      {LayerMask::Of({-1, 32, 99}), 0},  // layers outside 0..31 add nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.mask.value(), c.value);
    EXPECT_EQ(LayerMask::FromValue(c.value), c.mask) << c.value;
  }
}

TEST(LayerMask, LayersOutsideTheRangeAreNeverContainedAndChangeNothing) {
  const LayerMask all = LayerMask::Everything();
  for (int layer : {-1, 32, 1 << 20}) {
    EXPECT_FALSE(all.Contains(layer)) << layer;
    EXPECT_EQ(all.Without(layer), all) << layer;
    EXPECT_EQ(LayerMask::None().With(layer), LayerMask::None()) << layer;
  }
}

TEST(LayerMask, RemovingTheWaterLayerKeepsTheOthers) {
  const LayerMask bulletMask = LayerMask::Of({0, 1, 13, 18});
  const LayerMask liquidMask = bulletMask.Without(18);
  EXPECT_FALSE(liquidMask.Contains(18));
  EXPECT_EQ(liquidMask, LayerMask::Of({0, 1, 13}));
}

TEST(LayerMask, DefaultQueriesSkipOnlyTheIgnoreRaycastLayer) {
  const LayerMask mask = LayerMask::DefaultRaycastLayers();
  for (int layer = 0; layer < kLayerCount; ++layer) EXPECT_EQ(mask.Contains(layer), layer != kIgnoreRaycastLayer) << layer;
}

TEST(LayerCollisionMatrix, SwitchingAPairOffWorksBothWaysAndTouchesNoOtherPair) {
  LayerCollisionMatrix matrix;
  ASSERT_TRUE(matrix.Set(8, 13, false));
  EXPECT_FALSE(matrix.Collides(8, 13));
  EXPECT_FALSE(matrix.Collides(13, 8));
  EXPECT_TRUE(matrix.Collides(8, 12));
  EXPECT_TRUE(matrix.Collides(13, 13));
  EXPECT_EQ(matrix.CollidesWith(8), LayerMask::Everything().Without(13));

  ASSERT_TRUE(matrix.Set(12, 12, false));
  EXPECT_FALSE(matrix.Collides(12, 12));
  ASSERT_TRUE(matrix.Set(13, 8, true));
  EXPECT_TRUE(matrix.Collides(8, 13));
}

TEST(LayerCollisionMatrix, LayersOutsideTheRangeAreRefused) {
  LayerCollisionMatrix matrix;
  EXPECT_FALSE(matrix.Set(-1, 3, false));
  EXPECT_FALSE(matrix.Set(3, 32, false));
  EXPECT_FALSE(matrix.Collides(3, 32));
  EXPECT_EQ(matrix.CollidesWith(40), LayerMask::None());
  EXPECT_EQ(matrix.CollidesWith(3), LayerMask::Everything());
}

// ---- physics queries ------------------------------------------------------------------------

/// Records what the public queries hand to a backend and answers with canned hits.
class RecordingPhysics final : public Physics {
 public:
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
  std::vector<RaycastHit> answer;
  std::vector<Collider*> overlapAnswer;
  bool hitTriggers = true;
  int ignoreCollisionCalls = 0;

  Vec3 gravity() const override { return {0, -9.81f, 0}; }
  void SetGravity(Vec3) override {}
  bool queriesHitTriggers() const override { return hitTriggers; }
  void SetQueriesHitTriggers(bool hit) override { hitTriggers = hit; }
  bool GetIgnoreCollision(const Collider&, const Collider&) const override { return false; }

 protected:
  void Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter, bool nearestOnly,
            std::vector<RaycastHit>& out) const override {
    casts.push_back({shape, direction, maxDistance, filter, nearestOnly});
    if (nearestOnly && !answer.empty()) {
      out.push_back(answer.front());
    } else {
      out.insert(out.end(), answer.begin(), answer.end());
    }
  }
  void OverlapShape(const QueryShape&, const QueryFilter& filter, std::vector<Collider*>& out) const override {
    overlaps.push_back(filter);
    out.insert(out.end(), overlapAnswer.begin(), overlapAnswer.end());
  }
  const LayerCollisionMatrix& layerCollisions() const override { return matrix_; }
  void SetLayerCollision(int a, int b, bool collide) override { matrix_.Set(a, b, collide); }
  void SetIgnoreCollision(Collider&, Collider&, bool) override { ++ignoreCollisionCalls; }

 private:
  LayerCollisionMatrix matrix_;
};

class PhysicsQueries : public ::testing::Test {
 protected:
  RecordingPhysics physics;
};

TEST_F(PhysicsQueries, ALinecastSweepsTheUnitDirectionOverTheSegmentLength) {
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
  const Case cases[] = {
      {true, QueryTriggerInteraction::UseGlobal, QueryTriggerInteraction::Collide},
      {false, QueryTriggerInteraction::UseGlobal, QueryTriggerInteraction::Ignore},
      {false, QueryTriggerInteraction::Collide, QueryTriggerInteraction::Collide},
      {true, QueryTriggerInteraction::Ignore, QueryTriggerInteraction::Ignore},
  };
  for (const Case& c : cases) {
    physics.casts.clear();
    physics.overlaps.clear();
    physics.hitTriggers = c.hitTriggers;
    (void)physics.RaycastAll(Ray({0, 0, 0}, kForward), 5, LayerMask::Everything(), c.asked);
    (void)physics.CheckSphere({0, 0, 0}, 1, LayerMask::Everything(), c.asked);
    ASSERT_EQ(physics.casts.size(), 1u);
    ASSERT_EQ(physics.overlaps.size(), 1u);
    EXPECT_EQ(physics.casts[0].filter.triggers, c.passed);
    EXPECT_FALSE(physics.casts[0].nearestOnly);
    EXPECT_EQ(physics.overlaps[0].triggers, c.passed);
  }
}

TEST_F(PhysicsQueries, NearestQueriesReturnTheBackendsFirstHitAndAllQueriesEveryHit) {
  RaycastHit near, far;
  near.distance = 1;
  far.distance = 3;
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
  log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  physics.IgnoreLayerCollision(11, 40);
  log::SetSink({});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("40"), std::string::npos);
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 40));

  physics.IgnoreLayerCollision(11, 12);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 11));
  physics.IgnoreLayerCollision(11, 12, false);
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 12));
}

TEST(PhysicsFilters, IgnoringAColliderAgainstItselfDoesNothing) {
  RecordingPhysics physics;
  BoxCollider a, b;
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
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 10, 0, {0, 0, 0.0001f})), 100, 0.01f);
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 10, 0, {5, 0, 0})), 50, kEps);
  EXPECT_EQ(ExplosionForce(100, centre, 10, 0, {10.5f, 0, 0}), Vec3(0));
  EXPECT_NEAR(glm::length(ExplosionForce(100, centre, 0, 0, {500, 0, 0})), 100, kEps);
}

TEST(ExplosionForce, AnUpwardsModifierLiftsAndACoincidentBodyGoesStraightUp) {
  const Vec3 flat = ExplosionForce(10, {0, 0, 0}, 0, 0, {3, 0, 0});
  EXPECT_NEAR(flat.y, 0, kEps);
  const Vec3 lifted = ExplosionForce(10, {0, 0, 0}, 0, 3, {3, 0, 0});
  EXPECT_NEAR(lifted.x, lifted.y, kEps);  // moved 3 down under a body 3 away: 45 degrees
  EXPECT_GT(lifted.y, 0);
  EXPECT_NEAR(glm::length(lifted), 10, kEps);
  EXPECT_EQ(ExplosionForce(10, {1, 1, 1}, 0, 0, {1, 1, 1}), Vec3(0, 10, 0));
}

// ---- geometry ------------------------------------------------------------------------------------

TEST(Ray, DirectionsAreNormalisedAndUnusableOnesMeetNothing) {
  const Ray ray({1, 0, 0}, {0, 0, 5});
  EXPECT_TRUE(ray.valid());
  EXPECT_NEAR(glm::length(ray.direction), 1, kEps);
  EXPECT_NEAR(ray.GetPoint(2).z, 2, kEps);
  for (Vec3 bad : {Vec3(0), Vec3(std::numeric_limits<float>::infinity(), 0, 0), Vec3(std::nanf(""), 1, 0)}) {
    EXPECT_FALSE(Ray({0, 0, 0}, bad).valid());
  }
}

TEST(Bounds, FacesCountAsInsideAndGrowingKeepsWhatWasInside) {
  Bounds box = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(box.Contains({2, 2, 2}));
  EXPECT_TRUE(box.Contains({0, 1, 1}));
  EXPECT_FALSE(box.Contains({2.01f, 1, 1}));
  box.Encapsulate(Vec3(-1, 3, 1));
  EXPECT_EQ(box.min(), Vec3(-1, 0, 0));
  EXPECT_EQ(box.max(), Vec3(2, 3, 2));
  EXPECT_TRUE(box.Contains({1, 1, 1}));
  EXPECT_EQ(box.ClosestPoint({5, 1, -4}), Vec3(2, 1, 0));
}

TEST(Bounds, TouchingBoxesIntersectAndSeparateOnesDoNot) {
  const Bounds a = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(a.Intersects(Bounds::FromMinMax({1, 0, 0}, {2, 1, 1})));
  EXPECT_FALSE(a.Intersects(Bounds::FromMinMax({1.1f, 0, 0}, {2, 1, 1})));
  EXPECT_FALSE(a.Intersects(Bounds::FromMinMax({0, 0, 1.5f}, {1, 1, 2})));
}

TEST(Rect, NeighbouringRectanglesNeverBothHoldAPoint) {
  const Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
  EXPECT_TRUE(left.Contains({0, 0}));
  EXPECT_FALSE(left.Contains({10, 5}));
  EXPECT_TRUE(right.Contains({10, 5}));
  EXPECT_FALSE(left.Contains({5, 10}));
}

// ---- audio -----------------------------------------------------------------------------------

TEST(AudioRolloff, LinearGainIsFullUpToTheMinimumAndSilentFromTheMaximum) {
  struct Case {
    float distance, min, max, gain;
  };
  const Case cases[] = {
      {0, 1, 50, 1},      {1, 1, 50, 1},      {25.5f, 1, 50, 0.5f}, {50, 1, 50, 0},
      {80, 1, 50, 0},     {2, 5, 5, 1},       {6, 5, 5, 0},         {6, 5, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LinearRolloffGain(c.distance, c.min, c.max), c.gain, kEps)
        << c.distance << " in " << c.min << ".." << c.max;
  }
}

TEST(AudioRolloff, SpatialBlendMixesDistanceGainWithFullVolume) {
  const auto linear = AudioRolloffMode::Linear;
  EXPECT_NEAR(DistanceGain(400, 1, 500, linear, 0), 1, kEps);
  EXPECT_NEAR(DistanceGain(600, 1, 500, linear, 1), 0, kEps);
  EXPECT_NEAR(DistanceGain(600, 1, 500, linear, 0.5f), 0.5f, kEps);
  EXPECT_NEAR(DistanceGain(600, 1, 500, linear, 7), 0, kEps);  // blend kept within 0..1
  EXPECT_NEAR(DistanceGain(4, 2, 500, AudioRolloffMode::Logarithmic, 1), 0.5f, kEps);
  EXPECT_NEAR(DistanceGain(600, 2, 500, AudioRolloffMode::Logarithmic, 1), 0, kEps);
}

// ---- user interface ------------------------------------------------------------------------------

TEST(CanvasScaleFactor, MatchesWidthHeightOrTheirGeometricMean) {
  const Vec2 reference{1280, 720};
  EXPECT_NEAR(CanvasScaleFactor({2560, 720}, reference, 0), 2, kEps);
  EXPECT_NEAR(CanvasScaleFactor({2560, 720}, reference, 1), 1, kEps);
  EXPECT_NEAR(CanvasScaleFactor({2560, 2880}, reference, 0.5f), std::sqrt(2.0f * 4.0f), 1e-4f);
  EXPECT_NEAR(CanvasScaleFactor({0, 720}, reference, 0.5f), 1, kEps);
  EXPECT_NEAR(CanvasScaleFactor({1280, 720}, {0, 720}, 0.5f), 1, kEps);
}

TEST(RectTransformLayout, PlacesFixedAndStretchedRectangles) {
  const Rect parent{0, 0, 1000, 500};
  // Anchored at the centre: a 100 × 50 box whose centre sits 10 right of the parent's.
  const Rect centred = RectTransform::Layout(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {100, 50});
  EXPECT_NEAR(centred.x, 460, kEps);
  EXPECT_NEAR(centred.y, 225, kEps);
  EXPECT_NEAR(centred.width, 100, kEps);
  // Stretched across the width with a 20-unit margin on each side, 40 high at the top.
  const Rect bar = RectTransform::Layout(parent, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 40});
  EXPECT_NEAR(bar.x, 20, kEps);
  EXPECT_NEAR(bar.width, 960, kEps);
  EXPECT_NEAR(bar.y, 460, kEps);
  EXPECT_NEAR(bar.height, 40, kEps);
  // Pivot at the lower-left corner: the anchored position is that corner.
  const Rect row = RectTransform::Layout(parent, {0, 0}, {0, 0}, {0, 0}, {-3600, 0}, {4800, 300});
  EXPECT_NEAR(row.x, -3600, kEps);
  EXPECT_NEAR(row.y, 0, kEps);
}

TEST(Image, FillAmountStaysWithinZeroAndOne) {
  Image image;
  EXPECT_EQ(image.fillAmount(), 1);
  const std::pair<float, float> cases[] = {{0.35f, 0.35f}, {1.7f, 1},  {-0.2f, 0},
                                           {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 1}};
  for (const auto& [given, kept] : cases) {
    image.SetFillAmount(given);
    EXPECT_EQ(image.fillAmount(), kept) << given;
  }
}

// ---- links -----------------------------------------------------------------------------------

TEST(IsOpenableUrl, OnlyPlainWebAndStoreAddressesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"https://play.google.com/store/apps/details?id=com.hellwave.game", true},
      {"http://example.org/a?b=c&d=e", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"market://details?id=com.hellwave.game", true},
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"javascript:alert(1)", false},
      {"https://example.org/ --new-window", false},
      {"https://example.org/\";rm -rf ~", false},
      {"https://example.org/\n", false},
      {"https://example.org/`id`", false},
      {" https://example.org/", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(IsOpenableUrl(url), ok) << url;
  EXPECT_FALSE(IsOpenableUrl("https://example.org/" + std::string(2100, 'a')));
}

TEST(IsOpenableUrl, TheDefaultStoreLinksPass) {
  const StoreLinks defaults;
  EXPECT_TRUE(IsOpenableUrl(defaults.rate));
  EXPECT_TRUE(IsOpenableUrl(defaults.vantro));
  EXPECT_TRUE(IsOpenableUrl(defaults.more));
  EXPECT_EQ(defaults.vantro, defaults.rate);
}

}  // namespace
}  // namespace hw::test
