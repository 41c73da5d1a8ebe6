#pragma once
// What the characters need to know of the player's weapon in hand: when it last fired,
// whether it fires silently, and whether a melee attack is under way. The hearing test
// and the backstab rule read it; nothing else of the weapon concerns them.
#include "platform/Object.h"

namespace hw {

class FPSPlayer;
class WeaponBehavior;

struct WeaponSense {
  /// A weapon is in hand.
  bool present = false;
  /// [Units: scaled seconds] When it last fired.
  double shootStartTime = -16;
  bool silentShots = false;
  /// `meleeSwingDelay` > 0 or `meleeActive`.
  bool meleeAttack = false;
};

/// The player's current weapon (FPSPlayer.WeaponBehaviorComponent) as the characters see
/// it; an empty sense without a player or a weapon.
WeaponSense SenseCurrentWeapon(const FPSPlayer* player);
/// The same from a weapon component.
WeaponSense SenseWeapon(const WeaponBehavior* weapon);

}  // namespace hw
