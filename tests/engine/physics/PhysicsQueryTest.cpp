/*
 * Checks what ray, sphere and capsule casts and overlap tests report about colliders in small
 * scenes. Two fixtures lay out fixed scenes, a corridor of walls and a step before a wall, and the
 * expected distances follow from their sizes. Most queries run right after the scene is built,
 * without a step, so new colliders have to be visible at once. Steps are run only where objects
 * move, because a transform changed by code reaches the queries with the next frame or an explicit
 * sync.
 */
#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAreArray;

// Keeps the order of the hits, so comparing the names also checks the sorting.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> names;
  for (const RaycastHit& h : hits) names.push_back(h.gameObject().name());
  return names;
}

// Three walls along +z at 2, 5 and 8 on layers 0, 8 and 9, and a trigger at z 3.5 on 8.
struct Corridor : PhysicsFixture {
  // Every box is 0.2 thick, so its near face lies 0.1 before its centre: 1.9, 3.4, 4.9 and 7.9
  // along the ray.
  Corridor() {
    Box("near", {0, 0, 2}, {4, 4, 0.2f}, 0);
    Box("middle", {0, 0, 5}, {4, 4, 0.2f}, 8);
    Box("far", {0, 0, 8}, {4, 4, 0.2f}, 9);
    Box("zone", {0, 0, 3.5f}, {4, 4, 0.2f}, 8, true);
  }
};

TEST(BulletQueries, RaycastAllReportsEachColliderOnceNearestFirstWithinTheMaskAndReach) {
  struct Case {
    const char* what;
    LayerMask layers;
    QueryTriggerInteraction triggers;
    float reach;
    std::vector<std::string> expected;
  };
  // The reach of 4.5 lies past the trigger's face at 3.4 and short of the middle wall's at 4.9. In
  // the row for every other layer the mask starts with all bits set and loses the three in use, so
  // nothing is left to hit.
  const Case cases[] = {
      {"everything, triggers in",
       LayerMask::Everything(),
       QueryTriggerInteraction::Collide,
       kInfinity,
       {"near", "zone", "middle", "far"}},
      {"triggers left out",
       LayerMask::Everything(),
       QueryTriggerInteraction::Ignore,
       kInfinity,
       {"near", "middle", "far"}},
      {"the global setting hits triggers",
       LayerMask::Everything(),
       QueryTriggerInteraction::UseGlobal,
       kInfinity,
       {"near", "zone", "middle", "far"}},
      {"layer 8 only", LayerMask::Of({8}), QueryTriggerInteraction::Collide, kInfinity, {"zone", "middle"}},
      {"layers 0 and 9", LayerMask::Of({0, 9}), QueryTriggerInteraction::Collide, kInfinity, {"near", "far"}},
      {"every other layer",
       LayerMask::FromValue(-1).Without(0).Without(8).Without(9),
       QueryTriggerInteraction::Collide,
       kInfinity,
       {}},
      {"short reach", LayerMask::Everything(), QueryTriggerInteraction::Collide, 4.5f, {"near", "zone"}},
  };
  Corridor f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hits = f.physics.RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), c.reach, c.layers, c.triggers);
    EXPECT_THAT(Names(hits), ElementsAreArray(c.expected));
    // Strictly less, so the same surface reported twice would fail as well.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  }
}

TEST(BulletQueries, RaycastHitRecordHasPointNormalDistanceColliderAndBody) {
  Corridor f;
  Rigidbody& body = f.Ball("ball", {0, 0, -3}, 0.5f);
  body.isKinematic = true;
  // The ray starts at the origin and the wall's near face is at 2 - 0.1 = 1.9. The normal points
  // back against the ray, hence -1.
  auto wall = f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->gameObject().name(), "near");
  EXPECT_NEAR(wall->distance, 1.9f, 1e-3f);
  EXPECT_NEAR(wall->point.z, 1.9f, 1e-3f);
  EXPECT_NEAR(wall->normal.z, -1, 1e-3f);
  EXPECT_EQ(wall->rigidbody, nullptr);

  auto ball = f.physics.Raycast(Ray({0, 0, 0}, {0, 0, -1}));
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->rigidbody, &body);
  // The ball's centre is 3 away and its radius is 0.5, which leaves 2.5 to the surface.
  EXPECT_NEAR(ball->distance, 2.5f, 1e-3f);
  EXPECT_NEAR(ball->normal.z, 1, 1e-3f);
}

TEST(BulletQueries, ACastStartingInsideAColliderDoesNotReportIt) {
  Corridor f;
  // The ray starts at the centre of the near wall, which spans 1.9 to 2.1, so only the walls
  // beyond it count.
  const auto hits = f.physics.RaycastAll(Ray({0, 0, 2}, {0, 0, 1}), kInfinity, LayerMask::Everything(),
                                         QueryTriggerInteraction::Ignore);
  EXPECT_THAT(Names(hits), ElementsAreArray({"middle", "far"}));
  // Nothing else lies in this direction, so any hit would have to be the wall the sphere starts
  // in.
  EXPECT_FALSE(f.physics.SphereCast({0, 0, 2}, 0.3f, {0, 0, -1}, 10));
}

TEST(BulletQueries, TheIgnoreRaycastLayerIsLeftOutUnlessTheMaskNamesIt) {
  PhysicsFixture f;
  f.Box("hidden", {0, 0, 3}, {1, 1, 1}, kIgnoreRaycastLayer);
  EXPECT_FALSE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
  // The default mask excludes this layer, but a mask that names it is taken literally.
  EXPECT_TRUE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1}), kInfinity, LayerMask::Of({kIgnoreRaycastLayer})));
}

// A floor (top at y 0), a step 0.3 high from z 2 on, and a wall at z 6.
struct StepAndWall : PhysicsFixture {
  // The step covers z 2 to 4 up to y 0.3, and the wall covers z 6 to 7 up to y 3.
  StepAndWall() {
    Floor();
    Box("step", {0, 0.15f, 3}, {4, 0.3f, 2}, 0);
    Box("wall", {0, 1.5f, 6.5f}, {4, 3, 1}, 0);
  }
};

TEST(BulletQueries, SphereAndCapsuleCastsStopAtTheStepOrTheWallByTheirHeight) {
  struct Case {
    const char* what;
    QueryShape shape;
    const char* expectedObject;  // null: nothing hit
    // This is the face's z minus the radius: 2 - 0.2 = 1.8 for the step and 6 - 0.25 = 5.75 for
    // the wall. Whether the step is met depends on the lowest point: a sphere at 0.6 with radius
    // 0.25 reaches down to 0.35 and clears the top at 0.3.
    float expectedDistance;
  };
  // Forward casts along +z from z 0. Low shapes meet the step's face at z 2; shapes
  // above the step meet the wall's face at z 6. Distances are of the centre.
  const Case cases[] = {
      {"low sphere", {QueryShape::Kind::Sphere, {0, 0.25f, 0}, {}, 0.2f}, "step", 1.8f},
      {"sphere above the step", {QueryShape::Kind::Sphere, {0, 0.6f, 0}, {}, 0.25f}, "wall", 5.75f},
      {"sphere above the wall", {QueryShape::Kind::Sphere, {0, 3.5f, 0}, {}, 0.25f}, nullptr, 0},
      {"upright capsule reaching down to the step",
       {QueryShape::Kind::Capsule, {0, 0.25f, 0}, {0, 1.5f, 0}, 0.2f},
       "step",
       1.8f},
      {"capsule hovering over the step", {QueryShape::Kind::Capsule, {0, 0.6f, 0}, {0, 1.5f, 0}, 0.2f}, "wall", 5.8f},
      {"lying capsule across the path", {QueryShape::Kind::Capsule, {-1, 0.6f, 0}, {1, 0.6f, 0}, 0.25f}, "wall", 5.75f},
  };
  StepAndWall f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<RaycastHit> hit;
    // A sphere uses only the first point; the second is left empty in the table.
    if (c.shape.kind == QueryShape::Kind::Sphere) {
      hit = f.physics.SphereCast(c.shape.point1, c.shape.radius, {0, 0, 1}, 20);
    } else {
      hit = f.physics.CapsuleCast(c.shape.point1, c.shape.point2, c.shape.radius, {0, 0, 1}, 20);
    }
    if (!c.expectedObject) {
      EXPECT_FALSE(hit);
      // Without a hit there is no record to read, so the checks below are skipped.
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().name(), c.expectedObject);
    EXPECT_NEAR(hit->distance, c.expectedDistance, 0.02f);
    EXPECT_NEAR(hit->normal.z, -1, 0.05f);
  }
}

TEST(BulletQueries, SphereCastAllListsStepAndWallInOrderAndADownCastFindsTheFloor) {
  StepAndWall f;
  // The sphere reaches down to 0.5 - 0.3 = 0.2, so it clips the step's top edge at 0.3 although
  // its centre passes above, and it stays clear of the floor. The cast goes on past the step to
  // the wall.
  const auto hits = f.physics.SphereCastAll({0, 0.5f, 0}, 0.3f, {0, 0, 1}, 20);
  EXPECT_THAT(Names(hits), ElementsAreArray({"step", "wall"}));
  const auto down = f.physics.SphereCast({0, 2, 0}, 0.5f, {0, -1, 0}, 5);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->gameObject().name(), "floor");
  // The distance is how far the centre travels, 2 - 0.5 = 1.5, while the point checked next is
  // where the surfaces touch, on the floor itself.
  EXPECT_NEAR(down->distance, 1.5f, 0.02f);
  EXPECT_NEAR(down->point.y, 0, 0.02f);
  EXPECT_NEAR(down->normal.y, 1, 0.02f);
}

TEST(BulletQueries, CheckCapsuleAndOverlapSphereSeeWhatTouchesThem) {
  StepAndWall f;
  struct Case {
    const char* what;
    Vec3 start, end;
    float radius;
    bool expected;
  };
  // The two points are the centres of the round ends, so the radius reaches beyond them: from 0.6
  // down to 0.1 is clear, from 0.4 down to -0.1 is in the floor, and z 5.8 + 0.3 = 6.1 is past the
  // wall's face at 6.
  const Case cases[] = {
      {"standing clear over the floor", {0, 0.6f, 0}, {0, 1.6f, 0}, 0.5f, false},
      {"feet in the floor", {0, 0.4f, 0}, {0, 1.4f, 0}, 0.5f, true},
      {"into the wall", {0, 1, 5.8f}, {0, 2, 5.8f}, 0.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.physics.CheckCapsule(c.start, c.end, c.radius), c.expected);
  }
  std::vector<std::string> names;
  for (Collider* c : f.physics.OverlapSphere({0, 0.2f, 2}, 0.5f)) names.push_back(c->gameObject().name());
  // The matcher needs this order too, which is the order the fixture creates the objects in.
  EXPECT_THAT(names, ElementsAreArray({"floor", "step"}));
}

TEST(BulletQueries, CollidersFollowTheirObjectsAndTheirParents) {
  PhysicsFixture f;
  GameObject& parent = f.Object("parent", {0, 0, 0});
  GameObject& child = f.Object("child", {0, 0, 3}, 0, &parent);
  child.AddComponent<BoxCollider>();
  ASSERT_TRUE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
  // Moved by code between steps: seen from the next frame on, or at once when asked.
  parent.transform.SetPosition({10, 0, 0});
  // The queries see the parent's move only after this frame; the child has to follow although its
  // own transform was not touched.
  f.Steps(1);
  EXPECT_FALSE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
  auto moved = f.physics.Raycast(Ray({10, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->distance, 2.5f, 1e-3f);
  // Scale grows the shape.
  parent.transform.SetLocalScale(Vec3(2));
  f.physics.SyncTransforms();
  moved = f.physics.Raycast(Ray({10, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(moved);
  // Scaling the parent by 2 moves the child from 3 to 6 and doubles its half size from 0.5 to 1,
  // so the near face is at 5.
  EXPECT_NEAR(moved->distance, 5.0f, 1e-3f);
}

TEST(BulletQueries, DisabledAndDeactivatedCollidersAreNotHit) {
  PhysicsFixture f;
  BoxCollider& box = f.Box("box", {0, 0, 3}, {1, 1, 1});
  // No step follows any of these switches, so each has to take effect on the very next query.
  box.SetEnabled(false);
  EXPECT_FALSE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
  box.SetEnabled(true);
  EXPECT_TRUE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
  // The collider itself is still enabled here; its inactive object alone has to hide it.
  box.gameObject().SetActive(false);
  EXPECT_FALSE(f.physics.Raycast(Ray({0, 0, 0}, {0, 0, 1})));
}

TEST(BulletQueries, MeshCollidersAreHitFromBothSides) {
  PhysicsFixture f;
  GameObject& o = f.Object("quad", {0, 0, 4});
  o.AddComponent<MeshCollider>().mesh =
      Mesh::Create("quad", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
  for (float side : {1.f, -1.f}) {
    // The ray starts 3 before the quad on either side: from z 1 going forward, then from z 7 going
    // back. The normal has to face the ray both times, whichever way the triangles are wound.
    auto hit = f.physics.Raycast(Ray({0, 0, 4 - 3 * side}, {0, 0, side}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -side, 1e-3f);
  }
}

TEST(BulletQueries, AMeshOnAKinematicBodyMovesWithItAndCarriesWhatRestsOnIt) {
  PhysicsFixture f;
  GameObject& lift = f.Object("lift", {0, 0, 0});
  lift.AddComponent<MeshCollider>().mesh =
      Mesh::Create("deck", {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {0, 2, 1, 0, 3, 2});
  // Being kinematic is what lets a mesh be used on a body; on a dynamic one it is refused with a
  // message.
  lift.AddComponent<Rigidbody>().isKinematic = true;
  Rigidbody& crate = f.Ball("crate", {0, 0.5f, 0}, 0.5f, true);
  f.Steps(20);
  for (int i = 0; i < 50; ++i) {
    // The lift is moved through its transform, not MovePosition, by 0.02 per step, which makes 50
    // * 0.02 = 1 unit in all.
    lift.transform.Translate({0, 0.02f, 0});
    f.Steps(1);
  }
  f.Steps(10);  // the lift has stopped; the crate settles on it
  auto deck = f.physics.Raycast(Ray({0, 5, 0}, {0, -1, 0}));
  ASSERT_TRUE(deck);
  EXPECT_EQ(deck->gameObject().name(), "crate");
  // This ray passes outside the crate's radius of 0.5 and meets the deck at y 1, hence the
  // distance of 5 - 1 = 4.
  deck = f.physics.Raycast(Ray({1.5f, 5, 1.5f}, {0, -1, 0}));
  ASSERT_TRUE(deck);
  EXPECT_EQ(deck->gameObject().name(), "lift");
  EXPECT_NEAR(deck->distance, 4, 1e-3f);
  EXPECT_EQ(deck->rigidbody, lift.GetComponent<Rigidbody>());
  // Lifted a unit: the crate rode up on the deck.
  EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.03f);
}

}  // namespace
}  // namespace hw::test
