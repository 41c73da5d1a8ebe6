// The front-end music object: one across the menu scenes, gone at "Loading".
#include "engine/ads/HouseAds.h"
#include "menus/FrontEndFixture.h"
#include "menus/Music.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

TEST(Music, OneMusicObjectLivesAcrossTheMenuScenesAndGoesAtLoading) {
  FrontEnd fe;
  fe.prefs.SetInt("Map", 0);
  fe.Open("Main");
  GameObject* first = Music::music;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&fe.Object("Music"), first);

  for (const char* button : {"Menu1", "Jungle", "Level01", "M1911"}) {
    fe.Click(button);
    fe.Frames(1);  // a scene's own copy goes at the end of its first frame
    const auto all = fe.world.FindComponents<Music>(true);
    ASSERT_EQ(all.size(), 1u) << "after " << button << " in " << fe.world.ActiveScene();
    EXPECT_EQ(&all[0]->gameObject(), first) << fe.world.ActiveScene();
    EXPECT_TRUE(all[0]->registered);
  }
  // The interstitial was preloaded once, by the first music object only.
  EXPECT_EQ(HouseAds::current->interstitialsCached, 1);

  fe.prefs.SetInt("EndLevel", 1);  // the router goes back to "Menu"
  fe.Click("Knife");
  EXPECT_EQ(fe.world.ActiveScene(), "Loading");
  fe.Frames(1);
  EXPECT_EQ(fe.world.ActiveScene(), "Menu");
  // The old one saw "Loading" and went; "Menu" brought a new one, which now is the one.
  const auto all = fe.world.FindComponents<Music>(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_NE(Music::music, nullptr);
  EXPECT_EQ(&all[0]->gameObject(), Music::music);
}

TEST(Music, NoMusicPlaysIntoALevel) {
  FrontEnd fe;
  fe.prefs.SetInt("Map", 1);
  fe.Open("Weapons2");
  ASSERT_NE(Music::music, nullptr);
  fe.Click("Knife");
  fe.Frames(1);
  EXPECT_EQ(fe.world.ActiveScene(), "Town");
  EXPECT_TRUE(fe.world.FindComponents<Music>(true).empty());
  EXPECT_EQ(Music::music, nullptr);
}

}  // namespace
}  // namespace hw::test
