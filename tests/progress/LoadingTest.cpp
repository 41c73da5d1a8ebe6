/*
 * Tests how the Loading scene picks the next scene from the saved Map and EndLevel numbers, first
 * as a direct call over a table, then by running the scene with those numbers in the prefs. The
 * last test pins gold sums that clamp at the int limits, on plain values and on a stored key.
 */
#include "progress/GoldArithmetic.h"
#include "progress/Loading.h"

#include "menus/FrontEndFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace hw::test {
namespace {

struct RouteCase {
  int map;
  int endLevel;
  std::string expected;  // "" : stays in Loading
};

TEST(LoadingRouter, RoutesByMapAndOnlyExactlyOneEndLevelGoesToTheMenu) {
  // An unknown map wins over EndLevel: map 3 with EndLevel 1 gives an empty route, not Menu.
  const RouteCase cases[] = {
      {0, 0, "City"},     {0, 1, "Menu"},  {0, 2, "City"},      {1, 0, "Town"},
      {1, 1, "Menu"},     {1, 2, "Town"},  {2, 0, "Hospital"},  {2, 1, "Menu"},
      {2, -1, "Hospital"}, {-1, 0, ""},    {3, 1, ""},          {INT_MAX, 0, ""},
  };
  for (const RouteCase& c : cases) {
    EXPECT_EQ(Loading::Route(c.map, c.endLevel), c.expected) << "Map " << c.map << ", EndLevel " << c.endLevel;
  }
}

TEST(LoadingRouter, TheLoadingSceneLoadsTheRoutedSceneAndWritesNoKey) {
  // Here the last field is the scene active at the end, so unknown map 5 expects Loading itself
  // rather than an empty string.
  for (const RouteCase& c : {RouteCase{1, 1, "Menu"}, RouteCase{1, 0, "Town"}, RouteCase{0, 2, "City"},
                             RouteCase{2, 0, "Hospital"}, RouteCase{5, 0, "Loading"}}) {
    FrontEnd fe;
    fe.prefs.SetInt("Map", c.map);
    fe.prefs.SetInt("EndLevel", c.endLevel);
    // Discards the two writes made just above, so the check after Open sees only what the router's
    // frame wrote.
    fe.prefs.TakeWrites();
    fe.Open("Loading");  // the router's frame; the scene it asks for comes at the frame's end
    // The router writes nothing (a gameplay scene it loads writes its own level-start keys).
    EXPECT_TRUE(fe.prefs.TakeWrites().empty());
    fe.Frames(3);
    EXPECT_EQ(fe.world.ActiveScene(), c.expected) << "Map " << c.map << ", EndLevel " << c.endLevel;
  }
}

TEST(GoldArithmetic, SumsPastTheThirtyTwoBitLimitsStopAtTheLimit) {
  struct Case {
    int value, delta, expected;
  };
  // INT_MAX - 999 plus 1000 is one past the limit and clamps; INT_MAX plus INT_MIN fits, so it
  // must come out exactly as -1.
  const Case cases[] = {
      {0, 1000, 1000},           {5, -10, -5},
      {INT_MAX - 999, 1000, INT_MAX}, {INT_MAX, 1000, INT_MAX},
      {INT_MIN + 5, -100, INT_MIN},   {INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, INT_MIN, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.value, c.delta), c.expected) << c.value << " + " << c.delta;

  RecordingPrefs prefs;
  prefs.SetInt("Gold", INT_MAX - 1);
  AddToKey(prefs, "Gold", 1000);
  EXPECT_EQ(prefs.GetInt("Gold"), INT_MAX);
}

}  // namespace
}  // namespace hw::test
