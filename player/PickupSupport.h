#pragma once
// What the weapon and ammunition pickups share: the inventory they serve, the weapon a
// pickup stands for, adding ammunition up to the weapon's limit, the sound at the
// pickup, and keeping the player's own colliders from touching them (the player walks
// through a weapon on the ground, and a weapon dropped in front of the eye starts inside
// the player's capsule).
#include "platform/Assets.h"
#include "platform/Object.h"

#include <functional>

namespace hw {

class PlayerWeapons;
class WeaponBehavior;

namespace pickup {

/// The weapon a pickup gives or fills: `weaponObj`'s weapon component, else the
/// inventory's entry at `weaponNumber`. `inventory` is the pickup's reference to the
/// inventory, filled with the level's own when unset. Null, after one error naming the
/// pickup, when the level has no inventory or neither names a weapon; non-null means
/// `inventory` is set.
WeaponBehavior* Weapon(const Component& self, PlayerWeapons*& inventory, GameObject* weaponObj, int weaponNumber);

/// Adds `amount` rounds (a magazine when `amount` is 0 or less) to the weapon's reserve,
/// capped at `maxAmmo`. False, adding nothing, when the reserve is full or the weapon
/// is a blade (no ammunition).
bool AddAmmunition(WeaponBehavior& weapon, int amount);

/// Plays `clip` once at the pickup's position (spatial, audible from 1 to 500 units,
/// volume 0.75), or hands it to `play` when that is set; nothing for an empty clip.
void PlayAt(const Component& self, const AssetRef& clip, const std::function<void(const AssetRef&)>& play);

/// Every collider of the pickup ignores every collider of the player's object (the
/// player of `inventory`, filled as for Weapon; nothing when the level has none).
void IgnorePlayer(const Component& self, PlayerWeapons*& inventory);

}  // namespace pickup
}  // namespace hw
