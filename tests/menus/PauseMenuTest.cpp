// The in-level pause panel: the quality presets and their ticks, the confirmation before
// leaving the level, leaving with time restored, quitting and the store links.
#include "level/LevelFixture.h"
#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/System.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hw::test {
namespace {

using ::testing::ElementsAre;

// A paused level with its panel open; the settings (the quality preset among them) and the
// link opener are the process's, so they are put back when it goes.
struct PausedLevel {
  Level level;
  Menugraphicspause& panel;
  std::vector<std::string> opened;
  const GameSettings settings = Settings();

  PausedLevel() : panel(*level.pauseMenu->GetComponent<Menugraphicspause>()) {
    SetUrlOpener([this](std::string_view url) { opened.emplace_back(url); });
    level.Frames(1);
    level.PressPause();
  }
  ~PausedLevel() {
    SetUrlOpener({});
    ClearQuitRequest();
    ApplySettings(settings);
  }
  bool Shown(const char* path) const {
    const GameObject* o = level.pauseMenu->FindChild(path);
    return o && o->activeSelf();
  }
  void Press(const char* path) {
    GameObject* o = level.pauseMenu->FindChild(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->GetComponent<Button>()->Press()) << path;
  }
  std::vector<bool> Ticks() const { return {Shown("Main/Low/Check"), Shown("Main/Medium/Check"), Shown("Main/High/Check")}; }
};

TEST(PauseMenu, EachPresetLeavesOnlyItsOwnTickFromTheNextFrameOnAlsoAfterThePanelIsReopened) {
  struct Case {
    const char* button;
    int preset;
    std::vector<bool> ticks;
  } cases[] = {{"Main/High", 2, {false, false, true}},
               {"Main/Low", 0, {true, false, false}},
               {"Main/Medium", 1, {false, true, false}}};
  for (const Case& c : cases) {
    PausedLevel p;
    ASSERT_TRUE(p.level.pauseMenu->activeSelf());
    // From another preset, whose tick the panel shows.
    QualitySettings::SetQualityLevel((c.preset + 1) % 3, true);
    p.level.Frames(1);
    ASSERT_NE(p.Ticks(), c.ticks);
    p.Press(c.button);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.preset) << c.button;
    p.level.Frames(1);
    EXPECT_EQ(p.Ticks(), c.ticks) << c.button;
    EXPECT_EQ(p.panel.qualitylevel, c.preset);
    // Closed (time runs again) and opened once more.
    p.level.Frames(1);
    p.level.PressPause();
    ASSERT_FALSE(p.level.pauseMenu->activeSelf());
    p.level.Frames(1);
    p.level.PressPause();
    ASSERT_TRUE(p.level.pauseMenu->activeSelf());
    EXPECT_EQ(p.Ticks(), c.ticks) << c.button;
  }
}

TEST(PauseMenu, SureAsksNoGoesBackAndSureTwiceChangesNothingMore) {
  PausedLevel p;
  EXPECT_TRUE(p.Shown("Main"));
  EXPECT_FALSE(p.Shown("NoBack"));
  p.Press("Main/LeaveLevel");
  EXPECT_TRUE(p.Shown("NoBack"));
  EXPECT_FALSE(p.Shown("Main"));
  p.panel.Sure();
  EXPECT_TRUE(p.Shown("NoBack"));
  EXPECT_FALSE(p.Shown("Main"));
  p.Press("NoBack/No");
  EXPECT_TRUE(p.Shown("Main"));
  EXPECT_FALSE(p.Shown("NoBack"));
  EXPECT_EQ(p.level.world.ActiveScene(), "Level");
  EXPECT_EQ(p.level.world.time.timeScale, 0);
}

TEST(PauseMenu, YesRestoresTheTimeScaleThenWritesEndLevelAndLeavesThroughTheRouter) {
  PausedLevel p;
  ASSERT_EQ(p.level.world.time.timeScale, 0);
  p.level.prefs.TakeWrites();
  p.Press("Main/LeaveLevel");
  p.Press("NoBack/Yes");
  EXPECT_EQ(p.level.world.time.timeScale, 1);
  EXPECT_THAT(p.level.prefs.TakeWrites(), ElementsAre("EndLevel=1"));
  p.level.Frames(1);
  EXPECT_EQ(p.level.world.ActiveScene(), "Loading");
}

TEST(PauseMenu, TheStoreLinksOpenTheGamesPageTwiceAndTheMakersPage) {
  PausedLevel p;
  p.Press("Main/Rate");
  p.Press("Main/Vantro");
  p.Press("Main/More");
  EXPECT_THAT(p.opened, ElementsAre(GetStoreLinks().rate, GetStoreLinks().vantro, GetStoreLinks().more));
  EXPECT_EQ(GetStoreLinks().vantro, GetStoreLinks().rate);
}

TEST(PauseMenu, ExitAsksTheApplicationToQuit) {
  PausedLevel p;
  ASSERT_FALSE(QuitRequested());
  p.Press("Main/Exit");
  EXPECT_TRUE(QuitRequested());
}

}  // namespace
}  // namespace hw::test
