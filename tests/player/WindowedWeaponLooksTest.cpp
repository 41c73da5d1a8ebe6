// Checks the pictures of the first-person weapons in City (tests/windowed/weapon_looks_city.hws):
// every weapon is drawn with its model in the lower part of the view where the empty
// hands leave the street bare, and no two kinds look alike; aiming brings the rifle and
// the pistol to the middle of the view; through the sniper's scope the view is not
// covered by the scope's own tube; a rifle's shot at dusk shows its flash at the muzzle
// and lights the street in front of it. The ctest case windowed/weapon_looks_city runs the
// game under Xvfb, then these tests with HELLWAVE_WINDOWED_SHOTS naming the pictures'
// folder; without it they are skipped.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace hw {
namespace {

test::Screenshot Load(const std::string& name) {
  test::Screenshot shot;
  const std::string problem = test::LoadWindowedShot(name, shot);
  EXPECT_TRUE(problem.empty()) << problem;
  return shot;
}

// A part of the picture in fractions of its size, `top` measured down from the top edge
// (Rect's y is up from the bottom).
Rect Area(const test::Screenshot& s, float x, float top, float w, float h) {
  return Rect{x * s.width, (1 - top - h) * s.height, w * s.width, h * s.height};
}

// The lower two thirds of the view, below the horizon, above the HUD's bottom line.
Rect LowerView(const test::Screenshot& s) { return Area(s, 0, 0.45f, 1, 0.45f); }

// How unlike two pictures are over `r`: the largest mean colour difference of a 6 × 6
// grid of cells (a weapon covers part of the area, not all of it).
float Difference(const test::Screenshot& a, const test::Screenshot& b, const Rect& r) {
  float most = 0;
  for (int cy = 0; cy < 6; ++cy) {
    for (int cx = 0; cx < 6; ++cx) {
      const Rect cell{r.x + r.width * cx / 6, r.y + r.height * cy / 6, r.width / 6, r.height / 6};
      const Vec3 d = glm::abs(a.Mean(cell) - b.Mean(cell));
      most = std::max(most, (d.x + d.y + d.z) / 3);
    }
  }
  return most;
}

bool Skip() { return !std::getenv("HELLWAVE_WINDOWED_SHOTS"); }

TEST(WindowedWeaponLooks, EveryKindOfWeaponIsDrawnWithItsOwnModel) {
  if (Skip()) GTEST_SKIP() << "run by the ctest case windowed/weapon_looks_city";
  const test::Screenshot hands = Load("LooksHands");
  const char* kinds[] = {"LooksKnife", "LooksKatana", "LooksPistol", "LooksShotgun", "LooksMP5", "LooksM4",
                         "LooksAK47", "LooksSniper", "LooksBow", "LooksGrenade", "LooksShield"};
  std::map<std::string, test::Screenshot> shots;
  for (const char* kind : kinds) shots[kind] = Load(kind);
  for (const auto& [name, shot] : shots) {
    EXPECT_GT(Difference(hands, shot, LowerView(shot)), 0.15f) << name << " shows a weapon the empty hands do not";
    // Held to a side, not in front of the eye: the street ahead stays in view (the
    // shield, held up on the left, leaves it too).
    EXPECT_LT(Difference(hands, shot, Area(shot, 0.47f, 0.36f, 0.06f, 0.12f)), 0.06f) << name << " keeps the middle clear";
  }
  // Kinds of weapon look unlike each other.
  const std::pair<const char*, const char*> unlike[] = {
      {"LooksKnife", "LooksPistol"}, {"LooksPistol", "LooksAK47"}, {"LooksAK47", "LooksSniper"},
      {"LooksShotgun", "LooksMP5"},  {"LooksBow", "LooksGrenade"}, {"LooksShield", "LooksKatana"}};
  for (const auto& [a, b] : unlike) {
    EXPECT_GT(Difference(shots[a], shots[b], LowerView(shots[a])), 0.08f) << a << " and " << b;
  }
  EXPECT_GT(Difference(shots["LooksKnife"], Load("LooksKnifeSwing"), LowerView(hands)), 0.08f)
      << "the knife's swing moves it";
  EXPECT_GT(Difference(shots["LooksBow"], Load("LooksBowDrawn"), LowerView(hands)), 0.08f) << "the draw pulls the string";
}

TEST(WindowedWeaponLooks, AimingBringsTheSightsToTheMiddle) {
  if (Skip()) GTEST_SKIP() << "run by the ctest case windowed/weapon_looks_city";
  for (const char* gun : {"LooksAK47", "LooksPistol"}) {
    const test::Screenshot rest = Load(gun);
    const test::Screenshot aimed = Load(std::string(gun) + "Aimed");
    // Below the middle of the view: the street at rest, the gun while aiming.
    const Rect middle = Area(rest, 0.44f, 0.6f, 0.12f, 0.3f);
    EXPECT_LT(aimed.Brightness(middle), rest.Brightness(middle) - 0.15f) << gun << " aimed covers the middle below the sights";
    // The gun has come from the right to the middle: the lower right is the (narrowed)
    // street again, lighter than the gun.
    const Rect right = Area(rest, 0.75f, 0.6f, 0.2f, 0.3f);
    EXPECT_GT(aimed.Brightness(right), aimed.Brightness(middle) + 0.05f) << gun << " leaves the lower right";
  }
}

TEST(WindowedWeaponLooks, TheScopeLeavesTheViewOpen) {
  if (Skip()) GTEST_SKIP() << "run by the ctest case windowed/weapon_looks_city";
  const test::Screenshot scope = Load("LooksSniperScope");
  // No dark tube over the middle of the narrowed view.
  const Rect middle = Area(scope, 0.3f, 0.3f, 0.4f, 0.4f);
  EXPECT_LT(scope.CountNear(middle, Vec3(0.02f), 0.08f), static_cast<int>(0.05f * middle.width * middle.height));
}

TEST(WindowedWeaponLooks, AShotFlashesAtTheMuzzleAndLightsTheStreet) {
  if (Skip()) GTEST_SKIP() << "run by the ctest case windowed/weapon_looks_city";
  const test::Screenshot dark = Load("LooksDark");
  const test::Screenshot lit = Load("LooksMuzzleLight");
  // The flash at the AK47's muzzle, to the left of and above the gun's body.
  const Rect muzzle = Area(lit, 0.5f, 0.5f, 0.12f, 0.12f);
  EXPECT_GT(lit.CountNear(muzzle, Vec3(1.0f, 0.78f, 0.3f), 0.2f), 150) << "the flash at the muzzle";
  EXPECT_LT(dark.CountNear(muzzle, Vec3(1.0f, 0.78f, 0.3f), 0.2f), 20) << "no flash before the shot";
  // The street left of the weapon, away from the flash itself, takes its light.
  const Rect street = Area(lit, 0.3f, 0.62f, 0.18f, 0.25f);
  EXPECT_GT(lit.Brightness(street), dark.Brightness(street) + 0.03f) << "the shot lights the street";
}

}  // namespace
}  // namespace hw
