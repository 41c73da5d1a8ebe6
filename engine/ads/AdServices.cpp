// The process-wide advertisement services and their stand-ins, and the result queue.
#include "engine/ads/AdResults.h"
#include "platform/Ads.h"
#include "platform/Log.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace hw {

namespace {

struct PendingResult {
  std::function<void(ShowResult)> callback;
  ShowResult result;
};

// Built on first call, so a result can be posted before this file's own globals are constructed.
std::vector<PendingResult>& Queue() {
  static std::vector<PendingResult> queue;
  return queue;
}

/// No video is ever ready; a Show that comes anyway reports Failed.
class NoRewardedAds final : public RewardedAdService {
 public:
  bool IsReady(std::string_view) const override { return false; }
  void Show(std::string_view, std::function<void(ShowResult)> callback) override {
    // Even this certain failure goes through the queue, so a caller never has its callback run
    // while it is still inside Show.
    PostAdResult(std::move(callback), ShowResult::Failed);
  }
};

/// Nothing is ever loaded; a shown interstitial is only written down.
class LoggedInterstitials final : public InterstitialAdService {
 public:
  void Cache(std::string_view) override {}
  bool IsLoaded(std::string_view) const override { return false; }
  void Show(std::string_view location) override { log::Info("interstitial \"{}\": no ad service, nothing shown", location); }
};

NoRewardedAds noRewardedAds;
LoggedInterstitials loggedInterstitials;
RewardedAdService* rewarded = nullptr;
InterstitialAdService* interstitials = nullptr;

}  // namespace

void PostAdResult(std::function<void(ShowResult)> callback, ShowResult result) {
  // An empty callback is dropped here. DeliverAdResults relies on that and calls each entry
  // untested.
  if (callback) Queue().push_back({std::move(callback), result});
}

void DeliverAdResults() {
  std::vector<PendingResult> due;
  // Taking the whole list first keeps the loop valid when a callback posts again: the new entry
  // goes into the emptied queue, not into the vector being walked.
  due.swap(Queue());
  for (PendingResult& pending : due) {
    try {
      pending.callback(pending.result);
    } catch (const std::exception& e) {
      log::Error("advertisement result callback failed: {}", e.what());
    } catch (...) {
      log::Error("advertisement result callback failed: unknown exception");
    }
  }
}

size_t PendingAdResults() { return Queue().size(); }

RewardedAdService& RewardedAds() { return rewarded ? *rewarded : noRewardedAds; }
InterstitialAdService& InterstitialAds() { return interstitials ? *interstitials : loggedInterstitials; }
void SetRewardedAds(RewardedAdService* service) { rewarded = service; }
void SetInterstitialAds(InterstitialAdService* service) { interstitials = service; }

}  // namespace hw
