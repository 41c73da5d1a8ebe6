#pragma once
// The player rig of PlayerFixture with its weapons: the aiming component on the player,
// a weapon rig (inventory, a stand-in shot resolver that records every pellet, sweep and
// launch, and a pivot) and weapon objects at the indices a test asks for. Index 0 is
// always the empty hands. Every weapon's sounds are recorded instead of played.
#include "PlayerFixture.h"

#include "platform/Audio.h"
#include "platform/PrefStore.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/ShotResolver.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

#include <functional>
#include <string>
#include <vector>

namespace hw::test {

/// Stands in for shot resolution: remembers what it was asked, and when.
class RecordingResolver final : public Component, public ShotResolver {
 public:
  struct Shot {
    ShotKind kind;
    double time;
    int weaponNumber;
    int pellet;
    bool quickAttack;
    float fireHoldMult;
  };
  std::vector<Shot> shots;

  void ResolveShot(const ShotRequest& s) override {
    shots.push_back({s.kind, world().time.time, s.weapon->weaponNumber, s.pellet, s.quickAttack, s.weapon->fireHoldMult});
  }
  int Count(ShotKind kind) const {
    int n = 0;
    for (const Shot& s : shots) n += s.kind == kind ? 1 : 0;
    return n;
  }
};

struct WeaponFixture {
  struct Sound {
    double time;
    WeaponSound sound;
  };
  GameObject* rig = nullptr;
  PlayerWeapons* inventory = nullptr;
  Ironsights* sights = nullptr;
  RecordingResolver* resolver = nullptr;
  GameObject* pivot = nullptr;
  std::vector<WeaponBehavior*> weapons = std::vector<WeaponBehavior*>(14, nullptr);
  std::vector<Sound> sounds;
  /// Declared last: its constructor builds the level, which uses the members above.
  PlayerFixture f;

  /// `configure` adds weapons (AddWeapon) and sets what the test needs before the level
  /// starts; the key "Weapon" chooses the first weapon as in a level.
  explicit WeaponFixture(const std::function<void(WeaponFixture&)>& configure = {})
      : f([this, configure](PlayerFixture& p) {
          Build(p);
          if (configure) configure(*this);
        }) {}

  void Build(PlayerFixture& p) {
    World& w = p.world;
    sights = &p.player->AddComponent<Ironsights>();
    rig = &w.CreateObject("Weapons");
    inventory = &rig->AddComponent<PlayerWeapons>();
    resolver = &rig->AddComponent<RecordingResolver>();
    pivot = &w.CreateObject("Pivot", rig);
    pivot->AddComponent<WeaponPivot>();
    inventory->weaponOrder.assign(14, nullptr);
    AddWeapon(0, "Empty Hands", [](WeaponBehavior& hands) {
      hands.unarmed = true;
      hands.haveWeapon = true;
    });
  }

  /// A weapon object at `index` of the inventory, held, with three audio sources.
  WeaponBehavior& AddWeapon(int index, const std::string& name, const std::function<void(WeaponBehavior&)>& setUp = {}) {
    GameObject& object = f.world.CreateObject(name, pivot ? pivot : nullptr);
    for (int i = 0; i < 3; ++i) object.AddComponent<AudioSource>().playOnAwake = false;
    WeaponBehavior& weapon = object.AddComponent<WeaponBehavior>();
    weapon.haveWeapon = true;
    weapon.playSound = [this](const WeaponSound& s) { sounds.push_back({f.world.time.time, s}); };
    if (setUp) setUp(weapon);
    object.SetActive(false);
    inventory->weaponOrder[index] = &object;
    weapons[index] = &weapon;
    return weapon;
  }

  /// A gun with a 30-round magazine, fully loaded; `fireRate` 0.1.
  static void Rifle(WeaponBehavior& w) {
    w.fireRate = 0.1f;
    w.bulletsPerClip = 30;
    w.bulletsToReload = 30;
    w.bulletsLeft = 30;
    w.ammo = 90;
    w.fireSnd = AssetRef{"audio/shot_ak47.wav"};
    w.noammoSnd = AssetRef{"audio/empty_click.wav"};
    w.reloadSnd = AssetRef{"audio/reload_rifle.wav"};
  }

  WeaponBehavior* Current() const { return inventory->CurrentWeaponBehaviorComponent; }
  int CountSounds(const std::string& clip) const {
    int n = 0;
    for (const Sound& s : sounds) n += s.sound.clip.path == clip ? 1 : 0;
    return n;
  }
  /// Runs `seconds` at `fps` frames per second.
  void RunAt(double fps, double seconds) {
    const int n = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < n; ++i) f.world.Frame(1.0 / fps);
  }
  /// Past the level's first 2.0 s, when switches, reloads and sounds are all live, with
  /// the first weapon's switch over.
  void PastLevelStart() { f.Seconds(2.5); }
  int Pellets() const { return resolver->Count(ShotKind::Pellet); }
};

}  // namespace hw::test
