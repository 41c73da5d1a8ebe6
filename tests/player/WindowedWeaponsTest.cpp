// Checks the pictures of the windowed weapons run in City (tests/windowed/weapons_city.hws):
// the drawn rifle fills the lower right of the view where the empty hands left the street
// bare; one of three pictures in a row of held fire shows the muzzle flash, which the rifle
// at rest does not; the reload and the grenade change the weapon's picture; the ammunition
// text is drawn at 68 % of the width and 5 % of the height with the counts of the moment;
// the touch kit shows its switch and grenade buttons. The ctest case windowed/weapons_city
// runs the game under Xvfb, then these tests with HELLWAVE_WINDOWED_SHOTS naming the
// pictures' folder; without it they are skipped.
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

// The lower right of the view, where a first-person weapon is held (above the HUD texts).
Rect WeaponArea(const test::Screenshot& s) {
  return Rect{0.55f * s.width, 0.1f * s.height, 0.4f * s.width, 0.45f * s.height};
}

float MeanDifference(const test::Screenshot& a, const test::Screenshot& b, const Rect& r) {
  const Vec3 d = glm::abs(a.Mean(r) - b.Mean(r));
  float sum = 0;
  int n = 0;
  // The mean hides a shape moving within the area; compare cells of it too.
  for (int cy = 0; cy < 6; ++cy) {
    for (int cx = 0; cx < 6; ++cx) {
      const Rect cell{r.x + r.width * cx / 6, r.y + r.height * cy / 6, r.width / 6, r.height / 6};
      const Vec3 c = glm::abs(a.Mean(cell) - b.Mean(cell));
      sum += (c.x + c.y + c.z) / 3;
      ++n;
    }
  }
  return std::max((d.x + d.y + d.z) / 3, sum / static_cast<float>(n));
}

// Pixels of the muzzle flash's colour (warm orange) in the weapon area.
int FlashPixels(const test::Screenshot& s) { return s.CountNear(WeaponArea(s), Vec3(1.0f, 0.78f, 0.3f), 0.2f); }

// The ammunition text's label when it reads exactly `text`; null otherwise.
const nlohmann::json* Label(const test::Screenshot& s, const std::string& text) {
  for (const nlohmann::json& item : s.items) {
    if (item.value("kind", "") == "label" && item.value("object", "") == "PlayerAmmoText/Ammo" &&
        item.value("text", "") == text)
      return &item;
  }
  return nullptr;
}

bool HasObject(const test::Screenshot& s, const std::string& path) {
  for (const nlohmann::json& item : s.items) {
    if (item.value("object", "") == path) return true;
  }
  return false;
}

TEST(WindowedWeapons, TheWeaponItsFlashAndItsAmmunitionTextShow) {
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/weapons_city";
  test::Screenshot hands, rifle, reload, grenade, touch;
  test::Screenshot firing[3];
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsHands", hands));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsRifle", rifle));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsReload", reload));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsGrenade", grenade));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsTouchPistol", touch));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsFiring1", firing[0]));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsFiring2", firing[1]));
  ASSERT_NO_FATAL_FAILURE(Load("WeaponsFiring3", firing[2]));

  const Rect area = WeaponArea(rifle);
  EXPECT_GT(MeanDifference(hands, rifle, area), 0.05f) << "the drawn rifle is seen in the lower right";
  EXPECT_LT(rifle.Brightness(area), hands.Brightness(area)) << "a dark gun over the light street";
  EXPECT_GT(MeanDifference(rifle, reload, area), 0.05f) << "the reload moves the rifle";
  EXPECT_GT(MeanDifference(rifle, grenade, area), 0.025f) << "the grenade looks unlike the rifle";

  int brightest = 0;
  for (const test::Screenshot& shot : firing) brightest = std::max(brightest, FlashPixels(shot));
  EXPECT_GT(brightest, 200) << "one of three pictures of held fire shows the muzzle flash";
  EXPECT_LT(FlashPixels(rifle), 20) << "no flash on a rifle at rest";

  // The ammunition text: its place, and the counts of each moment.
  const nlohmann::json* full = Label(rifle, "30 / 180");
  ASSERT_NE(full, nullptr) << "the rifle's ammunition text";
  EXPECT_NEAR((*full)["rect"][0].get<float>() / static_cast<float>(rifle.width), 0.68f, 0.005f);
  EXPECT_NEAR((*full)["rect"][1].get<float>() / static_cast<float>(rifle.height), 0.05f, 0.005f);
  EXPECT_EQ(Label(hands, "30 / 180"), nullptr) << "empty hands show no count";
  EXPECT_NE(Label(firing[2], "26 / 180"), nullptr) << "four shots later";
  EXPECT_NE(Label(grenade, "3"), nullptr) << "a grenade counts only what is left";
  EXPECT_NE(Label(touch, "7 / 69"), nullptr) << "the pistol after a touch shot and a touch reload";

  EXPECT_TRUE(HasObject(touch, "PlayerTouchKit/Switch"));
  EXPECT_TRUE(HasObject(touch, "PlayerTouchKit/Grenade"));
}

}  // namespace
}  // namespace hw
