#pragma once
// A level built in test code around the game's own HUD and screen templates (content/):
// the player with its input and main camera, an inventory of the eleven weapons (inactive,
// so they hold their values and never run), the countdown and its lose object, the gold
// counter, the wave keeper with its counter and banner templates and two spawners that
// never spawn by themselves (their zombies are stand-ins the test puts in their lists), a
// zombie's two gold popups, the results screen and the pause panel. The progress store records every write; a
// "Loading" scene stands by for the screens' buttons. Frames run at 60 per second.
#include "engine/audio/AudioMixer.h"
#include "engine/content/ContentLibrary.h"
#include "engine/input/InputState.h"
#include "level/DinosaurCount.h"
#include "level/Final.h"
#include "level/GoldText.h"
#include "level/MultiDimensionalInt.h"
#include "level/Score.h"
#include "level/Scoreheadshot.h"
#include "level/WarmupText.h"
#include "level/WaveManager.h"
#include "level/WaveText.h"
#include "menus/FrontEndFixture.h"
#include "menus/Menugraphicspause.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/UIElements.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "support/ContentRoots.h"
#include "zombies/AI.h"
#include "zombies/NPCSpawner.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hw::test {

/// Scenes made by functions; templates from the game's content/.
class LevelScenes final : public SceneSource {
 public:
  explicit LevelScenes(ContentLibrary& content) : content_(content) {}
  std::map<std::string, std::function<void(World&)>, std::less<>> scenes;

  bool HasScene(std::string_view name) const override { return scenes.contains(name); }
  void BuildScene(std::string_view name, World& world) override { scenes.find(name)->second(world); }
  GameObject& GetTemplate(std::string_view name, World& world) override { return content_.GetTemplate(name, world); }
  const ContentRoot& contentRoot() const override { return content_.contentRoot(); }

 private:
  ContentLibrary& content_;
};

/// What a level starts with: the keys the shop left and the keeper's wave.
struct LevelSetup {
  int level = 1;
  float warmupTime = 30;
  /// Each spawner's count in the wave.
  std::vector<int> counts{30, 30};
  std::map<std::string, int> keys;
};

inline LevelSetup AtLevel(int level, std::map<std::string, int> keys = {}) {
  LevelSetup setup;
  setup.level = level;
  setup.keys = std::move(keys);
  return setup;
}

struct Level {
  static constexpr double kFrame = 1.0 / 60.0;
  /// Samples per second of the test sounds and of the mixer that hears them.
  static constexpr int kRate = 1000;

  RecordingPrefs prefs;
  ContentLibrary content{SourceContent()};
  LevelScenes scenes{content};
  InputState input;
  World world{World::Services{&prefs, &scenes, &input, {}}};

  FPSPlayer* player = nullptr;
  DinosaurCount* countdown = nullptr;
  GameObject* lose = nullptr;
  GoldText* gold = nullptr;
  WaveManager* keeper = nullptr;
  MultiDimensionalInt* wave = nullptr;
  std::vector<NPCSpawner*> spawners;
  GameObject* win = nullptr;
  Final* results = nullptr;
  GameObject* pauseMenu = nullptr;
  GameObject* pauseControl = nullptr;
  /// The inventory's weapons by weapon number (null at 0, 11 and 12).
  std::vector<WeaponBehavior*> weapons;
  /// A zombie's ordinary and headshot popups, inactive until a test activates one.
  Score* score = nullptr;
  Scoreheadshot* headshot = nullptr;

  explicit Level(const LevelSetup& setup = {}, const std::function<void(Level&)>& configure = {}) {
    world.AddSystem(input);
    Screen::SetSize(1280, 720);
    prefs.SetInt("Level", setup.level);
    for (const auto& [key, value] : setup.keys) prefs.SetInt(key, value);
    scenes.scenes["Loading"] = [](World&) {};
    scenes.scenes["Level"] = [this, setup, configure](World& w) {
      Build(w, setup);
      if (configure) configure(*this);
    };
    world.LoadSceneNow("Level");
    prefs.TakeWrites();
  }
  ~Level() {
    world.LoadSceneNow("Loading");
    content.ForgetTemplates();
    Screen::SetSize(1280, 720);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kFrame);
  }
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
  /// Runs frames until `done` holds, at most `limit` real seconds; false when it never did.
  bool Until(const std::function<bool()>& done, double limit) {
    for (int i = 0; i < static_cast<int>(std::lround(limit / kFrame)); ++i) {
      world.Frame(kFrame);
      if (done()) return true;
    }
    return false;
  }
  /// The pause button held for one frame, as a player's press (the player's pause toggle).
  /// Two presses need a frame between them.
  void PressPause() {
    input.SetButton("test", "Pause", true);
    Frames(1);
    input.SetButton("test", "Pause", false);
  }
  /// A stand-in zombie of spawner `s` dies: the spawner counts it for the keeper.
  void KillSpawned(int s) {
    NPCSpawner& spawner = *spawners[static_cast<size_t>(s)];
    GameObject& zombie = world.CreateObject(spawner.gameObject().name() + " zombie");
    zombie.SetActive(false);
    AI& ai = zombie.AddComponent<AI>();
    spawner.Npcs.push_back(&ai);
    spawner.UnregisterSpawnedNPC(&ai);
  }

  std::string Text(const ScreenText* t) const { return t ? t->text : "<no text>"; }
  ScreenText* CounterText(int i) const { return keeper->WaveText2.at(static_cast<size_t>(i))->guiTextComponent; }
  ScreenText* BannerText(int i) const { return keeper->WarmupText2.at(static_cast<size_t>(i))->guiTextComponent; }
  std::string Countdown() const { return Text(countdown->guiTextComponent); }

  /// A sound of `seconds` at a constant level of 0.5.
  static AudioClip Tone(const char* name, double seconds) {
    return AudioClip::FromSamples(name, std::vector<float>(static_cast<size_t>(seconds * kRate), 0.5f), 1, kRate);
  }
  /// The loudest sample the keeper's own audio source plays over the next `seconds`.
  float KeeperLoudness(double seconds) {
    AudioMixer mixer(kRate);
    ListenerPose ears;
    AudioSource* sources[] = {keeper->asource};
    std::vector<float> out(static_cast<size_t>(seconds * kRate) * AudioMixer::kChannels);
    mixer.Mix(sources, ears, out);
    float loudest = 0;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    return loudest;
  }

 private:
  void Build(World& w, const LevelSetup& setup) {
    GameObject& camera = w.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    camera.AddComponent<SmoothMouseLook>();
    camera.AddComponent<CameraControl>();
    GameObject& body = w.CreateObject("Player");
    body.SetTag("Player");
    body.AddComponent<InputControl>();
    player = &body.AddComponent<FPSPlayer>();
    player->removePrefabRoot = false;
    pauseControl = &w.CreateObject("Pause Control");
    pauseMenu = &w.Instantiate("PauseMenu", Vec3(0), Quat(1, 0, 0, 0));
    pauseMenu->SetActive(false);
    player->pausemenu = pauseMenu;

    BuildWeapons(w);
    GameObject& zombie = w.CreateObject("Zombie");
    zombie.transform.SetPosition({0, 0, 10});
    for (const char* popup : {"Score", "Headshot"}) {
      GameObject& o = w.CreateObject(popup, &zombie);
      o.transform.SetLocalPosition({0, 2.3f, 0});
      o.AddComponent<TextMesh>();
      o.SetActive(false);
    }
    score = &zombie.FindChild("Score")->AddComponent<Score>();
    headshot = &zombie.FindChild("Headshot")->AddComponent<Scoreheadshot>();

    lose = &w.CreateObject("Lose");
    lose->SetActive(false);
    GameObject& clock = w.CreateObject("Countdown");
    clock.AddComponent<ScreenText>();
    countdown = &clock.AddComponent<DinosaurCount>();
    countdown->lose = lose;
    for (const DinosaurCount::LoadoutRow& row : DinosaurCount::kLoadout) {
      countdown->*row.weapon = &weapons[static_cast<size_t>(row.number)]->gameObject();
    }
    GameObject& counter = w.CreateObject("GoldText");
    counter.AddComponent<ScreenText>();
    gold = &counter.AddComponent<GoldText>();
    player->GoldText = &counter;

    for (const char* name : {"Spawner North", "Spawner East"}) {
      NPCSpawner& s = w.CreateObject(name).AddComponent<NPCSpawner>();
      s.maxActiveNpcs = 0;  // makes none of its own: the test's stand-ins are its zombies
      spawners.push_back(&s);
    }
    GameObject& keeperObject = w.CreateObject("WaveManager");
    keeper = &keeperObject.AddComponent<WaveManager>();
    wave = &w.CreateObject("Wave 1", &keeperObject).AddComponent<MultiDimensionalInt>();
    wave->NpcCounts = setup.counts;
    wave->NpcDelay.assign(setup.counts.size(), 5.0f);
    keeper->waves = {wave};
    keeper->NpcSpawners = spawners;
    keeper->warmupTime = setup.warmupTime;
    keeper->waveGuiObj = &w.content()->GetTemplate("WaveCounter", w);
    keeper->warmupGuiObj = &w.content()->GetTemplate("WarmupBanner", w);
    keeper->waveStartFx = Tone("start", 0.5);
    keeper->waveEndFx = Tone("end", 0.5);

    win = &w.Instantiate("LevelResults", Vec3(0), Quat(1, 0, 0, 0));
    win->SetName("Win");
    win->SetActive(false);
    results = win->GetComponent<Final>();
    results->WaveManager = keeper;
    results->Dinocounter = &clock;
    results->pause = pauseControl;
    keeper->win = win;
  }

  // Weapon numbers 1 to 10 and 13; the values each starts with are the number's own, so a
  // test can tell what changed: ammunition 100 × number, damage 10 × number.
  void BuildWeapons(World& w) {
    GameObject& rig = w.CreateObject("Weapons");
    rig.SetActive(false);
    PlayerWeapons& inventory = rig.AddComponent<PlayerWeapons>();
    weapons.assign(14, nullptr);
    inventory.weaponOrder.assign(14, nullptr);
    for (int number : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
      GameObject& o = w.CreateObject("Weapon " + std::to_string(number), &rig);
      WeaponBehavior& weapon = o.AddComponent<WeaponBehavior>();
      weapon.ammo = 100 * number;
      weapon.damage = 10 * number;
      weapons[static_cast<size_t>(number)] = &weapon;
      inventory.weaponOrder[static_cast<size_t>(number)] = &o;
    }
  }
};

}  // namespace hw::test
