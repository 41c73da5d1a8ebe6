#pragma once
// What the player's components read of the weapon in hand, the aiming component and the
// inventory, all in one place.
//
// Those components come with the weapons (WeaponBehavior, Ironsights, PlayerWeapons) and
// do not exist yet. Until they do, every read here goes through their registered field
// names (platform/NamedField.h), so the player works in a level without them and each
// value then reads as its fallback. This is where the weapons plug in: when they are
// built, each read below becomes a typed one on the weapons' own members, and the names go.
#include "platform/Math.h"
#include "platform/NamedField.h"
#include "platform/Object.h"
#include "platform/Value.h"

namespace hw {

class FPSPlayer;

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
  /// Where the weapon points with deadzone aiming (world); zero when it does not say.
  Vec3 weaponLookDirection() const;
  /// Clears the weapon's `shooting` (a restart).
  void StopShooting() const;
  /// Calls the weapon's `CheckForReload()`; false when there is no weapon to ask.
  bool CheckForReload() const;

  // ---- the aiming component ----
  /// A reload is under way (the shared `reloading` flag).
  bool reloading() const;
  /// 0 hold, 1 toggle, 2 both; `fallback` without the aiming component.
  int zoomMode(int fallback) const;

  // ---- the inventory ----
  /// The inventory's current weapon (`CurrentWeaponBehaviorComponent`); null without one.
  Component* currentWeapon() const;

 private:
  Component* Weapon() const;

  const FPSPlayer& player_;
  NamedField<bool> zoomIsBlock_{"zoomIsBlock"}, onlyBlockMelee_{"onlyBlockMelee"}, hitCancelsBlock_{"hitCancelsBlock"},
      canZoom_{"canZoom"}, canJumpZoom_{"canJumpZoom"}, meleeActive_{"meleeActive"}, shooting_{"shooting"},
      reloading_{"reloading"};
  NamedField<float> blockDefenseAmt_{"blockDefenseAmt"}, fireRate_{"fireRate"}, shootStartTime_{"shootStartTime"},
      blockCoverage_{"blockCoverage"}, meleeSwingDelay_{"meleeSwingDelay"};
  NamedField<AssetRef> blockSound_{"blockSound"};
  NamedField<Vec3> weaponLookDirection_{"weaponLookDirection"};
  NamedField<int> zoomMode_{"zoomMode"};
  NamedField<Component*> currentWeapon_{"CurrentWeaponBehaviorComponent"};
  NamedOperation checkForReload_{"CheckForReload"};
};

}  // namespace hw
