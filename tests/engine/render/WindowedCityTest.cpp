// Checks the pictures of tests/windowed/city_looks.hws: City looks like a place, not a
// test scene (no one colour covers a tenth of the picture), and the sun's shadows darken
// part of the ground and walls and brighten nothing. Run by the ctest case
// windowed/city_looks, skipped otherwise.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace hw {
namespace {

TEST(WindowedCity, NoColourCoversATenthAndTheSunCastsShadows) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  if (!shots) GTEST_SKIP() << "run by the ctest case windowed/city_looks";
  test::Screenshot shadowed, unshadowed;
  for (auto [file, shot] : {std::pair{"City.png", &shadowed}, std::pair{"CityUnshadowed.png", &unshadowed}}) {
    const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / file, *shot, false);
    ASSERT_TRUE(problem.empty()) << problem;
  }
  ASSERT_EQ(shadowed.rgba.size(), unshadowed.rgba.size());
  const size_t pixels = static_cast<size_t>(shadowed.width) * static_cast<size_t>(shadowed.height);

  const test::ColourSpread spread = test::SpreadOf(shadowed);
  EXPECT_LT(spread.CommonestShare(shadowed), 0.10)
      << "colour #" << std::hex << spread.commonest << " covers " << std::dec << spread.commonestPixels * 100 / pixels
      << "% of the picture";
  EXPECT_GT(spread.distinct, 5000u) << "a place has many shades";

  size_t darker = 0, brighter = 0;
  for (size_t i = 0; i < pixels; ++i) {
    int with = 0, without = 0;
    for (int c = 0; c < 3; ++c) {
      with += shadowed.rgba[i * 4 + static_cast<size_t>(c)];
      without += unshadowed.rgba[i * 4 + static_cast<size_t>(c)];
    }
    if (with < without - 45) ++darker;
    if (with > without + 45) ++brighter;
  }
  EXPECT_GT(darker, pixels / 50) << "shadows darken at least 2% of the picture";
  EXPECT_LT(brighter, pixels / 1000) << "a shadow only takes light away";
}

}  // namespace
}  // namespace hw
