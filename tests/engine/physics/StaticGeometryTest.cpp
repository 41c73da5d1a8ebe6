/*
 * Checks two views of the colliders in a world: the triangles collected from solid scenery, and
 * the lines drawn for debugging. Both tests build boxes of known size and compare the output with
 * coordinates and lengths worked out from them.
 */
#include "engine/physics/StaticGeometry.h"

#include "engine/debug/DebugDraw.h"

#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;

TEST(StaticGeometryCollection, CollectsSolidSceneryOnlyInWorldSpaceByLayer) {
  PhysicsFixture f;
  BoxCollider& floor = f.Box("floor", {10, -0.5f, 0}, {4, 1, 2}, 0);
  floor.gameObject().SetTag("Ground");
  f.Box("wall", {0, 1, 5}, {4, 2, 1}, 8);
  f.Box("zone", {0, 0, 0}, {1, 1, 1}, 0, true);
  f.Ball("ball", {0, 3, 0});
  f.Box("off", {0, 0, 9}, {1, 1, 1}).gameObject().SetActive(false);

  const auto all = CollectStaticGeometry(f.world);
  std::vector<std::string> names;
  for (const StaticSurface& s : all) names.push_back(s.objectPath);
  EXPECT_THAT(names, ElementsAre("floor", "wall"));
  // Twelve triangles of three points each, without shared indices. The box is centred at x = 10
  // and 4 wide, hence 8 to 12 below, and its top is at -0.5 + 0.5 = 0.
  ASSERT_EQ(all[0].triangles.size(), 36u);
  EXPECT_EQ(all[0].tag, "Ground");
  EXPECT_EQ(all[1].layer, 8);
  Bounds box = Bounds::FromMinMax(all[0].triangles[0], all[0].triangles[0]);
  for (Vec3 p : all[0].triangles) box.Encapsulate(p);
  EXPECT_NEAR(box.min().x, 8, 1e-4f);
  EXPECT_NEAR(box.max().x, 12, 1e-4f);
  EXPECT_NEAR(box.max().y, 0, 1e-4f);
  // The top face's triangles wind counter-clockwise seen from above.
  int upward = 0;
  for (size_t i = 0; i < 36; i += 3) {
    const Vec3 n =
        glm::cross(all[0].triangles[i + 1] - all[0].triangles[i], all[0].triangles[i + 2] - all[0].triangles[i]);
    if (glm::normalize(n).y > 0.99f) ++upward;
  }
  EXPECT_EQ(upward, 2);

  EXPECT_THAT(CollectStaticGeometry(f.world, LayerMask::Of({8})).size(), 1u);
}

TEST(PhysicsDebugView, DrawsEachColliderWhileTheViewIsOn) {
  PhysicsFixture f;
  f.Box("crate", {0, 0, 0}, {1, 1, 1});
  f.Box("zone", {0, 0, 5}, {2, 2, 2}, 0, true);
  debug::Clear();
  f.Steps(1);
  EXPECT_TRUE(debug::Lines().empty());
  debug::SetEnabled(true);
  f.Steps(1);
  const std::vector<debug::Line> lines = debug::Lines();
  // The switch is global, so it goes off before an assertion can leave the test early.
  debug::SetEnabled(false);
  // Two boxes of 12 edges, in two colours (scenery and trigger).
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_NE(lines.front().color, lines.back().color);
  // The zone starts at z = 4 and the crate ends at 0.5, so z alone tells which edge length
  // applies.
  for (const debug::Line& line : lines)
    EXPECT_NEAR(glm::length(line.to - line.from), line.from.z > 2 ? 2.f : 1.f, 1e-4f);
}

}  // namespace
}  // namespace hw::test
