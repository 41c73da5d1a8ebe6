/*
 * Copies a few weapon facts into a plain value, so callers without a player or weapon get
 * defaults.
 */
#include "zombies/PlayerWeaponSense.h"

#include "player/FPSPlayer.h"
#include "player/WeaponBehavior.h"

namespace hw {

WeaponSense SenseWeapon(const WeaponBehavior* weapon) {
  WeaponSense sense;
  if (!weapon) return sense;
  sense.present = true;
  sense.shootStartTime = weapon->shootStartTime;
  sense.silentShots = weapon->silentShots;
  // A weapon for which IsMelee holds counts even while meleeActive is false.
  sense.meleeAttack = weapon->IsMelee() || weapon->meleeActive;
  return sense;
}

WeaponSense SenseCurrentWeapon(const FPSPlayer* player) {
  return player ? SenseWeapon(player->WeaponBehaviorComponent) : WeaponSense{};
}

}  // namespace hw
