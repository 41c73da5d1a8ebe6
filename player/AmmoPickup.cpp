/*
 * Handles the use action on an ammunition box: it looks up the target weapon, tries to add rounds
 * to it, and lets the result choose the sound and whether the box goes.
 */
#include "player/AmmoPickup.h"

#include "platform/World.h"
#include "player/PickupSupport.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

namespace hw {

void AmmoPickup::Start() {
  pickup::IgnorePlayer(*this, PlayerWeaponsComponent);
}

void AmmoPickup::PickUpItem(GameObject* /*user*/) {
  // Destroy only marks the box until the end of the frame, so without this check a second use in
  // that frame would add the rounds again.
  if (gameObject().destroyed()) return;
  WeaponBehavior* weapon = pickup::Weapon(*this, PlayerWeaponsComponent, weaponObj, weaponNumber);
  if (!weapon) return;
  // Rounds for a gun the player does not carry stay where they are.
  if (!weapon->haveWeapon || !pickup::AddAmmunition(*weapon, ammoToAdd)) {
    // An uncarried weapon short-circuits the test, so its reserve is left untouched.
    pickup::PlayAt(*this, fullSound, playSound);
    return;
  }
  pickup::PlayAt(*this, pickupSound, playSound);
  if (removeOnUse) world().Destroy(gameObject());
}

void AmmoPickup::Describe(ComponentType<AmmoPickup>& type) {
  type.Field("weaponObj", &AmmoPickup::weaponObj)
      .Field("weaponNumber", &AmmoPickup::weaponNumber)
      .Field("ammoToAdd", &AmmoPickup::ammoToAdd)
      .Field("removeOnUse", &AmmoPickup::removeOnUse)
      .Field("pickupSound", &AmmoPickup::pickupSound)
      .Field("fullSound", &AmmoPickup::fullSound)
      .Field("PlayerWeaponsComponent", &AmmoPickup::PlayerWeaponsComponent)
      .Op("PickUpItem", &AmmoPickup::PickUpItem);
}

HW_REGISTER_COMPONENT(AmmoPickup);

}  // namespace hw
