// The few lights a draw is lit by are those that reach the object's box, nearest and
// strongest first, the directional ones always.
#include "engine/render/LightPicking.h"

#include <gtest/gtest.h>

namespace hw::render {
namespace {

LightData Point(Vec3 at, float range, float strength = 1) {
  LightData l;
  l.type = 2;
  l.position = at;
  l.range = range;
  l.strength = strength;
  return l;
}

TEST(LightPicking, ALightReachesALargeObjectByItsNearestPointNotItsMiddle) {
  // A street 60 long whose middle is 30 from the flash right above its end.
  const Bounds street{Vec3(0, 0, 30), Vec3(5, 0.1f, 30)};
  const std::vector<LightData> lights = {Point(Vec3(0, 1.5f, 0.5f), 7)};
  std::vector<const LightData*> picked;
  PickLights(lights, street, 4, picked);
  ASSERT_EQ(picked.size(), 1u) << "the flash lights the street it is over";
  PickLights(lights, Bounds{Vec3(0, 0, 30), Vec3(0)}, 4, picked);
  EXPECT_TRUE(picked.empty()) << "a small object 30 away is out of its reach";
}

TEST(LightPicking, DirectionalFirstThenTheStrongestThatReachAtMostTheLimit) {
  LightData sun;
  sun.type = 0;
  const Bounds box{Vec3(0), Vec3(1)};
  const std::vector<LightData> lights = {Point(Vec3(0, 0, 5), 6, 1), Point(Vec3(0, 0, 2), 6, 1), sun,
                                         Point(Vec3(0, 0, 20), 6, 10), Point(Vec3(0, 0, 1.5f), 6, 0.2f)};
  std::vector<const LightData*> picked;
  PickLights(lights, box, 3, picked);
  ASSERT_EQ(picked.size(), 3u);
  EXPECT_EQ(picked[0], &lights[2]) << "the sun first";
  EXPECT_EQ(picked[1], &lights[1]) << "then the near light";
  EXPECT_EQ(picked[2], &lights[0]) << "then the farther one, stronger at the box than the weak near one";
  PickLights(lights, box, 0, picked);
  EXPECT_TRUE(picked.empty());
}

}  // namespace
}  // namespace hw::render
