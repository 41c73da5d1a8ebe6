#pragma once
// What the player's components read of the weapon in hand, the aiming component and the
// inventory, all in one place: the player's health, aiming, use and restart, and the
// movement controller's sprint and jump rules. Each read is of the weapons' own members
// through the player's typed references, and gives false, 0 or nothing while the player
// has no weapon, aiming component or inventory (a level without them, a test).
#include "platform/Assets.h"
#include "platform/Math.h"

namespace hw {

class FPSPlayer;
class WeaponBehavior;

class WeaponLink {
 public:
  /// Reads through `player`'s references: `WeaponBehaviorComponent` (the weapon in hand,
  /// set by the inventory), `IronsightsComponent` and `PlayerWeaponsComponent`, as they
  /// are at the time of each read.
  explicit WeaponLink(const FPSPlayer& player) : player_(player) {}

  // ---- the weapon in hand; false, 0 or empty without one ----
  /// It blocks while aimed (a shield, a melee weapon).
  bool zoomIsBlock() const;
  /// The share of a blocked hit it takes. [Limit: 0 to 1]
  float blockDefenseAmt() const;
  bool onlyBlockMelee() const;
  /// [Units: seconds]
  float fireRate() const;
  /// When its last swing or shot began. [Units: scaled seconds]
  float shootStartTime() const;
  /// The smallest dot product of the player's forward axis and the way to the attacker
  /// that is still blocked.
  float blockCoverage() const;
  AssetRef blockSound() const;
  bool hitCancelsBlock() const;
  bool canZoom() const;
  bool canJumpZoom() const;
  /// Above 0 for a melee weapon. [Units: seconds]
  float meleeSwingDelay() const;
  /// A quick melee attack is under way.
  bool meleeActive() const;
  /// Where the weapon points (world); zero without a weapon.
  Vec3 weaponLookDirection() const;
  /// Clears the weapon's `shooting` (a restart).
  void StopShooting() const;
  /// Asks the weapon's `CheckForReload()`: true when it started a reload; false without a
  /// weapon.
  bool CheckForReload() const;

  // ---- the aiming component ----
  /// A reload is under way (the shared `reloading` flag).
  bool reloading() const;
  /// 0 hold, 1 toggle, 2 both; `fallback` without the aiming component.
  int zoomMode(int fallback) const;

  // ---- the inventory ----
  /// The inventory's current weapon (`CurrentWeaponBehaviorComponent`); null without one.
  WeaponBehavior* currentWeapon() const;

 private:
  WeaponBehavior* Weapon() const;

  const FPSPlayer& player_;
};

}  // namespace hw
