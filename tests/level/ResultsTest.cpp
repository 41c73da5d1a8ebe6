// The results screen: its three texts, the panel and the stop of time 2 s after it shows,
// the pause control hidden, and its two buttons through the loading router.
#include "level/LevelFixture.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

// These tests show the results screen either directly, by activating its object, or by reaching
// the kill objective and waiting. Activation writes the texts at once and starts a two-second
// wait, after which the panel appears and the time scale drops to 0. A button then puts the scale
// back to 1 and requests the loading scene, which becomes active at the end of a frame. This
// helper returns a marker for a missing object or text component, so a broken scene fails a
// comparison instead of dereferencing null.
std::string TextOf(const Level& level, const char* child) {
  const GameObject* o = level.win->FindChild(child);
  const hw::Text* t = o ? o->GetComponent<hw::Text>() : nullptr;
  return t ? t->text : "<no text>";
}

TEST(Results, KillsGoldAndTheTimeOfTheWinAreWrittenWhenTheScreenShowsAndNotAgain) {
  Level level(AtLevel(5));
  // Scene start resets "GoldLevel" to 0, so the values below are set after the first frame.
  level.Frames(1);
  level.countdown->Timepositive = 125.7f;
  level.keeper->killedNpcs = 23;
  level.prefs.SetInt("GoldLevel", 180);
  level.win->SetActive(true);
  EXPECT_EQ(TextOf(level, "Panel/Kills"), "23");
  EXPECT_EQ(TextOf(level, "Panel/Gold"), "+ 180");
  // 125.7 seconds are 2 minutes and 5.7 seconds; the fraction is dropped, not rounded.
  EXPECT_EQ(TextOf(level, "Panel/TimeText"), "02:05");
  level.keeper->killedNpcs = 24;
  level.prefs.SetInt("GoldLevel", 190);
  level.Seconds(1);
  EXPECT_EQ(TextOf(level, "Panel/Kills"), "23");
  EXPECT_EQ(TextOf(level, "Panel/Gold"), "+ 180");
}

// Five kills meet level 1's objective at 45 seconds. The screen opens later, so a clock still
// running through that wait would read more than 00:45.
TEST(Results, TheTimeIsTheTimeOfTheWinForTheCountdownFrozeAtIt) {
  Level level(AtLevel(1));
  level.Seconds(45);
  level.keeper->killedNpcs = 5;
  ASSERT_TRUE(level.Until([&] { return level.win->activeSelf(); }, 10));
  EXPECT_EQ(TextOf(level, "Panel/TimeText"), "00:45");
  EXPECT_EQ(TextOf(level, "Panel/Kills"), "5");
}

TEST(Results, ThePanelShowsTwoSecondsLaterAndTimeStopsWhileThePauseControlIsHidden) {
  Level level(AtLevel(1));
  level.Frames(1);
  GameObject* panel = level.win->GetChild(0);
  ASSERT_NE(panel, nullptr);
  level.win->SetActive(true);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(level.pauseControl->activeSelf());
  level.Seconds(1.9);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(level.world.time.timeScale, 1);
  // 1.9 + 0.15 seconds makes 2.05, so the two checks enclose the two-second mark.
  level.Seconds(0.15);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(level.world.time.timeScale, 0);
  const float played = level.countdown->Timepositive;
  level.Seconds(2);
  EXPECT_EQ(level.countdown->Timepositive, played);
}

TEST(Results, ThePauseKeyDoesNotSetTheLevelRunningBehindThePanel) {
  Level level(AtLevel(1));
  level.Frames(1);
  level.win->SetActive(true);
  level.Seconds(2.1);
  ASSERT_EQ(level.world.time.timeScale, 0);
  // Two presses are needed because a pause toggle could leave the scale at 0 on the first and set
  // it to 1 on the second.
  for (int press = 0; press < 2; ++press) {
    level.PressPause();
    level.Frames(1);
    EXPECT_EQ(level.world.time.timeScale, 0) << "press " << press + 1;
  }
  EXPECT_FALSE(level.pauseMenu->activeSelf());
  // The panel's buttons still leave at normal speed.
  level.results->BackMenu();
  EXPECT_EQ(level.world.time.timeScale, 1);
}

// Both buttons leave through "Loading"; what differs is "EndLevel", which Retry sets back to 0 and
// BackMenu leaves at the 1 written by the win.
TEST(Results, BothButtonsRestoreTheTimeScaleAndLeaveThroughTheRouter) {
  struct Case {
    const char* button;
    int endLevel;
  } cases[] = {{"Panel/Retry", 0}, {"Panel/BackMenu", 1}};
  for (const Case& c : cases) {
    Level level(AtLevel(3, {{"LevelUnlock", 3}}));
    level.Frames(1);
    level.keeper->killedNpcs = 15;
    // A scale of 0 means the panel is up, so the press also proves that a button works while time
    // stands still.
    ASSERT_TRUE(level.Until([&] { return level.world.time.timeScale == 0; }, 10)) << c.button;
    ASSERT_EQ(level.prefs.GetInt("EndLevel"), 1);
    GameObject* button = level.win->FindChild(c.button);
    ASSERT_NE(button, nullptr) << c.button;
    ASSERT_TRUE(button->GetComponent<Button>()->Press()) << c.button;
    EXPECT_EQ(level.world.time.timeScale, 1) << c.button;
    EXPECT_EQ(level.prefs.GetInt("EndLevel"), c.endLevel) << c.button;
    level.Frames(1);
    EXPECT_EQ(level.world.ActiveScene(), "Loading") << c.button;
    // The unlock was written at the win; leaving changes it no more.
    EXPECT_EQ(level.prefs.GetInt("LevelUnlock"), 4) << c.button;
  }
}

TEST(Results, WithoutTheCountdownObjectTheTimeReadsZeroAndTheReasonIsLogged) {
  LogCatcher log;
  Level level(AtLevel(1), [](Level& l) { l.results->Dinocounter = nullptr; });
  level.Frames(1);
  level.win->SetActive(true);
  EXPECT_EQ(TextOf(level, "Panel/TimeText"), "00:00");
  EXPECT_TRUE(log.Has(LogLevel::Error, "Win: Final.Dinocounter is not set; the time shows 00:00"));
}

}  // namespace
}  // namespace hw::test
