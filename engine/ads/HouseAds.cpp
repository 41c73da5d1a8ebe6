#include "engine/ads/HouseAds.h"

#include "platform/Log.h"
#include "platform/World.h"

#include <cmath>
#include <utility>

namespace hw {

HouseAds* HouseAds::current = nullptr;

namespace {
GameObject& MakeButton(World& world, GameObject& parent, const char* name, const char* label, GameObject& target,
                       const char* op) {
  GameObject& o = world.CreateObject(name, &parent);
  o.AddComponent<Button>().onClick = Handler{&target, "HouseAds", op, {}};
  o.AddComponent<Text>().text = label;
  return o;
}
}  // namespace

void HouseAds::Awake() {
  if (current && current != this) {
    // The services of an earlier scene are kept; this copy goes.
    world().Destroy(gameObject());
    return;
  }
  current = this;
  world().DontDestroyOnLoad(gameObject());
  SetRewardedAds(this);
  SetInterstitialAds(this);
  world().AddSystem(pump_);
  pumpAdded_ = true;
  BuildPanel();
}

void HouseAds::BuildPanel() {
  panel_ = &world().CreateObject("AdPanel", &gameObject());
  GameObject& countdown = world().CreateObject("AdCountdown", panel_);
  countdownText_ = &countdown.AddComponent<Text>();
  skip_ = &MakeButton(world(), *panel_, "SkipAd", "Skip", gameObject(), "Skip");
  close_ = &MakeButton(world(), *panel_, "CloseAd", "Close", gameObject(), "Close");
  panel_->SetActive(false);
}

void HouseAds::OnDestroy() {
  if (current != this) return;
  // A video still up reports Failed, so its callback runs exactly once; then every
  // result still waiting is delivered while whatever it writes to is alive.
  if (showingVideo) EndVideo(ShowResult::Failed);
  DeliverAdResults();
  if (&RewardedAds() == static_cast<RewardedAdService*>(this)) SetRewardedAds(nullptr);
  if (&InterstitialAds() == static_cast<InterstitialAdService*>(this)) SetInterstitialAds(nullptr);
  if (pumpAdded_) world().RemoveSystem(pump_);
  pumpAdded_ = false;
  current = nullptr;
}

void HouseAds::Update() {
  if (!showingVideo) return;
  // Real time: a paused game does not stop an ad.
  remaining -= time().unscaledDeltaTime;
  // A little slack: frame times summed in floats fall just short of a whole second.
  if (remaining <= 1e-4f) {
    remaining = 0;
    EndVideo(ShowResult::Finished);
    return;
  }
  if (countdownText_) countdownText_->text = std::to_string(static_cast<int>(std::ceil(remaining)));
}

bool HouseAds::IsReady(std::string_view) const { return videoReady; }

void HouseAds::Show(std::string_view placement, std::function<void(ShowResult)> callback) {
  // One video at a time: a second one while the first is up cannot be shown.
  if (!IsReady(placement) || showingVideo) {
    PostAdResult(std::move(callback), ShowResult::Failed);
    return;
  }
  ++videosShown;
  if (scripted) {
    PostAdResult(std::move(callback), static_cast<ShowResult>(scriptedResult));
    return;
  }
  videoCallback_ = std::move(callback);
  showingVideo = true;
  remaining = countdownSeconds > 0 ? countdownSeconds : 0;
  if (countdownText_) countdownText_->text = std::to_string(static_cast<int>(std::ceil(remaining)));
  ShowPanel(true);
}

void HouseAds::EndVideo(ShowResult result) {
  showingVideo = false;
  HidePanel();
  PostAdResult(std::move(videoCallback_), result);
  videoCallback_ = nullptr;
}

void HouseAds::Skip() {
  if (showingVideo) EndVideo(ShowResult::Skipped);
}

void HouseAds::Close() {
  if (!showingInterstitial) return;
  showingInterstitial = false;
  HidePanel();
}

void HouseAds::Cache(std::string_view location) {
  // House ads come with the game: loading one is immediate.
  ++interstitialsCached;
  loaded_.emplace(location);
}

bool HouseAds::IsLoaded(std::string_view location) const { return loaded_.contains(location); }

void HouseAds::Show(std::string_view location) {
  if (!IsLoaded(location)) {
    Cache(location);
    return;
  }
  if (showingVideo || showingInterstitial) return;  // one panel at a time
  ++interstitialsShown;
  if (scripted) return;
  showingInterstitial = true;
  ShowPanel(false);
}

void HouseAds::ShowPanel(bool video) {
  if (!panel_) return;
  if (countdownText_) countdownText_->gameObject().SetActive(video);
  skip_->SetActive(video);
  close_->SetActive(!video);
  panel_->SetActive(true);
}

void HouseAds::HidePanel() {
  if (panel_) panel_->SetActive(false);
}

void HouseAds::Describe(ComponentType<HouseAds>& type) {
  type.Field("videoReady", &HouseAds::videoReady)
      .Field("countdownSeconds", &HouseAds::countdownSeconds)
      .Field("scripted", &HouseAds::scripted)
      .Field("scriptedResult", &HouseAds::scriptedResult)
      .Field("videosShown", &HouseAds::videosShown)
      .Field("interstitialsShown", &HouseAds::interstitialsShown)
      .Field("interstitialsCached", &HouseAds::interstitialsCached)
      .Field("showingVideo", &HouseAds::showingVideo)
      .Field("showingInterstitial", &HouseAds::showingInterstitial)
      .Field("remaining", &HouseAds::remaining);
  type.Op("Skip", &HouseAds::Skip).Op("Close", &HouseAds::Close);
}

HW_REGISTER_COMPONENT(HouseAds);

}  // namespace hw
