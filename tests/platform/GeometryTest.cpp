// Rays, boxes and screen rectangles of platform/Geometry.h.
#include "platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hw::test {
namespace {

constexpr float kEps = 1e-5f;

TEST(Ray, DirectionsAreNormalisedAndUnusableOnesMeetNothing) {
  // The direction is given with length 5 so that GetPoint(2) tells the two readings apart: 2 units
  // along the unit direction is z = 2, twice the given vector would be z = 10.
  const Ray ray({1, 0, 0}, {0, 0, 5});
  EXPECT_TRUE(ray.valid());
  EXPECT_NEAR(glm::length(ray.direction), 1, kEps);
  EXPECT_NEAR(ray.GetPoint(2).z, 2, kEps);
  // A zero vector has no direction, and an infinite or NaN one cannot be scaled to length 1.
  for (Vec3 bad : {Vec3(0), Vec3(std::numeric_limits<float>::infinity(), 0, 0), Vec3(std::nanf(""), 1, 0)}) {
    EXPECT_FALSE(Ray({0, 0, 0}, bad).valid());
  }
}

TEST(Bounds, FacesCountAsInsideAndGrowingKeepsWhatWasInside) {
  Bounds box = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(box.Contains({2, 2, 2}));
  EXPECT_TRUE(box.Contains({0, 1, 1}));
  EXPECT_FALSE(box.Contains({2.01f, 1, 1}));
  // Only the axes on which the point lies outside grow: x reaches down to -1 and y up to 3, while
  // z keeps 0..2.
  box.Encapsulate(Vec3(-1, 3, 1));
  EXPECT_EQ(box.min(), Vec3(-1, 0, 0));
  EXPECT_EQ(box.max(), Vec3(2, 3, 2));
  EXPECT_TRUE(box.Contains({1, 1, 1}));
  // Each axis is clamped by itself: 5 comes back to 2, 1 stays, -4 comes up to 0.
  EXPECT_EQ(box.ClosestPoint({5, 1, -4}), Vec3(2, 1, 0));
}

TEST(Bounds, TouchingBoxesIntersectAndSeparateOnesDoNot) {
  const Bounds a = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(a.Intersects(Bounds::FromMinMax({1, 0, 0}, {2, 1, 1})));
  EXPECT_FALSE(a.Intersects(Bounds::FromMinMax({1.1f, 0, 0}, {2, 1, 1})));
  // These two overlap fully in x and y; the gap from 1 to 1.5 on z alone keeps them apart.
  EXPECT_FALSE(a.Intersects(Bounds::FromMinMax({0, 0, 1.5f}, {1, 1, 2})));
}

TEST(Rect, NeighbouringRectanglesNeverBothHoldAPoint) {
  // A rectangle holds its edges at x and y but not those at x + width and y + height, so the
  // shared edge x = 10 belongs to the right one alone.
  const Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
  EXPECT_TRUE(left.Contains({0, 0}));
  EXPECT_FALSE(left.Contains({10, 5}));
  EXPECT_TRUE(right.Contains({10, 5}));
  EXPECT_FALSE(left.Contains({5, 10}));
}

}  // namespace
}  // namespace hw::test
