#pragma once
// The wave keeper, one per gameplay scene: it owns the level's objective and its pacing.
//
// When the scene starts it resets the per-level keys, sets the objective to five zombies
// per level number, makes the kill counter and the banner from their templates and starts
// the wave: a warm-up with the banner "Kill Zombies" and the spawners held back, then
// "WELCOME TO HELL", the start sound and the spawners released, then the banner fades.
// Each spawned zombie that dies counts one kill (the spawners add them). When the kills
// reach the objective a spawner asks for FinalWave: "LEVEL COMPLETE", the win written to
// the progress keys, the end sound with a short slow motion, and 1.6 s later the results
// screen. There is one wave per level. Every wait is on scaled time.
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "zombies/LevelReceivers.h"

#include <vector>

namespace hw {

class FPSPlayer;
class MultiDimensionalInt;
class NPCSpawner;
class ScreenText;
class WarmupText;
class WaveText;

class WaveManager : public Component, public KillCounter {
 public:
  /// The player, found through the main camera at scene start; receives the slow motion.
  FPSPlayer* FPSPlayerComponent = nullptr;
  /// The spawners this keeper drives, in the order of the waves' arrays. A spawner
  /// without a keeper of its own is given this one when the scene starts.
  std::vector<NPCSpawner*> NpcSpawners;
  /// Wave descriptions; only the entry at `waveNumber` − 1 is used.
  std::vector<MultiDimensionalInt*> waves;
  /// [Units: scaled seconds]
  float warmupTime = 30;
  /// Warm-up time left; runs on below 0 down to −2.75. [Units: scaled seconds]
  float countDown = 0;
  /// The kill objective, 5 × "Level".
  int killzombies = 0;
  /// Kills of spawned zombies in this level; raised by the spawners.
  int killedNpcs = 0;
  /// Set to 1 when the wave starts and never advanced.
  int waveNumber = 0;
  /// [opt] Without a start sound the spawners are never released.
  AudioClip waveStartFx;
  AudioClip waveEndFx;
  /// Added to this object at scene start; plays both sounds, not positioned.
  AudioSource* asource = nullptr;
  /// The start sound was played in this wave; the end sound was played.
  bool fxPlayed = false;
  bool fxPlayed2 = false;
  /// The counter's and the banner's templates, and the copies made at scene start.
  GameObject* waveGuiObj = nullptr;
  GameObject* warmupGuiObj = nullptr;
  GameObject* waveGuiObjInstance = nullptr;
  GameObject* warmupGuiObjInstance = nullptr;
  /// The text component on each copy's own object (the main text).
  hw::WaveText* WaveText = nullptr;
  hw::WarmupText* WarmupText = nullptr;
  /// Every such component in each copy and its children; index 1 is the second text.
  std::vector<hw::WaveText*> WaveText2;
  std::vector<hw::WarmupText*> WarmupText2;
  /// The working colours of the main and the second banner text.
  Color tempColor{1, 1, 1, 1};
  Color tempColor2{1, 1, 1, 1};
  ScreenText* WarmupGUIText1 = nullptr;
  ScreenText* WarmupGUIText2 = nullptr;
  /// Made active when the level is won: the results screen.
  GameObject* win = nullptr;
  /// The wave's total of zombies, summed when the wave starts; not read by the game.
  int NpcsToSpawn = 0;
  /// Not read by the game.
  int CountNpc = 0;

  /// How long "WELCOME TO HELL" stands before it fades. [Units: scaled seconds]
  static constexpr float kWelcomeTime = 2.75f;
  /// The kill objective of `level`: 5 × level, held within the 32-bit range.
  static int Objective(int level);

  void Start() override;
  void Update() override;

  /// The warm-up and the release of the spawners.
  Sequence StartWave();
  /// Fades both banner texts out over 1 s while sliding them down.
  Sequence FadeWarmupText();
  /// The level-complete sequence. The first request starts it on this keeper; later
  /// requests end at once, changing nothing.
  Sequence FinalWave() override;

  // What the spawners call.
  /// The keeper takes part in the level (its component is enabled).
  bool CountsKills() const override { return enabled(); }
  /// One more zombie made by a spawner died.
  void AddKilledNpc() override;
  /// `killedNpcs` has reached `killzombies`.
  bool ObjectiveMet() const override { return killedNpcs >= killzombies; }

  static void Describe(ComponentType<WaveManager>& type);

 private:
  void MakeCounter();
  void MakeBanner();
  void SetUpSpawners();
  void ReleaseSpawners();
  void RefreshCounters();
  /// The main and the second text of each kind, the second only when there is one.
  std::vector<hw::WaveText*> Counters() const;
  std::vector<hw::WarmupText*> Banners() const;
  void ColourBanners();
  void Play(const AudioClip& clip);
  Sequence LevelComplete();

  bool finalWaveBegun_ = false;
};

}  // namespace hw
