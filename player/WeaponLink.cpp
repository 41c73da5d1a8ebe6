#include "player/WeaponLink.h"

#include "player/FPSPlayer.h"

namespace hw {

Component* WeaponLink::Weapon() const { return player_.WeaponBehaviorComponent; }

bool WeaponLink::zoomIsBlock() const { return zoomIsBlock_.Get(Weapon()); }
float WeaponLink::blockDefenseAmt() const { return blockDefenseAmt_.Get(Weapon()); }
bool WeaponLink::onlyBlockMelee() const { return onlyBlockMelee_.Get(Weapon()); }
float WeaponLink::fireRate() const { return fireRate_.Get(Weapon()); }
float WeaponLink::shootStartTime() const { return shootStartTime_.Get(Weapon()); }
float WeaponLink::blockCoverage() const { return blockCoverage_.Get(Weapon()); }
AssetRef WeaponLink::blockSound() const { return blockSound_.Get(Weapon()); }
bool WeaponLink::hitCancelsBlock() const { return hitCancelsBlock_.Get(Weapon()); }
bool WeaponLink::canZoom() const { return canZoom_.Get(Weapon()); }
bool WeaponLink::canJumpZoom() const { return canJumpZoom_.Get(Weapon()); }
float WeaponLink::meleeSwingDelay() const { return meleeSwingDelay_.Get(Weapon()); }
bool WeaponLink::meleeActive() const { return meleeActive_.Get(Weapon()); }
Vec3 WeaponLink::weaponLookDirection() const { return weaponLookDirection_.Get(Weapon(), Vec3(0)); }
void WeaponLink::StopShooting() const { shooting_.Set(Weapon(), false); }
bool WeaponLink::CheckForReload() const {
  if (!checkForReload_.Has(Weapon())) return false;
  // Whether a reload began shows in the aiming component's `reloading`, not in the result.
  checkForReload_.Call(Weapon());
  return true;
}

bool WeaponLink::reloading() const { return reloading_.Get(player_.IronsightsComponent); }
int WeaponLink::zoomMode(int fallback) const { return zoomMode_.Get(player_.IronsightsComponent, fallback); }

Component* WeaponLink::currentWeapon() const { return currentWeapon_.Get(player_.PlayerWeaponsComponent, nullptr); }

}  // namespace hw
