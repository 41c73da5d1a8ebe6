// Checks the pictures of tests/windowed/town_looks.hws and hospital_looks.hws: each map,
// from the player's start and from its "Map View" camera, looks like a place (no one
// colour covers a tenth of the picture, thousands of shades, not black) and in its own
// light: Town at dusk is warm (more red than blue over the picture), the Hospital at night
// cold (more blue than red). Run by the ctest cases windowed/town_looks and
// windowed/hospital_looks, skipped otherwise.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace hw {
namespace {

TEST(WindowedMaps, EachViewLooksLikeAPlaceInItsMapsOwnLight) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  if (!shots) GTEST_SKIP() << "run by the ctest cases windowed/town_looks and windowed/hospital_looks";
  std::set<std::filesystem::path> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(shots)) {
    if (entry.path().extension() == ".png") pictures.insert(entry.path());
  }
  ASSERT_EQ(pictures.size(), 2u) << "the start view and the overview";

  for (const std::filesystem::path& png : pictures) {
    SCOPED_TRACE(png.filename().string());
    test::Screenshot shot;
    const std::string problem = test::LoadScreenshot(png, shot, false);
    ASSERT_TRUE(problem.empty()) << problem;
    const test::ColourSpread spread = test::SpreadOf(shot);
    EXPECT_LT(spread.CommonestShare(shot), 0.10)
        << "colour #" << std::hex << spread.commonest << " covers " << std::dec
        << static_cast<int>(spread.CommonestShare(shot) * 100) << "% of the picture";
    EXPECT_GT(spread.distinct, 5000u) << "a place has many shades";

    const Vec3 mean = shot.Mean(Rect{0, 0, static_cast<float>(shot.width), static_cast<float>(shot.height)});
    EXPECT_GT((mean.x + mean.y + mean.z) / 3, 0.08f) << "too dark to play in";
    const std::string name = png.stem().string();
    if (name.starts_with("Town")) {
      EXPECT_GT(mean.x, mean.z * 1.1f) << "dusk light is warm";
    } else if (name.starts_with("Hospital")) {
      EXPECT_GT(mean.z, mean.x * 1.05f) << "night light is cold";
    } else {
      ADD_FAILURE() << "a picture of no map";
    }
  }
}

}  // namespace
}  // namespace hw
