// The level start's countdown: the time limit by level, the "mm:ss" text, the lose object
// when time runs out, the freeze after a win and the stop while paused.
#include "level/LevelFixture.h"
#include "level/MinutesSeconds.h"

#include <gtest/gtest.h>

#include <limits>

namespace hw::test {
namespace {

TEST(MinutesSeconds, MinutesAndSecondsAreTruncatedAndWrittenWithTwoDigitsAtLeast) {
  struct Case {
    double seconds;
    const char* shown;
  } cases[] = {
      {309.9833, "05:09"},  // level 1 after one frame of 1/60 s
      {599.9833, "09:59"},  // level 30 after one frame
      {125.7, "02:05"},     // a win after 125.7 s of play
      {59.999, "00:59"},    // never rounded up to the next second
      {60, "01:00"},
      {0.4, "00:00"},
      {6000, "100:00"},     // minutes past 99 are written as they are
      {0, "00:00"},
      {-3, "00:00"},        // never a negative time
      {std::numeric_limits<double>::quiet_NaN(), "00:00"},
      {std::numeric_limits<double>::infinity(), "9999999:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(MinutesSeconds(c.seconds), c.shown) << c.seconds;
}

TEST(Countdown, TheFirstFrameShowsTheTimeLimitOfTheLevelLessOneFrame) {
  struct Case {
    int level;
    float limit;
    const char* firstFrame;
  } cases[] = {{1, 310, "05:09"}, {4, 340, "05:39"}, {10, 400, "06:39"}, {30, 600, "09:59"}};
  for (const Case& c : cases) {
    Level level(AtLevel(c.level));
    level.Frames(1);
    EXPECT_EQ(level.Countdown(), c.firstFrame) << "level " << c.level;
    EXPECT_NEAR(level.countdown->DinoCount, c.limit - Level::kFrame, 1e-3) << "level " << c.level;
    EXPECT_NEAR(level.countdown->Timepositive, Level::kFrame, 1e-6);
  }
}

TEST(Countdown, TheTextIsPlacedAndSizedFromTheScreenEveryFrame) {
  Level level;
  level.countdown->horizontalOffset = 0.95f;
  level.countdown->verticalOffset = 0.075f;
  level.countdown->fontScale = 0.032f;
  level.countdown->textColor = Color(1, 0, 0, 1);
  level.Frames(1);
  // The base position is copied when the scene starts; the fixture's was the default.
  level.countdown->ResetPosition();
  level.Frames(1);
  const ScreenText& text = *level.countdown->guiTextComponent;
  EXPECT_EQ(text.pixelOffset, Vec2(0.95f * 1280, 0.075f * 720));
  EXPECT_EQ(text.fontSize, 23);  // 0.032 × 720 = 23.04
  EXPECT_EQ(text.color, Color(1, 0, 0, 1));
  Screen::SetSize(1920, 1080);
  level.Frames(1);
  EXPECT_EQ(text.pixelOffset, Vec2(0.95f * 1920, 0.075f * 1080));
  EXPECT_EQ(text.fontSize, 35);  // 34.56
}

TEST(Countdown, WhenTimeRunsOutTheTextReadsZeroAndTheLoseObjectShowsFromThatFrameOn) {
  Level level;
  level.Frames(1);
  level.countdown->DinoCount = 2.5f * static_cast<float>(Level::kFrame);
  level.Frames(2);
  EXPECT_FALSE(level.lose->activeSelf());
  EXPECT_EQ(level.Countdown(), "00:00");
  level.Frames(1);
  EXPECT_TRUE(level.lose->activeSelf());
  EXPECT_EQ(level.countdown->DinoCount, 0);
  const float elapsed = level.countdown->Timepositive;
  level.Seconds(2);
  // Never below zero; the elapsed time goes on counting.
  EXPECT_EQ(level.countdown->DinoCount, 0);
  EXPECT_EQ(level.Countdown(), "00:00");
  EXPECT_TRUE(level.lose->activeSelf());
  EXPECT_NEAR(level.countdown->Timepositive, elapsed + 2, 1e-3);
}

TEST(Countdown, AfterAWinBothTimesAndTheTextStayAsTheyWere) {
  Level level;
  level.Seconds(10);
  level.prefs.SetInt("EndLevel", 1);
  level.Frames(1);
  const float left = level.countdown->DinoCount;
  const float played = level.countdown->Timepositive;
  const std::string shown = level.Countdown();
  level.Seconds(5);
  EXPECT_EQ(level.countdown->DinoCount, left);
  EXPECT_EQ(level.countdown->Timepositive, played);
  EXPECT_NEAR(played, 10, 1e-3);
  EXPECT_EQ(level.Countdown(), shown);
  EXPECT_EQ(shown, "05:00");
  // Any value but 0 freezes it.
  level.prefs.SetInt("EndLevel", 2);
  level.Seconds(1);
  EXPECT_EQ(level.countdown->DinoCount, left);
}

TEST(Countdown, WhileThePauseHoldsTimeNeitherTimeMoves) {
  Level level;
  level.Seconds(1);
  level.PressPause();
  ASSERT_EQ(level.world.time.timeScale, 0);
  ASSERT_TRUE(level.pauseMenu->activeSelf());
  const float left = level.countdown->DinoCount;
  const float played = level.countdown->Timepositive;
  level.Seconds(3);
  EXPECT_EQ(level.countdown->DinoCount, left);
  EXPECT_EQ(level.countdown->Timepositive, played);
  level.Frames(1);
  level.PressPause();
  level.Seconds(1);
  EXPECT_NEAR(level.countdown->Timepositive, played + 1, 0.02);
}

}  // namespace
}  // namespace hw::test
