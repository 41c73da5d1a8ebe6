// Checks the pictures of the windowed level (tests/windowed/level_city.hws): the kill
// counter with its shadow, the countdown, the gold and the banner through the warm-up,
// the wave and the win; the pause panel with its tick; a headshot popup over a killed
// zombie; and the results screen with its buttons. The ctest case windowed/level_city
// runs the game under Xvfb, then these tests with HELLWAVE_WINDOWED_SHOTS naming the
// pictures' folder; without it they are skipped.
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hw {
namespace {

Rect RectOf(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}; }
Vec3 ColorOf(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

struct Shot : test::Screenshot {
  /// The layout's labels of exactly `text`, in drawing order.
  std::vector<nlohmann::json> Labels(std::string_view text) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& item : items) {
      if (item["kind"] == "label" && item["text"] == text) out.push_back(item);
    }
    return out;
  }
  const nlohmann::json* Item(std::string_view object) const {
    for (const nlohmann::json& item : items) {
      if (item["object"] == object) return &item;
    }
    return nullptr;
  }
  /// Solid glyph strokes in the label's own colour inside the box the layout gives it.
  bool Drawn(const nlohmann::json& label) const {
    const Rect box = RectOf(label["box"]);
    return CountNear(box, ColorOf(label["color"]), 0.2f) > static_cast<int>(box.width * box.height * 0.03f);
  }
  /// `text` laid out `copies` times (a text and its shadow) and the last one, drawn over
  /// the others, to be seen.
  void ExpectShown(std::string_view text, size_t copies = 1) const {
    const auto labels = Labels(text);
    ASSERT_EQ(labels.size(), copies) << "\"" << text << "\" is laid out " << labels.size() << " times";
    EXPECT_TRUE(Drawn(labels.back())) << "\"" << text << "\" of " << labels.back()["object"];
  }
};

void Load(const char* name, Shot& shot) {
  const std::string problem = test::LoadWindowedShot(name, shot);
  ASSERT_TRUE(problem.empty()) << problem;
}

#define SKIP_OUTSIDE_THE_WINDOWED_RUN() \
  if (!std::getenv("HELLWAVE_WINDOWED_SHOTS")) GTEST_SKIP() << "run by the ctest case windowed/level_city"

TEST(WindowedLevel, TheWarmUpShowsTheCounterWithItsShadowUnderItTheClockTheGoldAndTheBanner) {
  SKIP_OUTSIDE_THE_WINDOWED_RUN();
  Shot shot;
  ASSERT_NO_FATAL_FAILURE(Load("LevelWarmup", shot));
  shot.ExpectShown("Level 1 - Kill Zombies: 0/5", 2);
  shot.ExpectShown("Kill Zombies", 2);
  shot.ExpectShown("1000");
  // The shadow is laid out first, so the text is drawn over it.
  const auto counter = shot.Labels("Level 1 - Kill Zombies: 0/5");
  EXPECT_EQ(counter[0]["object"], "WaveCounter/Shadow");
  EXPECT_EQ(counter[1]["object"], "WaveCounter");
  // The clock, in the upper-right corner, a few seconds under level 1's 05:10.
  const nlohmann::json* clock = shot.Item("Countdown");
  ASSERT_NE(clock, nullptr);
  EXPECT_TRUE(clock->at("text").get<std::string>().starts_with("05:0"));
  EXPECT_TRUE(shot.Drawn(*clock));
  EXPECT_GT(RectOf(clock->at("box")).x, shot.width * 0.8f);
  EXPECT_GT(RectOf(clock->at("box")).y, shot.height * 0.85f);
}

TEST(WindowedLevel, ThePausePanelTicksThePresetInUse) {
  SKIP_OUTSIDE_THE_WINDOWED_RUN();
  Shot shot;
  ASSERT_NO_FATAL_FAILURE(Load("LevelPause", shot));
  shot.ExpectShown("PAUSED");
  shot.ExpectShown("MEDIUM");
  const nlohmann::json* tick = shot.Item("PauseMenu/Main/Medium/Check");
  ASSERT_NE(tick, nullptr);
  EXPECT_GT(shot.CountNear(RectOf(tick->at("rect")), ColorOf(tick->at("color")), 0.25f), 200);
  EXPECT_EQ(shot.Item("PauseMenu/Main/Low/Check"), nullptr);
  EXPECT_EQ(shot.Item("PauseMenu/Main/High/Check"), nullptr);
}

TEST(WindowedLevel, TheWaveBeginsWithWelcomeToHellAndEndsWithLevelComplete) {
  SKIP_OUTSIDE_THE_WINDOWED_RUN();
  Shot welcome, complete;
  ASSERT_NO_FATAL_FAILURE(Load("LevelWelcome", welcome));
  ASSERT_NO_FATAL_FAILURE(Load("LevelComplete", complete));
  welcome.ExpectShown("WELCOME TO HELL", 2);
  // Only the main banner comes back for the win; its shadow stays as the fade left it.
  complete.ExpectShown("LEVEL COMPLETE");
  const nlohmann::json* shadow = complete.Item("WarmupBanner/Shadow");
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->at("color")[3].get<float>(), 0);
  complete.ExpectShown("Level 1 - Kill Zombies: 5/5", 2);
}

TEST(WindowedLevel, AKillShowsItsPopupOverTheZombieAndTheGoldGoesUp) {
  SKIP_OUTSIDE_THE_WINDOWED_RUN();
  Shot before, after;
  ASSERT_NO_FATAL_FAILURE(Load("LevelBeforeKill", before));
  ASSERT_NO_FATAL_FAILURE(Load("LevelPopup", after));
  // The headshot popup's red letters above the zombie, in the middle of the view.
  const Rect above{440, 420, 400, 200};
  const Vec3 popupRed{1, 0.2f, 0.1f};
  EXPECT_LT(before.CountNear(above, popupRed, 0.2f), 50);
  EXPECT_GT(after.CountNear(above, popupRed, 0.2f), 300);
  after.ExpectShown("1045");
  after.ExpectShown("Level 1 - Kill Zombies: 2/5", 2);
}

TEST(WindowedLevel, TheResultsShowKillsGoldAndTimeWithTwoButtons) {
  SKIP_OUTSIDE_THE_WINDOWED_RUN();
  Shot shot;
  ASSERT_NO_FATAL_FAILURE(Load("LevelResults", shot));
  shot.ExpectShown("RESULTS");
  shot.ExpectShown("Kills");
  shot.ExpectShown("5");
  shot.ExpectShown("+ 75");
  for (const char* button : {"Win/Panel/Retry", "Win/Panel/BackMenu"}) {
    const nlohmann::json* item = shot.Item(button);
    ASSERT_NE(item, nullptr) << button;
    const Rect r = RectOf(item->at("rect"));
    const Rect around{r.x, r.max().y + 4, r.width, 6};
    EXPECT_GT(shot.Brightness({r.x + 4, r.y + 4, 20, r.height - 8}), shot.Brightness(around) + 0.05f) << button;
  }
  // The time played: a quarter of a minute or so.
  const nlohmann::json* time = shot.Item("Win/Panel/TimeText");
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(time->at("text").get<std::string>().starts_with("00:1"));
}

}  // namespace
}  // namespace hw
