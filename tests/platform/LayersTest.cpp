// Layer masks (platform/Layers.h): the bit values scene data writes, and layers outside
// 0..31 adding nothing.
#include "platform/Layers.h"

#include <gtest/gtest.h>

#include <limits>

namespace hw::test {
namespace {

TEST(LayerMask, BitValuesMatchTheOnesSceneDataWrites) {
  struct Case {
    LayerMask mask;
    int value;
  };
  // A mask has one bit per layer: layer 13 is 1 << 13 = 8192, and layers 0, 10, 11, 13 and 20 add
  // up to 1 + 1024 + 2048 + 8192 + 1048576 = 1059841. Layer 31 is the sign bit, hence the smallest
  // int, and all 32 bits together read as -1.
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
    // The way back from the stored number must give the same mask, negative numbers included.
    EXPECT_EQ(LayerMask::FromValue(c.value), c.mask) << c.value;
  }
}

TEST(LayerMask, LayersOutsideTheRangeAreNeverContainedAndChangeNothing) {
  const LayerMask all = LayerMask::Everything();
  // These are layer numbers, not masks: the nearest ones on either side of the range and one far
  // beyond it, which a plain shift could not take.
  for (int layer : {-1, 32, 1 << 20}) {
    EXPECT_FALSE(all.Contains(layer)) << layer;
    EXPECT_EQ(all.Without(layer), all) << layer;
    EXPECT_EQ(LayerMask::None().With(layer), LayerMask::None()) << layer;
  }
}

TEST(LayerMask, RemovingTheWaterLayerKeepsTheOthers) {
  const LayerMask bulletMask = LayerMask::Of({0, 1, 13, 18});
  // Without hands back a new mask and leaves bulletMask as it was.
  const LayerMask liquidMask = bulletMask.Without(18);
  EXPECT_FALSE(liquidMask.Contains(18));
  EXPECT_EQ(liquidMask, LayerMask::Of({0, 1, 13}));
}

TEST(LayerMask, DefaultQueriesSkipOnlyTheIgnoreRaycastLayer) {
  const LayerMask mask = LayerMask::DefaultRaycastLayers();
  // Comparing both answers for each layer catches a layer wrongly left out as well as one wrongly
  // let in.
  for (int layer = 0; layer < kLayerCount; ++layer) EXPECT_EQ(mask.Contains(layer), layer != kIgnoreRaycastLayer) << layer;
}

}  // namespace
}  // namespace hw::test
