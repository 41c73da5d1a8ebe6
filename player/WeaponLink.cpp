/*
 * Answers each question by following the player's component pointers anew, so nothing is cached
 * and a weapon switch shows at the next read. Plain weapon fields go through Read, which handles a
 * null weapon; the other methods check their own pointer.
 */
#include "player/WeaponLink.h"

#include "player/FPSPlayer.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace hw {

WeaponBehavior* WeaponLink::Weapon() const { return player_.WeaponBehaviorComponent; }

namespace {
// A member of `weapon`, or `fallback` without one.
template <class M>
M Read(const WeaponBehavior* weapon, M WeaponBehavior::*member, M fallback = M{}) {
  // The default fallback is a value-initialised M, so without a weapon fireRate() gives 0, which a
  // caller can't tell from a stored 0.
  return weapon ? weapon->*member : fallback;
}
}  // namespace

bool WeaponLink::zoomIsBlock() const { return Read(Weapon(), &WeaponBehavior::zoomIsBlock); }
float WeaponLink::blockDefenseAmt() const { return Read(Weapon(), &WeaponBehavior::blockDefenseAmt); }
bool WeaponLink::onlyBlockMelee() const { return Read(Weapon(), &WeaponBehavior::onlyBlockMelee); }
float WeaponLink::fireRate() const { return Read(Weapon(), &WeaponBehavior::fireRate); }
float WeaponLink::shootStartTime() const { return Read(Weapon(), &WeaponBehavior::shootStartTime); }
float WeaponLink::blockCoverage() const { return Read(Weapon(), &WeaponBehavior::blockCoverage); }
AssetRef WeaponLink::blockSound() const { return Read(Weapon(), &WeaponBehavior::blockSound); }
bool WeaponLink::hitCancelsBlock() const { return Read(Weapon(), &WeaponBehavior::hitCancelsBlock); }
bool WeaponLink::canZoom() const { return Read(Weapon(), &WeaponBehavior::canZoom); }
bool WeaponLink::canJumpZoom() const { return Read(Weapon(), &WeaponBehavior::canJumpZoom); }
float WeaponLink::meleeSwingDelay() const { return Read(Weapon(), &WeaponBehavior::meleeSwingDelay); }
bool WeaponLink::meleeActive() const { return Read(Weapon(), &WeaponBehavior::meleeActive); }
// The zero is passed explicitly, so the result doesn't rest on what Vec3{} holds.
Vec3 WeaponLink::weaponLookDirection() const { return Read(Weapon(), &WeaponBehavior::weaponLookDirection, Vec3(0)); }

// Const covers only the link; the weapon itself is changed. Its shot timing stays as it was.
void WeaponLink::StopShooting() const {
  if (WeaponBehavior* weapon = Weapon()) weapon->shooting = false;
}

// More than a query: it can start a reload. A full magazine, an empty reserve, a held trigger or a
// reload already running gives false.
bool WeaponLink::CheckForReload() const { return Weapon() && Weapon()->CheckForReload(); }

bool WeaponLink::reloading() const { return player_.IronsightsComponent && player_.IronsightsComponent->reloading; }

// The caller supplies the fallback because 0 is itself a valid mode.
int WeaponLink::zoomMode(int fallback) const {
  return player_.IronsightsComponent ? player_.IronsightsComponent->zoomMode : fallback;
}

// Follows the inventory's own pointer, separate from the player's reference behind Weapon().
WeaponBehavior* WeaponLink::currentWeapon() const {
  return player_.PlayerWeaponsComponent ? player_.PlayerWeaponsComponent->CurrentWeaponBehaviorComponent : nullptr;
}

}  // namespace hw
