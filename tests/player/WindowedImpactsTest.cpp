// Checks the pictures of the windowed impacts run in City (tests/windowed/impacts_city.hws):
// what each impact shows where the shot went (the middle of the view) against the same
// view just before it. The ctest case windowed/impacts_city runs the game under Xvfb,
// then these tests with HELLWAVE_WINDOWED_SHOTS naming the pictures' folder; without it
// they are skipped.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace hw {
namespace {

void Load(const char* name, test::Screenshot& shot) {
  const std::string problem = test::LoadWindowedShot(name, shot);
  ASSERT_TRUE(problem.empty()) << problem;
}

// A square round the middle of the view, `share` of the height across.
Rect Middle(const test::Screenshot& s, float share) {
  const float side = share * static_cast<float>(s.height);
  return Rect{0.5f * s.width - side / 2, 0.5f * s.height - side / 2, side, side};
}

// Pixels of `r` that changed by more than `by` (mean of the channels) from `before`.
int Changed(const test::Screenshot& before, const test::Screenshot& after, const Rect& r, float by) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Vec3 d = glm::abs(after.At(x, y) - before.At(x, y));
      n += (d.x + d.y + d.z) / 3 > by ? 1 : 0;
    }
  }
  return n;
}

// Pixels of `r` whose red clearly leads green and blue: blood.
int Reddish(const test::Screenshot& s, const Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Vec3 c = s.At(x, y);
      n += c.x > 0.25f && c.x > 1.8f * c.y && c.x > 1.8f * c.z ? 1 : 0;
    }
  }
  return n;
}

// Pixels of `r` that are bright and warm: sparks, flame, a flash.
int Glowing(const test::Screenshot& s, const Rect& r) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Vec3 c = s.At(x, y);
      n += c.x > 0.85f && c.y > 0.5f && c.x >= c.z + 0.2f ? 1 : 0;
    }
  }
  return n;
}

TEST(WindowedImpacts, ImpactsShowTheirEffectsAndMarksAndExplosionsFlashAndSmoke) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/impacts_city";
  test::Screenshot streetBefore, dust, metalBefore, sparks, mark, zombieBefore, blood, barrelBefore, flash, smoke;
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsStreetBefore", streetBefore));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsStreetDust", dust));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsMetalBefore", metalBefore));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsMetalSparks", sparks));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsMetalMark", mark));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsZombieBefore", zombieBefore));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsZombieBlood", blood));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsBarrelBefore", barrelBefore));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsExplosionFlash", flash));
  ASSERT_NO_FATAL_FAILURE(Load("ImpactsExplosionSmoke", smoke));

  const Rect small = Middle(dust, 0.12f), wide = Middle(dust, 0.5f);
  EXPECT_GT(Changed(streetBefore, dust, small, 0.08f), 300) << "dust and chips where the shot hit the street";
  EXPECT_GT(Glowing(sparks, small), 5) << "sparks off the metal wall";
  EXPECT_LE(Glowing(metalBefore, small), 2);
  // Two seconds on, the sparks are gone and the hole stays: a small patch, not a spray.
  const Rect hole = Middle(mark, 0.04f);
  EXPECT_GT(Changed(metalBefore, mark, hole, 0.05f), 6) << "the mark on the wall";
  EXPECT_LE(Glowing(mark, small), 2);

  EXPECT_GT(Reddish(blood, small), Reddish(zombieBefore, small) + 30) << "blood where the zombie was hit";

  EXPECT_GT(Glowing(flash, wide), 3000) << "the barrel's flash and fire";
  EXPECT_LT(Glowing(barrelBefore, wide), 100);
  EXPECT_GT(Changed(barrelBefore, smoke, wide, 0.08f), 8000) << "smoke where the barrel was";
}

}  // namespace
}  // namespace hw
