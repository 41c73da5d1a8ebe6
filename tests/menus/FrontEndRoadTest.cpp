// The front end's scene flow on the real scenes: which keys each button writes, in which
// order, and where it goes.
#include "menus/FrontEndFixture.h"
#include "menus/Menu.h"

#include "platform/System.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests open real scenes, press buttons by object name, and compare the exact list of key
// writes and the scene that follows. A click presses the button and runs one frame, at whose end
// the requested scene becomes active, so both can be checked at once. Taking the writes also
// empties the record; tests that seed a key or open a scene first do this to leave the button's
// own writes alone in it. The same store carries over from scene to scene within one front end.
TEST(FrontEndRoad, FromAFreshStoreMainToCityWritesEachKeyInOrder) {
  FrontEnd fe;
  fe.Open("Main");
  EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty());

  struct Step {
    const char* button;
    std::vector<std::string> writes;
    const char* scene;
  };
  // "Jungle" comes first with the one-time grant, then the ordinary map choice. "Level01" stores
  // the level, and the two weapon screens store one choice each before "Loading".
  const Step road[] = {
      {"Menu1", {}, "Menu"},
      {"Jungle", {"Gold=1000", "LevelUnlock=1", "FirstRun=1", "EndLevel=0", "Map=0"}, "Levels"},
      {"Level01", {"Level=1"}, "Weapons"},
      {"M1911", {"Weapon=2"}, "Weapons2"},
      {"Knife", {"Weapon2=1"}, "Loading"},
  };
  for (const Step& step : road) {
    fe.Click(step.button);
    // Each step is compared with its own writes alone, because the previous step's were already
    // taken.
    EXPECT_EQ(fe.prefs.TakeWrites(), step.writes) << step.button;
    EXPECT_EQ(fe.world.ActiveScene(), step.scene) << step.button;
  }
  // The router routes in the first frame of "Loading" and writes nothing.
  fe.Frames(1);
  EXPECT_EQ(fe.world.ActiveScene(), "City");
  EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty());
}

// The two other maps store their choice without the grant, even in an empty store. "LevelUnlock"
// therefore stays 0 until "Jungle" is pressed.
TEST(FrontEndRoad, TheFirstRunGrantComesOnceAndOnlyFromTheFirstMap) {
  FrontEnd fe;
  fe.Open("Menu");
  fe.Click("Town");
  EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre("EndLevel=0", "Map=1"));
  EXPECT_EQ(fe.world.ActiveScene(), "Level2");

  fe.Open("Menu");
  fe.Click("Ice");
  EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre("EndLevel=0", "Map=2"));
  EXPECT_EQ(fe.world.ActiveScene(), "Level3");
  EXPECT_EQ(fe.prefs.GetInt("LevelUnlock"), 0);

  fe.Open("Menu");
  fe.Click("Jungle");
  EXPECT_THAT(fe.prefs.TakeWrites(),
              ElementsAre("Gold=1000", "LevelUnlock=1", "FirstRun=1", "EndLevel=0", "Map=0"));
  // Whatever "Gold" holds by then, a second press grants nothing.
  fe.prefs.SetInt("Gold", 0);
  // Drops the test's own "Gold=0" from the record.
  fe.prefs.TakeWrites();
  fe.Open("Menu");
  fe.Click("Jungle");
  EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre("EndLevel=0", "Map=0"));
  EXPECT_EQ(fe.prefs.GetInt("Gold"), 0);
}

TEST(FrontEndRoad, EveryLevelButtonWritesItsLevelWhateverIsUnlocked) {
  const struct {
    const char* scene;
    int first;
  } maps[] = {{"Levels", 1}, {"Level2", 11}, {"Level3", 21}};
  for (const auto& map : maps) {
    // Ten buttons for each map: 1 to 10, 11 to 20 and 21 to 30.
    for (int level = map.first; level < map.first + 10; ++level) {
      // A new front end for each button keeps one level's keys and scene from reaching the next.
      FrontEnd fe;  // "LevelUnlock" 0: every level is locked
      fe.Open(map.scene);
      fe.prefs.TakeWrites();
      // Names are padded to two digits, so 1 gives "Level01" and 27 gives "Level27".
      const std::string button = fmt::format("Level{:02}", level);
      fe.Click(button);
      EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre("Level=" + std::to_string(level))) << button;
      EXPECT_EQ(fe.world.ActiveScene(), "Weapons") << button;
    }
  }
}

// "BackLevels" maps 0, 1 and 2 to the three level scenes. A "Map" of 3 or -1 has no scene, and the
// press leaves "Weapons" open.
TEST(FrontEndRoad, BackButtonsGoWhereTheyNameAndBackLevelsFollowsTheMap) {
  struct Case {
    const char* scene;
    const char* button;
    int map;
    const char* expected;
  };
  const Case cases[] = {
      {"Menu", "BackMain", 0, "Main"},      {"Levels", "BackMap", 0, "Menu"},
      {"Level3", "BackMap", 2, "Menu"},     {"Weapons2", "BackWeapons", 0, "Weapons"},
      {"Weapons", "BackLevels", 0, "Levels"}, {"Weapons", "BackLevels", 1, "Level2"},
      {"Weapons", "BackLevels", 2, "Level3"}, {"Weapons", "BackLevels", 3, "Weapons"},
      {"Weapons", "BackLevels", -1, "Weapons"}, {"Main", "Menu1", 0, "Menu"},
  };
  for (const Case& c : cases) {
    FrontEnd fe;
    fe.prefs.SetInt("Map", c.map);
    fe.Open(c.scene);
    // Removes the seeded "Map" write, so the final check sees what the button and the scene it
    // opens have written.
    fe.prefs.TakeWrites();
    fe.Click(c.button);
    // The additional frame lets the newly opened scene run too, which must neither write a key nor
    // move on.
    fe.Frames(1);
    EXPECT_EQ(fe.world.ActiveScene(), c.expected) << c.scene << " " << c.button << " with Map " << c.map;
    EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty()) << c.button;
  }
}

TEST(FrontEndRoad, MenuCopiesTheKeysEveryFrameAndShowsTheGold) {
  FrontEnd fe;
  fe.Open("Menu");
  const Menu& menu = fe.Find<Menu>();
  EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 0");
  fe.prefs.SetInt("Map", 2);
  fe.prefs.SetInt("Level", 27);
  fe.prefs.SetInt("LevelUnlock", 28);
  fe.prefs.SetInt("Weapon", 6);
  fe.prefs.SetInt("Weapon2", 13);
  fe.prefs.SetInt("Gold", 4321);
  // One frame is enough for the menu's fields and the gold text to follow the store.
  fe.Frames(1);
  EXPECT_EQ(menu.Map, 2);
  EXPECT_EQ(menu.Level, 27);
  EXPECT_EQ(menu.LevelUnlocked, 28);
  EXPECT_EQ(menu.Weapon, 6);
  EXPECT_EQ(menu.Weapon2, 13);
  EXPECT_EQ(menu.Gold, 4321);
  EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 4321");
  // A negative amount is shown as 0.
  fe.prefs.SetInt("Gold", -50);
  fe.Frames(1);
  EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 0");
}

TEST(FrontEndRoad, RateOpensTheStoreLinkThroughTheSystemOpener) {
  std::vector<std::string> opened;
  // The opener keeps a reference to the local list, so it is taken away again below before the
  // list goes out of scope.
  SetUrlOpener([&](std::string_view url) { opened.emplace_back(url); });
  FrontEnd fe;
  fe.Open("Menu");
  fe.Click("Rate");
  SetUrlOpener({});
  // Exactly one link is expected, and the menu stays open behind it.
  EXPECT_THAT(opened, ElementsAre(GetStoreLinks().rate));
  EXPECT_EQ(fe.world.ActiveScene(), "Menu");
}

}  // namespace
}  // namespace hw::test
