// The distance roll-off rules of platform/Audio.h.
#include "platform/Audio.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

constexpr float kEps = 1e-5f;

// The gain is tested as a pure function of distance, minimum and maximum, so no sound or device is
// involved.
TEST(AudioRolloff, LinearGainIsFullUpToTheMinimumAndSilentFromTheMaximum) {
  struct Case {
    float distance, min, max, gain;
  };
  // The third row lies midway: (50 - 25.5) / (50 - 1) = 24.5 / 49 = 0.5. In the last three rows
  // the maximum is not above the minimum, so that division has no usable range: up to the minimum
  // the gain is 1, past it 0.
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
  // The distance alone gives 0 here, so half a blend leaves 1 + (0 - 1) * 0.5 = 0.5.
  EXPECT_NEAR(DistanceGain(600, 1, 500, linear, 0.5f), 0.5f, kEps);
  EXPECT_NEAR(DistanceGain(600, 1, 500, linear, 7), 0, kEps);  // blend kept within 0..1
  // The logarithmic gain is the minimum over the distance, 2 / 4 = 0.5. Past the maximum it is cut
  // to 0, since 2 / 600 = 0.0033 would still exceed kEps.
  EXPECT_NEAR(DistanceGain(4, 2, 500, AudioRolloffMode::Logarithmic, 1), 0.5f, kEps);
  EXPECT_NEAR(DistanceGain(600, 2, 500, AudioRolloffMode::Logarithmic, 1), 0, kEps);
}

}  // namespace
}  // namespace hw::test
