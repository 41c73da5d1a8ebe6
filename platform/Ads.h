#pragma once
// Advertisement services: rewarded videos ("watch this and get gold") and interstitials
// (full-screen ads between screens).
//
// Both are process-wide: the services outlive scenes, and a video's result may arrive
// after the scene that asked for it is gone. Game code reaches them through
// RewardedAds() and InterstitialAds(). Until a service is set, stand-ins answer: no
// video is ever ready (a video asked for anyway reports Failed), and an interstitial
// "shown" only writes a log line.
//
// The game's own service is the house-ad component HouseAds (engine/ads/HouseAds.h),
// placed in the front-end scenes: the first one created installs itself here and
// stays across scene changes. It also carries the no-video setting and a scripted test
// double. Tests may set fakes of their own with SetRewardedAds / SetInterstitialAds.
// Results are delivered at the start of a frame by engine/ads/AdResults.h's pump.
#include <functional>
#include <string_view>

namespace hw {

/// The outcome of a shown rewarded video. The numbers are fixed.
enum class ShowResult {
  /// The video could not be shown (no network, no fill, an error).
  Failed = 0,
  /// The player closed it before its end.
  Skipped = 1,
  /// Watched to the end: the reward is earned.
  Finished = 2,
};

class RewardedAdService {
 public:
  virtual ~RewardedAdService() = default;
  /// Whether a video can be shown now for `placement` ("rewardedVideo"). Cheap.
  virtual bool IsReady(std::string_view placement) const = 0;
  /// Shows a video for `placement`. `callback` is called exactly once with the outcome
  /// (Failed when none is ready), always on the game thread at the start of a
  /// later frame, never from inside Show. It may come after the scene that asked has
  /// gone, so it must not hold pointers to scene objects or components. Exceptions it
  /// throws are caught and logged.
  virtual void Show(std::string_view placement, std::function<void(ShowResult)> callback) = 0;
};

class InterstitialAdService {
 public:
  virtual ~InterstitialAdService() = default;
  /// Starts loading an ad for `location` ("Home Screen") so a later Show can be quick.
  /// Returns at once.
  virtual void Cache(std::string_view location) = 0;
  /// Whether an ad for `location` is loaded.
  virtual bool IsLoaded(std::string_view location) const = 0;
  /// Shows an ad for `location` if one can be had, and returns at once; there is no
  /// outcome to wait for. With none loaded it shows nothing (and starts loading one).
  virtual void Show(std::string_view location) = 0;
};

/// The current services (the stand-ins until set).
RewardedAdService& RewardedAds();
InterstitialAdService& InterstitialAds();
/// Engine and tests: replaces a service (null: back to the stand-in). Not owning: the
/// caller keeps it alive while it is set.
void SetRewardedAds(RewardedAdService* service);
void SetInterstitialAds(InterstitialAdService* service);

}  // namespace hw
