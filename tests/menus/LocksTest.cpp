// Map and level lock overlays, and where the level row opens, for several "LevelUnlock".
#include "menus/FrontEndFixture.h"
#include "menus/Levels.h"
#include "menus/SliderMenu.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace hw::test {
namespace {

// Opens the real front-end scenes with chosen "LevelUnlock" and "Map" keys and checks which lock
// overlays stay active and where the level row starts. One table of unlock values drives the map
// and level tests, each case with its own FrontEnd so nothing carries over. The keys are set
// before Open because the scene takes its state from them as it starts. The later tests cover maps
// out of range, keys lowered after opening, and direct calls to StartX.
struct UnlockCase {
  int levelUnlock;
  bool townLocked, iceLocked;
  int openLevels;    // levels 1 .. openLevels have their overlay hidden
  float rowX[3];     // where the row opens in "Levels", "Level2", "Level3"
};

// The start is 400 - 400 * (levelUnlock - 10 * map), never below -3600. At 11, "Level2" opens at
// 400 - 400 * 1 = 0, while "Levels" would reach -4000 and stops at -3600.
const UnlockCase kUnlockCases[] = {
    {0, true, true, 0, {400, 4400, 8400}},
    {1, true, true, 1, {0, 4000, 8000}},
    {10, false, true, 10, {-3600, 400, 4400}},
    {11, false, true, 11, {-3600, 0, 4000}},
    {20, false, false, 20, {-3600, -3600, 400}},
    {30, false, false, 30, {-3600, -3600, -3600}},
    {31, false, false, 30, {-3600, -3600, -3600}},
};

TEST(LockOverlays, MapOverlaysOpenAtTenAndTwentyUnlockedLevels) {
  for (const UnlockCase& c : kUnlockCases) {
    FrontEnd fe;
    fe.prefs.SetInt("LevelUnlock", c.levelUnlock);
    fe.Open("Menu");
    EXPECT_EQ(fe.Active("UnlockTown"), c.townLocked) << "LevelUnlock " << c.levelUnlock;
    EXPECT_EQ(fe.Active("UnlockIce"), c.iceLocked) << "LevelUnlock " << c.levelUnlock;
  }
}

TEST(LockOverlays, LevelOverlaysAndTheRowStartFollowLevelUnlock) {
  const char* scenes[] = {"Levels", "Level2", "Level3"};
  for (const UnlockCase& c : kUnlockCases) {
    for (int map = 0; map < 3; ++map) {
      FrontEnd fe;
      fe.prefs.SetInt("LevelUnlock", c.levelUnlock);
      fe.prefs.SetInt("Map", map);
      fe.Open(scenes[map]);
      // Each map owns ten levels numbered on from the last, so map 1 checks Lock11 to Lock20.
      for (int level = 10 * map + 1; level <= 10 * map + 10; ++level) {
        EXPECT_EQ(fe.Active(fmt::format("Lock{:02}", level)), level > c.openLevels)
            << scenes[map] << " level " << level << " at LevelUnlock " << c.levelUnlock;
      }
      EXPECT_FLOAT_EQ(fe.Find<SliderMenu>().ContentPosition.x, c.rowX[map])
          << scenes[map] << " at LevelUnlock " << c.levelUnlock;
      EXPECT_FLOAT_EQ(fe.Find<SliderMenu>().ContentPosition.y, 0);
    }
  }
}

TEST(LockOverlays, AMapOutsideZeroToTwoHidesNothing) {
  for (int map : {-1, 3, 100}) {
    FrontEnd fe;
    fe.prefs.SetInt("LevelUnlock", 31);
    fe.prefs.SetInt("Map", map);
    fe.Open("Levels");
    for (int level = 1; level <= 10; ++level) EXPECT_TRUE(fe.Active(fmt::format("Lock{:02}", level))) << map;
  }
  for (int index = 0; index < 10; ++index) {
    // The unlock count of 1000 would open every level, so only the map number can be the reason
    // for a refusal.
    EXPECT_FALSE(Levels::IsOpen(3, index, 1000));
    EXPECT_FALSE(Levels::IsOpen(-1, index, 1000));
  }
}

TEST(LockOverlays, AHiddenOverlayIsNeverShownAgain) {
  FrontEnd fe;
  fe.prefs.SetInt("LevelUnlock", 20);
  fe.Open("Menu");
  EXPECT_FALSE(fe.Active("UnlockIce"));
  fe.prefs.SetInt("LevelUnlock", 0);
  fe.Frames(2);
  EXPECT_FALSE(fe.Active("UnlockTown"));
  EXPECT_FALSE(fe.Active("UnlockIce"));

  fe.prefs.SetInt("Map", 0);
  fe.prefs.SetInt("LevelUnlock", 3);
  fe.Open("Levels");
  fe.prefs.SetInt("LevelUnlock", 0);
  fe.Frames(2);
  EXPECT_FALSE(fe.Active("Lock03"));
  EXPECT_TRUE(fe.Active("Lock04"));
}

TEST(LockOverlays, TheRowKeepsItsPositionOutsideTheLevelSelections) {
  // A marker value that shows whether StartX wrote to its output when it returns false.
  float x = 123;
  EXPECT_FALSE(SliderMenu::StartX("Menu", 5, x));
  EXPECT_FLOAT_EQ(x, 123);
  ASSERT_TRUE(SliderMenu::StartX("Levels", -2, x));
  EXPECT_FLOAT_EQ(x, 1200);  // below the map's first level: not clamped
  // Only the sign is checked here: the arithmetic must not wrap round to a negative position.
  ASSERT_TRUE(SliderMenu::StartX("Level3", INT_MIN, x));
  EXPECT_GT(x, 0);  // far outside the game's values, still defined
}

}  // namespace
}  // namespace hw::test
