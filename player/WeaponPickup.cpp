/*
 * Turns a use of the pickup into a new weapon, ammunition for a held one, or a refusal that only
 * plays a sound. PickUpItem looks up the weapon and decides; for a new one, TakeWeapon first makes
 * room if needed, with WeaponToLeave choosing what goes. The haveWeapon flags on the inventory's
 * weapons are the state these steps share.
 */
#include "player/WeaponPickup.h"

#include "platform/World.h"
#include "player/PickupSupport.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace hw {

void WeaponPickup::Start() {
  pickup::IgnorePlayer(*this, PlayerWeaponsComponent);
}

void WeaponPickup::PickUpItem(GameObject* /*user*/) {
  // Taken already this frame: it is only waiting to be removed.
  if (gameObject().destroyed()) return;
  WeaponBehavior* weapon = pickup::Weapon(*this, PlayerWeaponsComponent, weaponObj, weaponNumber);
  if (!weapon) return;
  if (weapon->haveWeapon) {
    // A pickup that stays gives its weapon again and again, never its ammunition.
    if (!removeOnUse || !pickup::AddAmmunition(*weapon, 0)) {
      pickup::PlayAt(*this, fullSound, playSound);
      return;
    }
  } else {
    TakeWeapon(*PlayerWeaponsComponent, *weapon);
  }
  pickup::PlayAt(*this, pickupSound, playSound);
  if (removeOnUse) world().Destroy(gameObject());
}

// Prefers the weapon in hand, then searches upward with wraparound: with 5 slots and current 3 it
// tries 3, 4, 0, 1, 2. Gives -1 when none can be dropped.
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
  // A weapon that doesn't count toward the total never pushes another out.
  if (inventory.totalWeapons >= inventory.maxWeapons && weapon.addsToTotalWeaps) {
    const int leave = WeaponToLeave(inventory);
    if (WeaponBehavior* left = inventory.WeaponAt(leave)) {
      // A weapon is dropped into the level only if neither it nor the new one is a duplicate.
      // Otherwise it just stops being held, so a pickup that stays can't be used to multiply
      // weapons.
      if (removeOnUse && !left->dropWillDupe && !weapon.dropWillDupe) {
        inventory.DropWeapon(leave);
      } else {
        left->haveWeapon = false;
      }
    }
  }
  // Marked as held before the selection starts and the totals are updated, so both see the new
  // state.
  weapon.haveWeapon = true;
  // Remembered for a later exchange, when this weapon may be the one to leave.
  weapon.dropWillDupe = !removeOnUse;
  inventory.StartSelectWeapon(weapon.weaponNumber, false, false);
  inventory.UpdateTotalWeapons();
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
