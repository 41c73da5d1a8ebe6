// The rewarded-gold offer of Menu, against a fake ad network.
#include "engine/ads/AdResults.h"
#include "menus/FrontEndFixture.h"
#include "menus/Menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Both ad services; records every call and keeps the video's callback.
struct FakeAds final : RewardedAdService, InterstitialAdService {
  // False by default, so a press takes the interstitial path unless the test sets this first.
  bool ready = false;
  std::vector<std::string> calls;
  // Show only stores the callback. The test plays the network's part by calling it later with the
  // result it wants.
  std::function<void(ShowResult)> callback;

  // Asking for another placement counts as not ready, so a wrong name in Menu would show up as an
  // interstitial.
  bool IsReady(std::string_view placement) const override { return ready && placement == "rewardedVideo"; }
  void Show(std::string_view placement, std::function<void(ShowResult)> cb) override {
    calls.push_back("video " + std::string(placement));
    callback = std::move(cb);
  }
  void Cache(std::string_view location) override { calls.push_back("cache " + std::string(location)); }
  bool IsLoaded(std::string_view) const override { return true; }
  void Show(std::string_view location) override { calls.push_back("interstitial " + std::string(location)); }

  // The services are registered by plain pointer, so both are withdrawn before this object goes.
  // Offer destroys its members in reverse order, which means this runs while the front end still
  // exists.
  ~FakeAds() override {
    SetRewardedAds(nullptr);
    SetInterstitialAds(nullptr);
  }
};

/// A menu scene's Menu, with the fake installed over the scene's own house ads.
struct Offer {
  FrontEnd fe;
  FakeAds ads;  // after the scene's services: replaces them
  // The order matters: gold is set before the scene starts, the fake is registered after Open
  // because the scene brings its own ads, and the set-up writes are dropped last so a test sees
  // only its own.
  Offer(int gold) {
    fe.prefs.SetInt("Gold", gold);
    fe.Open("Menu");
    SetRewardedAds(&ads);
    SetInterstitialAds(&ads);
    fe.prefs.TakeWrites();
  }
};

TEST(RewardedGold, WithNoVideoReadyEveryPressShowsAnInterstitialAndPaysAtOnce) {
  Offer offer(0);
  offer.fe.Click("ShowRewardedAdGold");
  EXPECT_THAT(offer.ads.calls, ElementsAre("interstitial Home Screen"));
  EXPECT_THAT(offer.fe.prefs.TakeWrites(), ElementsAre("Gold=1000"));
  // The offer is not used up by the first press: 0 becomes 1000, then 2000.
  offer.fe.Click("ShowRewardedAdGold");
  EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), 2000);
}

TEST(RewardedGold, AReadyVideoIsShownAndPaysNothingUntilItsResult) {
  Offer offer(0);
  offer.ads.ready = true;
  offer.fe.Click("ShowRewardedAdGold");
  EXPECT_THAT(offer.ads.calls, ElementsAre("video rewardedVideo"));
  EXPECT_THAT(offer.fe.prefs.TakeWrites(), IsEmpty());
  ASSERT_TRUE(offer.ads.callback);
}

TEST(RewardedGold, EachResultLogsItsLinePaysOnlyWhenFinishedAndThenShowsAnInterstitial) {
  struct Case {
    int result;
    LogLevel level;
    const char* line;  // "" : no line
    int gold;
    bool interstitial;
  };
  // The rows with 7 and -1 are outside the known results and must do nothing at all. Their log
  // level is not compared, since no line is expected.
  const Case cases[] = {
      {2, LogLevel::Info, "The ad was successfully shown.", 1000, true},
      {1, LogLevel::Info, "The ad was skipped before reaching the end.", 0, false},
      {0, LogLevel::Error, "The ad failed to be shown.", 0, false},
      {7, LogLevel::Info, "", 0, false},
      {-1, LogLevel::Error, "", 0, false},
  };
  for (const Case& c : cases) {
    Offer offer(0);
    offer.ads.ready = true;
    offer.fe.Click("ShowRewardedAdGold");
    // Drops the "video" entry, so what remains was caused by the result alone.
    offer.ads.calls.clear();
    LogCatcher log;
    offer.ads.callback(static_cast<ShowResult>(c.result));
    if (*c.line) {
      EXPECT_THAT(log.lines, ElementsAre(std::pair{c.level, std::string(c.line)})) << c.result;
    } else {
      EXPECT_THAT(log.lines, IsEmpty()) << c.result;
    }
    EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), c.gold) << c.result;
    if (c.interstitial) {
      EXPECT_THAT(offer.ads.calls, ElementsAre("interstitial Home Screen")) << c.result;
    } else {
      EXPECT_THAT(offer.ads.calls, IsEmpty()) << c.result;
    }
  }
}

TEST(RewardedGold, AResultAfterTheSceneIsGoneStillPays) {
  Offer offer(250);
  offer.fe.prefs.SetInt("FirstRun", 1);  // no first-run grant when leaving through Jungle
  offer.ads.ready = true;
  offer.fe.Click("ShowRewardedAdGold");
  offer.fe.Click("Jungle");
  offer.fe.Frames(2);
  ASSERT_EQ(offer.fe.world.ActiveScene(), "Levels");
  // The menu scene has been replaced by now, so the payment cannot depend on its Menu still
  // existing: 250 + 1000 = 1250.
  offer.ads.callback(ShowResult::Finished);
  EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), 1250);
}

TEST(RewardedGold, GoldNearTheLimitStopsAtTheLimit) {
  // Adding 1000 to INT_MAX - 10 would overflow an int, so the sum has to be capped. The second
  // payment starts from the cap itself.
  Offer offer(INT_MAX - 10);
  offer.fe.Click("ShowRewardedAdGold");
  EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), INT_MAX);
  Menu::HandleShowResultGold(offer.fe.prefs, ShowResult::Finished);
  EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), INT_MAX);
}

TEST(RewardedGold, TheResultByNumberIsTheSameHandler) {
  Offer offer(0);
  Menu& menu = offer.fe.Find<Menu>();
  // Of the three results only 2 pays, which leaves 1000 gold and a single interstitial after all
  // three calls.
  menu.HandleShowResultGold(2);
  menu.HandleShowResultGold(1);
  menu.HandleShowResultGold(0);
  EXPECT_EQ(offer.fe.prefs.GetInt("Gold"), 1000);
  EXPECT_THAT(offer.ads.calls, ElementsAre("interstitial Home Screen"));
}

}  // namespace
}  // namespace hw::test
