// Menu's rewarded-gold offer: a video for 1000 gold, or, with no video ready, an
// interstitial and the gold at once.
#include "menus/Menu.h"

#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "progress/GoldArithmetic.h"

namespace hw {

namespace {
constexpr const char* kPlacement = "rewardedVideo";
constexpr const char* kInterstitialLocation = "Home Screen";
}  // namespace

void Menu::ShowRewardedAdGold() {
  if (RewardedAds().IsReady(kPlacement)) {
    // The result may come after this scene is gone: the callback keeps only the store,
    // which outlives every scene.
    PrefStore* prefs = &Prefs();
    RewardedAds().Show(kPlacement, [prefs](ShowResult result) { HandleShowResultGold(*prefs, result); });
    return;
  }
  InterstitialAds().Show(kInterstitialLocation);
  // Paid whether or not an interstitial could actually be shown.
  AddToKey(Prefs(), "Gold", kRewardGold);
}

void Menu::HandleShowResultGold(PrefStore& prefs, ShowResult result) {
  switch (result) {
    case ShowResult::Finished:
      log::Info("The ad was successfully shown.");
      AddToKey(prefs, "Gold", kRewardGold);
      InterstitialAds().Show(kInterstitialLocation);
      break;
    case ShowResult::Skipped:
      log::Info("The ad was skipped before reaching the end.");
      break;
    case ShowResult::Failed:
      log::Error("The ad failed to be shown.");
      break;
    default:
      break;  // a value the service should never send: nothing
  }
}

void Menu::HandleShowResultGold(int result) { HandleShowResultGold(Prefs(), static_cast<ShowResult>(result)); }

}  // namespace hw
