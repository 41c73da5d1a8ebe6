#pragma once
// What the level's components do to the weapons: the loadout at level start marks a
// weapon carried and adds its bought ammunition and damage; a kill reward adds to the
// primary weapon's ammunition, capped at 999.
//
// SEAM: the weapons' component (WeaponBehavior) and the inventory (PlayerWeapons) are
// not in this build yet. Until they are, the fields are reached by their registered
// names (`haveWeapon`, `ammo`, `damage`, `weaponOrder`); when they arrive each becomes a
// typed member access here, and only this file changes.
namespace hw {

class GameObject;
class FPSPlayer;

/// The largest ammunition a kill reward leaves on the primary weapon.
inline constexpr int kKillRewardAmmoCap = 999;

/// On the weapon component of `weapon`: `haveWeapon` ← true, `ammo` += `ammoBonus`,
/// `damage` += `damageBonus`, each sum saturating at the 32-bit limits. False (and nothing
/// changed) when the object carries no weapon component.
bool GiveLoadoutWeapon(GameObject& weapon, int ammoBonus, int damageBonus);

/// The weapon object at `number` of the player's inventory (`weaponOrder`); null when the
/// player has no inventory or no such entry.
GameObject* InventoryWeapon(const FPSPlayer& player, int number);

/// On the weapon component of `weapon`: `ammo` ← `ammo` + `amount` (saturating), then 999
/// when it is 1000 or more. False when the object carries no weapon component.
bool AddKillRewardAmmo(GameObject& weapon, int amount);

}  // namespace hw
