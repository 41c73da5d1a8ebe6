/*
 * Runs the level as a chain of sequences that hand over through shared fields. Start makes the
 * text copies, then StartWave counts down, releases the spawners and passes on to FadeWarmupText,
 * while Update copies the kill count to the counters. FinalWave starts LevelComplete once.
 * `fxPlayed` and `fxPlayed2` gate the start and end sounds, and `tempColor` and `tempColor2` carry
 * the banners' alpha from the warm-up into the fade.
 */
#include "level/WaveManager.h"

#include "level/LevelPlayer.h"
#include "level/MultiDimensionalInt.h"
#include "level/WarmupText.h"
#include "level/WaveText.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/Time.h"
#include "platform/UIElements.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "progress/GoldArithmetic.h"
#include "zombies/NPCSpawner.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace hw {

namespace {
// The slow motion that goes with the end sound. [Units: scaled seconds]
constexpr float kWinSlowMotion = 1;
// The banner is switched off this long, so it comes back at its base position. [Units:
// scaled seconds]
constexpr double kBannerBlink = 0.1;
// From the banner's return to the results screen. [Units: scaled seconds]
constexpr double kResultsDelay = 1.5;
// How far the fading banner slides down each second. [Units: fraction of the screen height]
constexpr float kFadeSlide = 0.05f;

// The main component and, when the copy has one, the second (index 1 of all of them).
template <class T>
std::vector<T*> MainAndSecond(T* main, const std::vector<T*>& all) {
  // At most two texts come back, however many the copy holds. The comparison with `main` keeps one
  // component from being listed twice, and a missing main still lets the second through.
  std::vector<T*> out;
  if (main) out.push_back(main);
  if (all.size() > 1 && all[1] && all[1] != main) out.push_back(all[1]);
  return out;
}
}  // namespace

int WaveManager::Objective(int level) {
  // The product is formed in 64 bits so that it is exact before the clamp: level 3 gives 15, while
  // level 500,000,000 gives 2,500,000,000 and is held to 2,147,483,647.
  const std::int64_t objective = std::int64_t{5} * level;
  return static_cast<int>(std::clamp<std::int64_t>(objective, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
}

std::vector<hw::WaveText*> WaveManager::Counters() const { return MainAndSecond(WaveText, WaveText2); }
std::vector<hw::WarmupText*> WaveManager::Banners() const { return MainAndSecond(WarmupText, WarmupText2); }

// ---- scene start ---------------------------------------------------------------------------

void WaveManager::Start() {
  PrefStore& prefs = Prefs();
  killzombies = Objective(prefs.GetInt("Level"));
  // Cleared before MakeCounter, which copies "Page" and "Kid" into the counter at once and would
  // otherwise pick up values left from an earlier level.
  for (const char* key : {"Kid", "Page", "Slender", "EndLevel", "GoldLevel"}) prefs.SetInt(key, 0);
  FPSPlayerComponent = PlayerOf(world());
  asource = &gameObject().AddComponent<AudioSource>();
  asource->playOnAwake = false;
  asource->spatialBlend = 0;
  MakeCounter();
  MakeBanner();
  // Comes last because the sequence writes the warm-up time and level number into the texts that
  // the two calls above have found.
  StartSequence("StartWave", StartWave());
}

void WaveManager::MakeCounter() {
  if (!waveGuiObj) {
    log::Error("{}: WaveManager.waveGuiObj is not set; the level has no kill counter", gameObject().Path());
    return;
  }
  waveGuiObjInstance = &world().Instantiate(*waveGuiObj, Vec3(0), transform().rotation());
  WaveText = waveGuiObjInstance->GetComponent<hw::WaveText>();
  WaveText2 = waveGuiObjInstance->GetComponentsInChildren<hw::WaveText>(true);
  for (hw::WaveText* counter : Counters()) counter->waveGui = Prefs().GetInt("Level");
  // Update skips its refresh while the kill count is unchanged and both keys are 0, so the
  // objective is written here rather than left to the first kill.
  RefreshCounters();
}

void WaveManager::MakeBanner() {
  if (!warmupGuiObj) {
    log::Error("{}: WaveManager.warmupGuiObj is not set; the level has no wave banner", gameObject().Path());
    return;
  }
  warmupGuiObjInstance = &world().Instantiate(*warmupGuiObj, Vec3(0), transform().rotation());
  WarmupText = warmupGuiObjInstance->GetComponent<hw::WarmupText>();
  WarmupText2 = warmupGuiObjInstance->GetComponentsInChildren<hw::WarmupText>(true);
  if (WarmupText) {
    // The template's own colour is kept as the working colour; StartWave and the fade change only
    // its alpha. A banner without a screen text leaves the pointer null, and ColourBanners then
    // passes it over.
    tempColor = WarmupText->textColor;
    WarmupGUIText1 = WarmupText->guiTextComponent;
  }
  if (WarmupText2.size() > 1 && WarmupText2[1]) {
    tempColor2 = WarmupText2[1]->textColor;
    WarmupGUIText2 = WarmupText2[1]->guiTextComponent;
  }
}

// ---- the wave ------------------------------------------------------------------------------

Sequence WaveManager::StartWave() {
  countDown = warmupTime;
  for (hw::WarmupText* banner : Banners()) banner->warmupGui = countDown;
  killedNpcs = 0;
  waveNumber = 1;
  for (hw::WaveText* counter : Counters()) counter->waveGui = Prefs().GetInt("Level");
  // A finished fade leaves both alphas at or below 0, so a wave started again by name needs them
  // restored.
  tempColor.w = 1;
  tempColor2.w = 1;
  for (hw::WarmupText* banner : Banners()) banner->waveBegins = false;
  SetUpSpawners();

  while (true) {
    const float frame = time().deltaTime;
    for (hw::WarmupText* banner : Banners()) banner->verticalOffsetAmt = banner->verticalOffset;
    countDown -= frame;
    for (hw::WarmupText* banner : Banners()) {
      banner->waveComplete = false;
      banner->warmupGui = countDown;
    }
    ColourBanners();
    // `fxPlayed` lets this run on only one frame of the wave, the first with the countdown at or
    // below 0.
    if (countDown <= 0 && !waveStartFx.empty() && !fxPlayed) {
      ReleaseSpawners();
      for (hw::WarmupText* banner : Banners()) banner->waveBegins = true;
      fxPlayed = true;
      // Arms the end sound again; LevelComplete sets the flag once it has played.
      fxPlayed2 = false;
      Play(waveStartFx);
    }
    // With the default warm-up of 30 s, the spawners are released about 30 s in and the fade
    // starts about 32.75 s in.
    if (countDown <= -kWelcomeTime) {
      StartSequence("FadeWarmupText", FadeWarmupText());
      // Cleared for a later StartWave. This sequence returns right after, so the release above
      // cannot run a second time in this wave.
      fxPlayed = false;
      co_return;
    }
    co_await NextFrame{};
  }
}

void WaveManager::SetUpSpawners() {
  // Wave numbers count from 1, so wave 1 reads `waves[0]`. A number outside the list and an empty
  // entry both leave `wave` null.
  const MultiDimensionalInt* wave =
      waveNumber >= 1 && static_cast<size_t>(waveNumber) <= waves.size() ? waves[static_cast<size_t>(waveNumber - 1)] : nullptr;
  if (!wave && !NpcSpawners.empty()) {
    log::Error("{}: WaveManager.waves has no wave {}; the spawners keep their own counts", gameObject().Path(),
               waveNumber);
  }
  // Restarted so that a repeated set-up does not add to the old total. Without a wave description
  // it stays 0, because the spawners' own counts are not summed.
  NpcsToSpawn = 0;
  for (size_t i = 0; i < NpcSpawners.size(); ++i) {
    NPCSpawner* spawner = NpcSpawners[i];
    if (!spawner) continue;
    // A spawner that already has a keeper keeps it.
    if (!spawner->WaveManager) spawner->WaveManager = this;
    if (wave) {
      // A wave shorter than the spawner list gives the spawners past its end nothing to make.
      if (i >= wave->NpcCounts.size() || i >= wave->NpcDelay.size()) {
        log::Error("{}: WaveManager: wave {} has no count or delay for spawner {} ({}); it makes none",
                   gameObject().Path(), waveNumber, i, spawner->gameObject().Path());
      }
      const int count = i < wave->NpcCounts.size() ? wave->NpcCounts[i] : 0;
      spawner->NpcsToSpawn = count;
      if (i < wave->NpcDelay.size()) spawner->spawnDelay = wave->NpcDelay[i];
      NpcsToSpawn = SaturatingAdd(NpcsToSpawn, count);
    }
    // These resets apply with or without a wave description: the spawner stays paused until
    // ReleaseSpawners.
    spawner->pauseSpawning = true;
    spawner->spawnedNpcAmt = 0;
    spawner->huntPlayer = false;
    spawner->unlimitedSpawning = false;
  }
}

void WaveManager::ReleaseSpawners() {
  for (NPCSpawner* spawner : NpcSpawners) {
    if (spawner) spawner->pauseSpawning = false;
  }
}

// The lambda takes the colour by value, so the clamp affects what is shown but not the working
// colour that the fade counts down.
void WaveManager::ColourBanners() {
  auto shown = [](Color c) {
    // The fade takes the alpha below 0; the text itself is never given a negative one.
    c.w = std::max(c.w, 0.0f);
    return c;
  };
  if (WarmupGUIText1) WarmupGUIText1->color = shown(tempColor);
  if (WarmupGUIText2) WarmupGUIText2->color = shown(tempColor2);
}

Sequence WaveManager::FadeWarmupText() {
  while (true) {
    // Alpha falls by 1 per second. With frames of 0.25 s it goes from 1 to 0.75, 0.5, 0.25 and 0,
    // and each step slides the banner by 0.0125 of the screen height, 0.05 in all.
    const float frame = time().deltaTime;
    tempColor.w -= frame;
    tempColor2.w -= frame;
    for (hw::WarmupText* banner : Banners()) {
      banner->verticalOffsetAmt -= kFadeSlide * frame;
      // The banner's own Update redraws only on a changed time or width, and the countdown has
      // stopped by now, so the new position is applied here.
      banner->PlaceOffset();
    }
    ColourBanners();
    // Tested after colouring, so the last pass has already written the zero alpha. Both texts must
    // have faded before the sequence ends.
    if (!(tempColor.w > 0 || tempColor2.w > 0)) co_return;
    co_await NextFrame{};
  }
}

// ---- kills and the end of the level ---------------------------------------------------------

void WaveManager::AddKilledNpc() { killedNpcs = SaturatingAdd(killedNpcs, 1); }

void WaveManager::Update() {
  const int page = Prefs().GetInt("Page");
  const int kid = Prefs().GetInt("Kid");
  // A missing main counter counts as unchanged. While "Page" or "Kid" is not 0 the counters are
  // refreshed every frame, since no earlier value of either key is compared here.
  if (!(WaveText && WaveText->waveGui2 != killedNpcs) && page == 0 && kid == 0) return;
  RefreshCounters();
}

void WaveManager::RefreshCounters() {
  for (hw::WaveText* counter : Counters()) {
    counter->waveGui2 = killedNpcs;
    counter->waveGui3 = killzombies;
    counter->waveGui4 = Prefs().GetInt("Page");
    counter->waveGui5 = Prefs().GetInt("Kid");
  }
}

Sequence WaveManager::FinalWave() {
  // The keeper runs the sequence itself, so it does not end with the spawner that asked.
  if (!finalWaveBegun_) {
    // Set before the sequence starts and not cleared afterwards, so a request arriving during the
    // waits, or after them, starts nothing.
    finalWaveBegun_ = true;
    StartSequence("FinalWave", LevelComplete());
  }
  // Ends without waiting for LevelComplete to finish.
  co_return;
}

Sequence WaveManager::LevelComplete() {
  for (hw::WarmupText* banner : Banners()) banner->waveComplete = true;
  PrefStore& prefs = Prefs();
  prefs.SetInt("EndLevel", 1);
  const int unlocked = prefs.GetInt("LevelUnlock");
  // Raises the unlock by one step and only when it is not already past this level: on level 3, an
  // unlock of 3 becomes 4, while 5 stays 5.
  if (unlocked < SaturatingAdd(prefs.GetInt("Level"), 1)) prefs.SetInt("LevelUnlock", SaturatingAdd(unlocked, 1));
  if (!waveEndFx.empty() && !fxPlayed2) {
    Play(waveEndFx);
    // Tied to the end sound: without an end clip there is no slow motion either.
    if (FPSPlayerComponent) FPSPlayerComponent->ActivateBulletTime(kWinSlowMotion);
    fxPlayed2 = true;
  }
  // Switched off and on again, the main banner comes back at its base position in its full
  // colour, reading "LEVEL COMPLETE".
  if (WarmupText) WarmupText->SetEnabled(false);
  co_await Wait{kBannerBlink};
  // Enabling runs the banner's OnEnable, which forces a redraw. Setting `waveComplete` alone would
  // not, because `warmupGui` stopped changing when the warm-up ended.
  if (WarmupText) WarmupText->SetEnabled(true);
  co_await Wait{kResultsDelay};
  if (win) win->SetActive(true);
}

void WaveManager::Play(const AudioClip& clip) {
  // Before Start has added the source, a request to play is dropped.
  if (asource) asource->PlayOneShot(clip, 1);
}

// LevelComplete is not registered, so by name it can be reached only through FinalWave and its
// guard; `finalWaveBegun_` is left out too.
void WaveManager::Describe(ComponentType<WaveManager>& type) {
  type.Field("FPSPlayerComponent", &WaveManager::FPSPlayerComponent)
      .Field("NpcSpawners", &WaveManager::NpcSpawners)
      .Field("waves", &WaveManager::waves)
      .Field("warmupTime", &WaveManager::warmupTime)
      .Field("countDown", &WaveManager::countDown)
      .Field("killzombies", &WaveManager::killzombies)
      .Field("killedNpcs", &WaveManager::killedNpcs)
      .Field("waveNumber", &WaveManager::waveNumber)
      .Field("waveStartFx", &WaveManager::waveStartFx)
      .Field("waveEndFx", &WaveManager::waveEndFx)
      .Field("asource", &WaveManager::asource)
      .Field("fxPlayed", &WaveManager::fxPlayed)
      .Field("fxPlayed2", &WaveManager::fxPlayed2)
      .Field("waveGuiObj", &WaveManager::waveGuiObj)
      .Field("warmupGuiObj", &WaveManager::warmupGuiObj)
      .Field("waveGuiObjInstance", &WaveManager::waveGuiObjInstance)
      .Field("warmupGuiObjInstance", &WaveManager::warmupGuiObjInstance)
      .Field("WaveText", &WaveManager::WaveText)
      .Field("WarmupText", &WaveManager::WarmupText)
      .Field("WaveText2", &WaveManager::WaveText2)
      .Field("WarmupText2", &WaveManager::WarmupText2)
      .Field("tempColor", &WaveManager::tempColor)
      .Field("tempColor2", &WaveManager::tempColor2)
      .Field("WarmupGUIText1", &WaveManager::WarmupGUIText1)
      .Field("WarmupGUIText2", &WaveManager::WarmupGUIText2)
      .Field("win", &WaveManager::win)
      .Field("NpcsToSpawn", &WaveManager::NpcsToSpawn)
      .Field("CountNpc", &WaveManager::CountNpc)
      .Op("StartWave", &WaveManager::StartWave)
      .Op("FadeWarmupText", &WaveManager::FadeWarmupText)
      .Op("FinalWave", &WaveManager::FinalWave);
}

HW_REGISTER_COMPONENT(WaveManager);

}  // namespace hw
