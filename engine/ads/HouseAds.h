#pragma once
// The game's own ("house") advertisements behind RewardedAdService and
// InterstitialAdService, as a component on a scene object that survives scene changes.
//
// A rewarded video is a full-screen panel ("AdPanel") with a countdown ("AdCountdown")
// of `countdownSeconds` real seconds and a skip button ("SkipAd"): reaching the end
// reports Finished, skipping reports Skipped. An interstitial is the same panel with
// only a close button ("CloseAd"); it has no outcome. The panel objects are made as
// children of this object when it is created; headless, scripts press their buttons.
//
// Settings:
// - `videoReady` false: no video is ever ready (the offer then pays through an
//   interstitial at once).
// - `scripted` true: a test double. No panel opens; each shown video reports
//   `scriptedResult` (0 Failed, 1 Skipped, 2 Finished, or any other number as it is) at
//   the start of the next frame. Readiness still follows `videoReady`.
//
// The first HouseAds to be created becomes the process's ad services and is kept across
// scene changes; copies that later scenes bring destroy themselves. Results are
// delivered at the start of a later frame, never from inside Show.
#include "engine/ads/AdResults.h"
#include "platform/Ads.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

#include <functional>
#include <set>
#include <string>

namespace hw {

class HouseAds final : public Component, public RewardedAdService, public InterstitialAdService {
 public:
  // ---- settings ----
  bool videoReady = true;
  /// Length of a rewarded video. [Units: real seconds] [Limit: > 0]
  float countdownSeconds = 5;
  bool scripted = false;
  int scriptedResult = static_cast<int>(ShowResult::Finished);

  // ---- read-outs ----
  int videosShown = 0;
  int interstitialsShown = 0;
  int interstitialsCached = 0;
  /// A video's panel is up.
  bool showingVideo = false;
  /// An interstitial's panel is up.
  bool showingInterstitial = false;
  /// Seconds left of the video shown. [Units: real seconds]
  float remaining = 0;

  /// The services in use now, or null.
  static HouseAds* current;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// The skip button: ends the video shown with Skipped.
  void Skip();
  /// The close button: closes the interstitial shown.
  void Close();

  // RewardedAdService
  bool IsReady(std::string_view placement) const override;
  void Show(std::string_view placement, std::function<void(ShowResult)> callback) override;
  // InterstitialAdService
  void Cache(std::string_view location) override;
  bool IsLoaded(std::string_view location) const override;
  void Show(std::string_view location) override;

  static void Describe(ComponentType<HouseAds>& type);

 private:
  void BuildPanel();
  void EndVideo(ShowResult result);
  void ShowPanel(bool video);
  void HidePanel();

  std::function<void(ShowResult)> videoCallback_;
  std::set<std::string, std::less<>> loaded_;
  AdResultPump pump_;
  bool pumpAdded_ = false;
  GameObject* panel_ = nullptr;
  Text* countdownText_ = nullptr;
  GameObject* skip_ = nullptr;
  GameObject* close_ = nullptr;
};

}  // namespace hw
