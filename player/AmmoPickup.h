#pragma once
// Ammunition lying in the level that the player can use (tag "Usable"): a box of rounds
// for one weapon. Used while that weapon is held and its reserve is below `maxAmmo`, it
// adds `ammoToAdd` rounds (a magazine's worth when 0) up to `maxAmmo`, plays
// `pickupSound` and goes (unless `removeOnUse` is clear: a supply that stays). Full, or
// for a weapon not held, only `fullSound` plays and the box stays.
#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <functional>

namespace hw {

class PlayerWeapons;

class AmmoPickup : public Component {
 public:
  /// The inventory's weapon object the rounds are for. [opt] Unset, the inventory's
  /// entry at `weaponNumber`.
  GameObject* weaponObj = nullptr;
  int weaponNumber = 0;
  /// Rounds added; 0 or less: the weapon's `bulletsPerClip`.
  int ammoToAdd = 0;
  bool removeOnUse = true;
  AssetRef pickupSound, fullSound;
  /// The inventory; found in the level when unset.
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  /// Plays a clip at the pickup; unset, a positional one-shot. Tests record instead.
  std::function<void(const AssetRef& clip)> playSound;

  /// The player's colliders pass through the pickup.
  void Start() override;
  /// The use action (the player's use ray sends it).
  void PickUpItem(GameObject* user);

  static void Describe(ComponentType<AmmoPickup>& type);
};

}  // namespace hw
