// The wave keeper: the level start's keys, the objective and the counter, the warm-up with
// its banner and held spawners, the fade, and the level-complete sequence with its unlock
// rule, end sound, slow motion and results screen.
#include "level/LevelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hw::test {
namespace {

using ::testing::ElementsAre;

// The tests drive the wave by running frames, killing spawned zombies or setting the kill tally,
// then read the keeper, the banner and the stored keys. Spawners stay held for a 30-second
// warm-up, after which they are released and the welcome banner fades. Reaching the objective
// starts the completion sequence: its keys are written first, the banner changes about 0.1 seconds
// later, and the results screen opens at about 1.6. These waits follow game time, so a pause holds
// them. This helper returns true when there are no spawners.
bool AllHeld(const Level& level) {
  for (const NPCSpawner* s : level.spawners) {
    if (!s->pauseSpawning) return false;
  }
  return true;
}

TEST(Wave, TheLevelStartClearsThePerLevelKeysInOrderBeforeTheCountdownReadsThem) {
  Level level(AtLevel(3, {{"Kid", 1}, {"Page", 1}, {"Slender", 1}, {"EndLevel", 1}, {"GoldLevel", 70}}));
  level.Frames(1);
  // The list is exact, so an additional write or a changed order fails.
  EXPECT_THAT(level.prefs.TakeWrites(), ElementsAre("Kid=0", "Page=0", "Slender=0", "EndLevel=0", "GoldLevel=0"));
  // "EndLevel" was 1 before the scene started, yet the countdown runs from its first frame.
  EXPECT_NEAR(level.countdown->DinoCount, 330 - Level::kFrame, 1e-3);
}

TEST(Wave, TheObjectiveIsFiveKillsPerLevelNumber) {
  struct Case {
    int level, objective;
  } cases[] = {{1, 5}, {4, 20}, {10, 50}, {11, 55}, {20, 100}, {30, 150}, {0, 0}, {1 << 30, 2147483647}};
  // The product saturates: 5 × 2^30 is 5368709120, beyond a 32-bit int, and is held at 2147483647.
  // Level 0 gives an objective of 0.
  for (const Case& c : cases) {
    EXPECT_EQ(WaveManager::Objective(c.level), c.objective) << c.level;
  }
  Level level(AtLevel(11));
  level.Frames(1);
  EXPECT_EQ(level.keeper->killzombies, 55);
}

TEST(Wave, TheCounterAndItsShadowFollowTheKillsOfSpawnedZombiesPastTheObjective) {
  Level level(AtLevel(4));
  level.Frames(1);
  ASSERT_EQ(level.keeper->WaveText2.size(), 2u);
  for (int i : {0, 1}) EXPECT_EQ(level.Text(level.CounterText(i)), "Level 4 - Kill Zombies: 0/20");
  // k % 2 alternates between the two spawners, so the tally has to combine both. Seven kills here
  // and fourteen below make 21, which is shown without being limited to the objective of 20.
  for (int k = 0; k < 7; ++k) level.KillSpawned(k % 2);
  level.Frames(1);
  for (int i : {0, 1}) EXPECT_EQ(level.Text(level.CounterText(i)), "Level 4 - Kill Zombies: 7/20");
  for (int k = 7; k < 21; ++k) level.KillSpawned(k % 2);
  level.Frames(1);
  EXPECT_EQ(level.Text(level.CounterText(0)), "Level 4 - Kill Zombies: 21/20");
  // 0.8 × 720 = 576 pixels.
  EXPECT_EQ(level.keeper->killedNpcs, 21);
  // The counter stands at 0.8 of the screen height whatever its vertical position says;
  // the shadow is drawn under the text.
  EXPECT_EQ(level.CounterText(0)->pixelOffset.y, 0.8f * 720);
  EXPECT_LT(level.CounterText(1)->sortingOrder, level.CounterText(0)->sortingOrder);
}

TEST(Wave, TheTwentiethKillAtLevelFourStartsTheLevelCompleteSequenceOnce) {
  Level level(AtLevel(4, {{"LevelUnlock", 4}}));
  level.Frames(1);
  // Nineteen kills are one short of 4 × 5, so two more frames must not end the level.
  for (int k = 0; k < 19; ++k) level.KillSpawned(k % 2);
  level.Frames(2);
  EXPECT_EQ(level.prefs.GetInt("EndLevel"), 0);
  level.KillSpawned(1);
  level.Frames(1);
  EXPECT_EQ(level.prefs.GetInt("EndLevel"), 1);
  EXPECT_EQ(level.prefs.GetInt("LevelUnlock"), 5);
  // Both spawners go on meeting the objective every frame, and a script asks again.
  level.Frames(10);
  level.keeper->StartSequence(level.keeper->FinalWave());
  level.Seconds(8);
  EXPECT_EQ(level.prefs.GetInt("LevelUnlock"), 5);
  EXPECT_TRUE(level.win->activeSelf());
}

// The unlock rises by one when the level played equals the stored number: 7 with 7 gives 8, while
// 7 with 8 changes nothing. Level 30 still writes 31, so readers of the key can meet a number
// above 30.
TEST(Wave, WinningOpensTheNextLevelOnlyFromTheHighestOpenOne) {
  struct Case {
    int level, unlockedBefore, unlockedAfter;
  } cases[] = {{10, 10, 11}, {3, 8, 8}, {7, 7, 8}, {7, 8, 8}, {30, 30, 31}};
  for (const Case& c : cases) {
    Level level(AtLevel(c.level, {{"LevelUnlock", c.unlockedBefore}}));
    level.Frames(1);
    // Setting the tally to the objective stands in for real kills; the win is noticed in the next
    // frame.
    level.keeper->killedNpcs = level.keeper->killzombies;
    level.Frames(1);
    EXPECT_EQ(level.prefs.GetInt("LevelUnlock"), c.unlockedAfter) << "level " << c.level;
    EXPECT_EQ(level.prefs.GetInt("EndLevel"), 1);
  }
}

TEST(Wave, TheWarmUpHoldsTheSpawnersUnderKillZombiesThenReleasesThemWithTheStartSound) {
  Level level(AtLevel(1));
  level.Frames(1);
  EXPECT_EQ(level.Text(level.BannerText(0)), "Kill Zombies");
  EXPECT_EQ(level.Text(level.BannerText(1)), "Kill Zombies");
  for (const NPCSpawner* s : level.spawners) {
    EXPECT_EQ(s->NpcsToSpawn, 30);
    EXPECT_EQ(s->spawnDelay, 5);
    EXPECT_EQ(s->WaveManager, level.keeper);
  }
  // Two spawners with 30 each make the keeper's 60.
  EXPECT_EQ(level.keeper->NpcsToSpawn, 60);
  EXPECT_EQ(level.keeper->waveNumber, 1);
  EXPECT_EQ(level.KeeperLoudness(1), 0);
  ASSERT_TRUE(level.Until([&] { return !AllHeld(level); }, 31));
  // The release may fall a frame or so beside the 30-second mark, hence the tolerance of two
  // frames.
  EXPECT_NEAR(level.world.time.timeSinceLevelLoad, 30, 2 * Level::kFrame);
  EXPECT_LE(level.keeper->countDown, 0);
  // The banner and the start sound are checked one frame after the release.
  level.Frames(1);
  EXPECT_EQ(level.Text(level.BannerText(0)), "WELCOME TO HELL");
  EXPECT_GT(level.KeeperLoudness(1), 0);
}

// The fade starts at 30 + 2.75 = 32.75 seconds and ends at 33.75. The checks fall at 32.7 (not
// begun), 32.8 (running), 33.3 (a little over half) and 33.9 (finished).
TEST(Wave, WelcomeStandsForTwoAndAThreeQuarterSecondsThenFadesAndSlidesDownInOne) {
  Level level(AtLevel(1));
  level.Seconds(30 + 2.7);
  ScreenText& banner = *level.BannerText(0);
  const float top = banner.pixelOffset.y;
  EXPECT_EQ(banner.color.w, 1);
  EXPECT_FALSE(level.keeper->IsSequenceRunning("FadeWarmupText"));
  level.Seconds(0.1);
  EXPECT_TRUE(level.keeper->IsSequenceRunning("FadeWarmupText"));
  level.Seconds(0.5);
  EXPECT_NEAR(banner.color.w, 0.5f, 0.1f);
  EXPECT_LT(banner.pixelOffset.y, top);
  level.Seconds(0.6);
  EXPECT_FALSE(level.keeper->IsSequenceRunning("FadeWarmupText"));
  EXPECT_EQ(banner.color.w, 0);
  EXPECT_EQ(level.BannerText(1)->color.w, 0);
  // The slide covers 0.05 of the 720-pixel height, which is 36 pixels downwards.
  EXPECT_NEAR(banner.pixelOffset.y, top - 0.05f * 720, 2);
}

// The release depends on the start sound being set. Forty seconds is well past the warm-up, so
// held spawners here are not merely waiting.
TEST(Wave, WithoutAStartSoundTheSpawnersAreNeverReleased) {
  Level level(AtLevel(1), [](Level& l) { l.keeper->waveStartFx = {}; });
  level.Seconds(40);
  EXPECT_TRUE(AllHeld(level));
}

TEST(Wave, TheWinShowsLevelCompleteFromATenthOfASecondOnAndTheResultsAfterOnePointSix) {
  Level level(AtLevel(2));
  // The welcome fade is over at 33.75 seconds, so at 40 the banner is fully transparent and its
  // return can be seen.
  level.Seconds(40);
  level.KeeperLoudness(1);  // the start sound, heard and done
  ScreenText& banner = *level.BannerText(0);
  ASSERT_EQ(banner.color.w, 0);
  const double start = level.world.time.time;
  level.keeper->killedNpcs = 10;
  level.Frames(1);
  // Banner and shadow are both told of the win, though only the banner becomes visible again.
  EXPECT_TRUE(level.keeper->WarmupText->waveComplete);
  EXPECT_TRUE(level.keeper->WarmupText2[1]->waveComplete);
  EXPECT_TRUE(level.player->bulletTimeActive);
  ASSERT_TRUE(level.Until([&] { return banner.text == "LEVEL COMPLETE"; }, 1));
  EXPECT_NEAR(level.world.time.time - start, 0.1, 0.03);
  // Back at its base position in its full colour; the shadow stays as the fade left it.
  EXPECT_EQ(banner.color, level.keeper->WarmupText->textColor);
  EXPECT_EQ(banner.pixelOffset.y, level.keeper->WarmupText->verticalOffset * 720);
  EXPECT_EQ(level.BannerText(1)->color.w, 0);
  ASSERT_TRUE(level.Until([&] { return level.win->activeSelf(); }, 10));
  EXPECT_NEAR(level.world.time.time - start, 1.6, 0.03);
}

TEST(Wave, TheEndSoundAndTheSlowMotionComeOnceThoughEverySpawnerKeepsAsking) {
  Level level(AtLevel(1));
  level.Seconds(31);
  // This is the yardstick for one sound; an end sound played twice at once would measure louder
  // than it.
  const float oneSound = level.KeeperLoudness(1);  // the start sound alone
  ASSERT_GT(oneSound, 0);
  level.keeper->killedNpcs = 5;
  level.Frames(1);
  level.keeper->StartSequence(level.keeper->FinalWave());
  level.Frames(1);
  EXPECT_FLOAT_EQ(level.KeeperLoudness(1), oneSound);
  EXPECT_TRUE(level.keeper->fxPlayed2);
  // The one slow motion ends; nothing starts another.
  ASSERT_TRUE(level.Until([&] { return !level.player->bulletTimeActive; }, 10));
  level.Seconds(3);
  EXPECT_FALSE(level.player->bulletTimeActive);
  EXPECT_EQ(level.KeeperLoudness(1), 0);
}

TEST(Wave, PausingStandsTheWarmUpTheFadeAndTheCompletionWaitsStill) {
  Level level(AtLevel(1));
  level.Seconds(10);
  level.PressPause();
  // The warm-up's remaining time is kept, and after 30 paused seconds it must be exactly the same.
  const float left = level.keeper->countDown;
  level.Seconds(30);
  EXPECT_EQ(level.keeper->countDown, left);
  EXPECT_TRUE(AllHeld(level));
  level.Frames(1);
  level.PressPause();
  // 10 + 23.25 = 33.25 played seconds, half a second into the fade that began at 32.75.
  level.Seconds(23.25);  // the warm-up's last 20 s, the welcome, and half the fade
  EXPECT_FALSE(AllHeld(level));

  level.PressPause();
  const float alpha = level.BannerText(0)->color.w;
  const float slid = level.BannerText(0)->pixelOffset.y;
  // These bounds make sure the pause really caught the fade midway; a finished or unstarted fade
  // would stand still anyway.
  ASSERT_GT(alpha, 0.2f);
  ASSERT_LT(alpha, 0.8f);
  level.Seconds(5);
  EXPECT_EQ(level.BannerText(0)->color.w, alpha);
  EXPECT_EQ(level.BannerText(0)->pixelOffset.y, slid);
  level.keeper->killedNpcs = 5;
  level.Seconds(5);
  EXPECT_EQ(level.prefs.GetInt("EndLevel"), 1);  // asked for while paused: the first steps run at once
  EXPECT_FALSE(level.win->activeSelf());
  level.Frames(1);
  level.PressPause();
  EXPECT_TRUE(level.Until([&] { return level.win->activeSelf(); }, 10));
}

}  // namespace
}  // namespace hw::test
