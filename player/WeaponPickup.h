#pragma once
// A weapon lying in the level that the player can use (tag "Usable"): a weapon not yet
// held joins the inventory and is drawn (one held weapon goes when the inventory is
// full); a held one takes a magazine's worth of ammunition, or only plays `fullSound`
// when it is full or cannot take any.
#include "platform/Assets.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <functional>

namespace hw {

class WeaponBehavior;
class PlayerWeapons;

class WeaponPickup : public Component {
 public:
  /// The inventory's weapon object this pickup gives. [opt] Unset, the inventory's entry
  /// at `weaponNumber` (a template placed anywhere, or dropped, cannot name the rig's objects).
  GameObject* weaponObj = nullptr;
  int weaponNumber = 0;
  /// What the pickup becomes when the player leaves a weapon for it. [opt]
  GameObject* weaponToDrop = nullptr;
  /// The pickup goes when used (otherwise it stays, and the weapon it gives is a duplicate).
  bool removeOnUse = true;
  float removeTime = 0, startTime = 0;
  AssetRef pickupSound, fullSound;
  AssetRef weaponPickupReticle;
  /// The inventory; found in the level when unset.
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  /// Plays a clip at the pickup; unset, a positional one-shot. Tests record instead.
  std::function<void(const AssetRef& clip)> playSound;

  /// The player's colliders pass through the pickup.
  void Start() override;
  /// The use action (the player's use ray sends it).
  void PickUpItem(GameObject* user);

  static void Describe(ComponentType<WeaponPickup>& type);

 private:
  void TakeWeapon(PlayerWeapons& inventory, WeaponBehavior& weapon);
  int WeaponToLeave(const PlayerWeapons& inventory) const;
};

}  // namespace hw
