// The house-ad service: the video panel's countdown and skip, interstitials, the
// no-video setting, the scripted test double, and when results are delivered.
#include "engine/ads/AdResults.h"
#include "engine/ads/HouseAds.h"

#include "platform/UI.h"
#include "platform/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the house-ad service in a world whose frames are stepped by hand, so a test can tell in
// which frame a result arrives. The fixture puts one HouseAds component in the world; tests then
// reach it through RewardedAds() and InterstitialAds() and look at the panel's objects by path.
// The callback given to Show collects results in a vector, which is compared after a chosen number
// of frames. Other settings are put on the component after construction and before a video is
// asked for.
struct Ads {
  // Members are destroyed in reverse order, so this has to stay declared before the world.
  std::vector<ShowResult> results;  // outlives the world: its last results arrive as it goes
  World world{World::Services{}};
  HouseAds* ads = nullptr;

  Ads() {
    ads = &world.CreateObject("HouseAds").AddComponent<HouseAds>();
    // One second is 60 of the frames stepped below, which lets a test name the exact frame in
    // which the countdown ends.
    ads->countdownSeconds = 1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
  void ShowVideo() {
    // The callback holds a pointer to this fixture, so an Ads must stay where it is while a result
    // is pending.
    RewardedAds().Show("rewardedVideo", [this](ShowResult r) { results.push_back(r); });
  }
  // Passing true makes Find return inactive objects too; the panel is asked for after it has
  // closed.
  GameObject& Panel() { return *world.Find("HouseAds/AdPanel", true); }
  bool Active(const char* path) { return world.Find(path, true)->activeInHierarchy(); }
};

TEST(HouseAds, AFinishedVideoReportsFinishedInALaterFrame) {
  Ads a;
  ASSERT_EQ(&RewardedAds(), static_cast<RewardedAdService*>(a.ads));
  EXPECT_TRUE(RewardedAds().IsReady("rewardedVideo"));
  a.ShowVideo();
  EXPECT_THAT(a.results, IsEmpty());  // never from inside Show
  EXPECT_TRUE(a.Active("HouseAds/AdPanel/SkipAd"));
  EXPECT_FALSE(a.Active("HouseAds/AdPanel/CloseAd"));
  EXPECT_EQ(a.world.Find("HouseAds/AdPanel/AdCountdown")->GetComponent<Text>()->text, "1");
  a.Frames(59);
  EXPECT_THAT(a.results, IsEmpty());
  EXPECT_TRUE(a.ads->showingVideo);
  a.Frames(1);  // the countdown ends in this frame ...
  EXPECT_THAT(a.results, IsEmpty());
  EXPECT_FALSE(a.Panel().activeSelf());
  a.Frames(1);  // ... and the result arrives at the start of the next
  EXPECT_THAT(a.results, ElementsAre(ShowResult::Finished));
  a.Frames(5);
  EXPECT_EQ(a.results.size(), 1u);
}

TEST(HouseAds, SkippingReportsSkipped) {
  Ads a;
  a.ShowVideo();
  a.Frames(10);
  ASSERT_TRUE(a.world.Find("SkipAd")->GetComponent<Button>()->Press());
  EXPECT_FALSE(a.ads->showingVideo);
  a.Frames(1);
  EXPECT_THAT(a.results, ElementsAre(ShowResult::Skipped));
  // Two seconds are well past the one-second countdown: a skipped video must not report Finished
  // as well.
  a.Frames(120);
  EXPECT_EQ(a.results.size(), 1u);
}

TEST(HouseAds, ASecondVideoWhileOneIsUpFails) {
  Ads a;
  a.ShowVideo();
  a.ShowVideo();
  // One frame is far too short for the first video to end, so the single result belongs to the
  // second.
  a.Frames(1);
  EXPECT_THAT(a.results, ElementsAre(ShowResult::Failed));
  EXPECT_EQ(a.ads->videosShown, 1);
}

TEST(HouseAds, InterstitialsShowOnceCachedAndClose) {
  Ads a;
  EXPECT_FALSE(InterstitialAds().IsLoaded("Home Screen"));
  InterstitialAds().Show("Home Screen");  // none loaded: nothing shown, loading starts
  EXPECT_FALSE(a.Panel().activeSelf());
  EXPECT_EQ(a.ads->interstitialsShown, 0);
  // No frame has run since the refused Show, so the loading it started is already complete.
  EXPECT_TRUE(InterstitialAds().IsLoaded("Home Screen"));
  InterstitialAds().Show("Home Screen");
  EXPECT_TRUE(a.Active("HouseAds/AdPanel/CloseAd"));
  EXPECT_FALSE(a.Active("HouseAds/AdPanel/SkipAd"));
  EXPECT_EQ(a.ads->interstitialsShown, 1);
  ASSERT_TRUE(a.world.Find("CloseAd")->GetComponent<Button>()->Press());
  EXPECT_FALSE(a.Panel().activeSelf());
}

TEST(HouseAds, TheNoVideoSettingMakesNoVideoReady) {
  Ads a;
  a.ads->videoReady = false;
  EXPECT_FALSE(RewardedAds().IsReady("rewardedVideo"));
  a.ShowVideo();
  a.Frames(1);
  EXPECT_THAT(a.results, ElementsAre(ShowResult::Failed));
}

TEST(HouseAds, TheScriptedDoubleReportsTheSetResultNextFrame) {
  // The number passes through a plain cast, so 9 has to arrive as 9 and not be mapped to another
  // result.
  for (int result : {0, 1, 2, 9}) {
    Ads a;
    a.ads->scripted = true;
    a.ads->scriptedResult = result;
    a.ShowVideo();
    EXPECT_FALSE(a.Panel().activeSelf());
    EXPECT_THAT(a.results, IsEmpty());
    a.Frames(1);
    EXPECT_THAT(a.results, ElementsAre(static_cast<ShowResult>(result)));
    EXPECT_EQ(a.ads->videosShown, 1);
  }
}

TEST(HouseAds, ACopyInALaterSceneGoesAndTheFirstStays) {
  Ads a;
  HouseAds& copy = a.world.CreateObject("HouseAds2").AddComponent<HouseAds>();
  EXPECT_EQ(HouseAds::current, a.ads);
  a.Frames(1);
  EXPECT_EQ(a.world.Find("HouseAds2", true), nullptr);
  EXPECT_EQ(&RewardedAds(), static_cast<RewardedAdService*>(a.ads));
  (void)copy;
}

TEST(HouseAds, GoingAwayMidVideoReportsFailedOnceAndRestoresTheStandIns) {
  std::vector<ShowResult> results;
  {
    // The inner scope destroys the world while the video is still up; the results live outside it
    // so they can be read afterwards.
    Ads a;
    RewardedAds().Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
  }
  EXPECT_THAT(results, ElementsAre(ShowResult::Failed));
  EXPECT_EQ(HouseAds::current, nullptr);
  EXPECT_FALSE(RewardedAds().IsReady("rewardedVideo"));
  // The stand-in reports Failed for a video asked for anyway, at the next delivery.
  RewardedAds().Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
  EXPECT_EQ(results.size(), 1u);
  // With no world left there is no frame to deliver results, so the test does it itself.
  DeliverAdResults();
  EXPECT_THAT(results, ElementsAre(ShowResult::Failed, ShowResult::Failed));
  EXPECT_EQ(PendingAdResults(), 0u);
}

}  // namespace
}  // namespace hw::test
