#pragma once
// The level start and countdown, one per gameplay scene.
//
// When created it applies the loadout chosen in the shop: the primary ("Weapon") and the
// secondary ("Weapon2") weapon become carried, with their bought ammunition and damage
// added. This runs before any scene start, so the inventory already sees them when it
// draws the first weapon. When the scene starts it sets the time limit to 300 + 10 ×
// "Level" seconds; every frame it counts it down (and the elapsed time up) on scaled time,
// shows the time left as "mm:ss" and, when it runs out, shows the level's lose object.
// From the first frame in which "EndLevel" reads non-zero (the level was won) it changes
// nothing more.
#include "level/HudTextPlacement.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <array>
#include <string_view>

namespace hw {

class DinosaurCount : public Component, public HudTextPlacement {
 public:
  /// Time left; 0 once it has run out. [Units: scaled seconds]
  float DinoCount = 0;
  /// Time since the level began; read by the results screen. [Units: scaled seconds]
  float Timepositive = 0;
  /// Made active when the time runs out.
  GameObject* lose = nullptr;
  /// The level's weapon objects, each carrying a weapon component (`MP4` is the M4).
  GameObject* Knife = nullptr;
  GameObject* M1911 = nullptr;
  GameObject* Shotgun = nullptr;
  GameObject* MP5 = nullptr;
  GameObject* AK47 = nullptr;
  GameObject* MP4 = nullptr;
  GameObject* Sniper = nullptr;
  GameObject* Katana = nullptr;
  GameObject* Bow = nullptr;
  GameObject* Shield = nullptr;
  GameObject* FragGrenade = nullptr;

  DinosaurCount() : HudTextPlacement(0.95f, 0.075f) {}

  /// One row of the loadout: the key and its value that choose the weapon, the reference
  /// that holds it and its bonus keys (no ammunition key for the knife, the katana and the
  /// shield).
  struct LoadoutRow {
    std::string_view key;
    int number;
    GameObject* DinosaurCount::*weapon;
    std::string_view referenceName;
    std::string_view ammoKey;
    std::string_view damageKey;
  };
  static const std::array<LoadoutRow, 11> kLoadout;
  /// The time limit of `level`. [Units: seconds]
  static float TimeLimit(int level);

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(ComponentType<DinosaurCount>& type);

 private:
  void ApplyLoadout(std::string_view key);
  void ShowTimeLeft();
};

}  // namespace hw
