// Checks the pictures of tests/windowed/zombies_city.hws: each shows City with the
// zombies in it, and from each picture to the next the zombies have changed what they
// do (the street's middle, where they are, changes; a model frozen in its rest pose or
// one not drawn would leave it alike). Run by the ctest case windowed/zombies_city,
// skipped otherwise.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace hw {
namespace {

TEST(WindowedZombies, EachPictureShowsTheStreetAndTheZombiesMoveOnBetweenThem) {
  const char* shots = std::getenv("HELLWAVE_WINDOWED_SHOTS");
  if (!shots) GTEST_SKIP() << "run by the ctest case windowed/zombies_city";
  const char* files[] = {"ZombiesComing.png", "ZombieStrikes.png", "ZombieKnockedDown.png", "ZombieCrawling.png",
                         "ZombiesRagdolls.png"};
  std::vector<test::Screenshot> pictures(std::size(files));
  for (size_t i = 0; i < std::size(files); ++i) {
    const std::string problem = test::LoadScreenshot(std::filesystem::path(shots) / files[i], pictures[i], false);
    ASSERT_TRUE(problem.empty()) << problem;
  }
  for (size_t i = 0; i < pictures.size(); ++i) {
    const test::Screenshot& p = pictures[i];
    std::set<std::uint32_t> shades;
    for (size_t k = 0; k + 3 < p.rgba.size(); k += 4) {
      shades.insert((std::uint32_t{p.rgba[k]} << 16) | (std::uint32_t{p.rgba[k + 1]} << 8) | p.rgba[k + 2]);
    }
    EXPECT_GT(shades.size(), 3000u) << files[i] << " shows the level";
    if (i == 0) continue;
    // The middle of the picture, below the horizon: the street where the zombies are.
    const test::Screenshot& before = pictures[i - 1];
    ASSERT_EQ(before.rgba.size(), p.rgba.size());
    size_t changed = 0, counted = 0;
    for (int y = p.height / 6; y < p.height / 2; ++y) {  // At() counts rows from the bottom
      for (int x = 0; x < p.width; ++x, ++counted) {
        if (glm::length(p.At(x, y) - before.At(x, y)) > 0.15f) ++changed;
      }
    }
    EXPECT_GT(changed, counted / 200) << files[i - 1] << " to " << files[i] << ": the zombies have moved";
  }
}

}  // namespace
}  // namespace hw
