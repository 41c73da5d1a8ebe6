#include "player/WeaponPickup.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "zombies/PlayAudioAtPos.h"

#include <algorithm>

namespace hw {

void WeaponPickup::PickUpItem(GameObject* /*user*/) {
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = world().FindComponent<PlayerWeapons>(true);
  WeaponBehavior* weapon = weaponObj ? weaponObj->GetComponent<WeaponBehavior>() : nullptr;
  if (!PlayerWeaponsComponent || !weapon) {
    log::Error("{}: WeaponPickup: {}", gameObject().Path(),
               weapon ? "the level has no PlayerWeapons" : "weaponObj is not a weapon (no WeaponBehavior)");
    return;
  }
  if (weapon->haveWeapon) {
    if (!AddAmmunition(*weapon)) {
      PlayHere(fullSound);
      return;
    }
  } else {
    TakeWeapon(*PlayerWeaponsComponent, *weapon);
  }
  PlayHere(pickupSound);
  if (removeOnUse) world().Destroy(gameObject());
}

bool WeaponPickup::AddAmmunition(WeaponBehavior& weapon) {
  if (weapon.ammo >= weapon.maxAmmo || !removeOnUse || weapon.IsMelee()) return false;
  weapon.ammo = std::min(weapon.ammo + weapon.bulletsPerClip, weapon.maxAmmo);
  return true;
}

int WeaponPickup::WeaponToLeave(const PlayerWeapons& inventory) const {
  const int count = static_cast<int>(inventory.weaponOrder.size());
  const int current = inventory.currentWeapon;
  auto droppable = [&](int i) {
    const WeaponBehavior* w = inventory.WeaponAt(i);
    return w && w->haveWeapon && w->droppable;
  };
  if (droppable(current)) return current;
  for (int step = 1; step < count; ++step) {
    const int i = (current + step) % count;
    if (droppable(i)) return i;
  }
  return -1;
}

void WeaponPickup::TakeWeapon(PlayerWeapons& inventory, WeaponBehavior& weapon) {
  if (inventory.totalWeapons >= inventory.maxWeapons && weapon.addsToTotalWeaps) {
    const int leave = WeaponToLeave(inventory);
    if (WeaponBehavior* left = inventory.WeaponAt(leave)) {
      if (removeOnUse && !left->dropWillDupe && !weapon.dropWillDupe) {
        inventory.DropWeapon(leave);
      } else {
        left->haveWeapon = false;
      }
    }
  }
  weapon.haveWeapon = true;
  weapon.dropWillDupe = !removeOnUse;
  inventory.StartSelectWeapon(weapon.weaponNumber, false, false);
  inventory.UpdateTotalWeapons();
}

void WeaponPickup::PlayHere(const AssetRef& clip) {
  if (clip.empty()) return;
  PlayAudioAtPos::PlayClipAt(AudioClip::Load(world().contentRoot(), clip), transform().position(), 0.75f, 1, 1, 1, 500);
}

void WeaponPickup::Describe(ComponentType<WeaponPickup>& type) {
  type.Field("weaponObj", &WeaponPickup::weaponObj)
      .Field("weaponNumber", &WeaponPickup::weaponNumber)
      .Field("weaponToDrop", &WeaponPickup::weaponToDrop)
      .Field("removeOnUse", &WeaponPickup::removeOnUse)
      .Field("removeTime", &WeaponPickup::removeTime)
      .Field("startTime", &WeaponPickup::startTime)
      .Field("pickupSound", &WeaponPickup::pickupSound)
      .Field("fullSound", &WeaponPickup::fullSound)
      .Field("weaponPickupReticle", &WeaponPickup::weaponPickupReticle)
      .Field("PlayerWeaponsComponent", &WeaponPickup::PlayerWeaponsComponent)
      .Op("PickUpItem", &WeaponPickup::PickUpItem);
}

HW_REGISTER_COMPONENT(WeaponPickup);

}  // namespace hw
