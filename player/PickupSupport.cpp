/*
 * Finds the weapon a pickup stands for, tops up that weapon's reserve, plays the pickup sound and
 * turns off collisions with the player. Weapon and IgnorePlayer both work through the caller's own
 * inventory reference, so a pickup that passes the same variable each time keeps using one
 * inventory. No state is held here between calls.
 */
#include "player/PickupSupport.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "zombies/PlayAudioAtPos.h"

#include <algorithm>

namespace hw::pickup {

namespace {
// The result is written through the reference, so the world is searched only while it is null; a
// failed search is repeated on the next call.
PlayerWeapons* Inventory(const Component& self, PlayerWeapons*& inventory) {
  if (!inventory) inventory = self.world().FindComponent<PlayerWeapons>(true);
  return inventory;
}
}  // namespace

WeaponBehavior* Weapon(const Component& self, PlayerWeapons*& inventory, GameObject* weaponObj, int weaponNumber) {
  if (!Inventory(self, inventory)) {
    log::Error("{}: {}: the level has no PlayerWeapons", self.gameObject().Path(), self.typeName());
    return nullptr;
  }
  // A weaponObj without a WeaponBehavior ends in null; weaponNumber is not tried in its place.
  if (weaponObj) {
    if (auto* weapon = weaponObj->GetComponent<WeaponBehavior>()) return weapon;
    log::Error("{}: {}: weaponObj \"{}\" is not a weapon (no WeaponBehavior)", self.gameObject().Path(),
               self.typeName(), weaponObj->Path());
    return nullptr;
  }
  if (WeaponBehavior* weapon = inventory->WeaponAt(weaponNumber)) return weapon;
  log::Error("{}: {}: no weaponObj, and the inventory has no weapon number {} (it holds {} entries)",
             self.gameObject().Path(), self.typeName(), weaponNumber, inventory->weaponOrder.size());
  return nullptr;
}

bool AddAmmunition(WeaponBehavior& weapon, int amount) {
  if (weapon.IsMelee() || weapon.ammo >= weapon.maxAmmo) return false;
  const int add = amount > 0 ? amount : weapon.bulletsPerClip;
  // With add above 0 and the reserve below maxAmmo, true means the reserve grew: ammo 25, maxAmmo
  // 30 and amount 10 end at 30.
  if (add <= 0) return false;
  // In 64 bits: a content value near the integer limit must not wrap the reserve.
  weapon.ammo = static_cast<int>(std::min<long long>(static_cast<long long>(weapon.ammo) + add, weapon.maxAmmo));
  return true;
}

void PlayAt(const Component& self, const AssetRef& clip, const std::function<void(const AssetRef&)>& play) {
  if (clip.empty()) return;
  if (play) {
    play(clip);
    return;
  }
  PlayAudioAtPos::PlayClipAt(AudioClip::Load(self.world().contentRoot(), clip), self.transform().position(), 0.75f, 1,
                             1, 1, 500);
}

void IgnorePlayer(const Component& self, PlayerWeapons*& inventory) {
  if (!Inventory(self, inventory) || !inventory->FPSPlayerComponent) return;
  Physics& physics = PhysicsOf(self.world());
  // Inactive colliders are gathered too, and each pair is set separately: two on the pickup and
  // three on the player make six calls.
  const auto mine = self.gameObject().GetComponentsInChildren<Collider>(true);
  for (Collider* player : inventory->FPSPlayerComponent->gameObject().GetComponentsInChildren<Collider>(true)) {
    for (Collider* c : mine) physics.IgnoreCollision(*c, *player);
  }
}

}  // namespace hw::pickup
