/*
 * Reaches the weapon's fields through by-name accessors on its "WeaponBehavior" component, so this
 * code needs no definition of that class. Both functions that change a weapon look the component
 * up first and return false before any write when it is missing. InventoryWeapon finds a weapon
 * object by index in the registered `weaponOrder` list.
 */
#include "level/LevelWeapons.h"

#include "platform/NamedField.h"
#include "platform/Object.h"
#include "player/FPSPlayer.h"
#include "progress/GoldArithmetic.h"

#include <vector>

namespace hw {

namespace {
// SEAM: by name until WeaponBehavior and PlayerWeapons are built (see the header).
const NamedField<bool> kHaveWeapon{"haveWeapon"};
const NamedField<int> kAmmo{"ammo"};
const NamedField<int> kDamage{"damage"};

Component* WeaponComponent(GameObject& weapon) { return weapon.GetComponent("WeaponBehavior"); }
}  // namespace

bool GiveLoadoutWeapon(GameObject& weapon, int ammoBonus, int damageBonus) {
  Component* w = WeaponComponent(weapon);
  if (!w) return false;
  kHaveWeapon.Set(w, true);
  kAmmo.Set(w, SaturatingAdd(kAmmo.Get(w), ammoBonus));
  kDamage.Set(w, SaturatingAdd(kDamage.Get(w), damageBonus));
  return true;
}

GameObject* InventoryWeapon(const FPSPlayer& player, int number) {
  Component* inventory = player.PlayerWeaponsComponent;
  const FieldInfo* order = inventory && inventory->typeInfo() ? inventory->typeInfo()->FindField("weaponOrder") : nullptr;
  if (!order || number < 0) return nullptr;
  const Value list = order->get(*inventory);
  const auto* entries = list.get<Value::List>();
  // Negative numbers were turned away above, so the cast cannot wrap one into a huge index. With 3
  // entries, 0 to 2 pass and 3 gives null.
  if (!entries || static_cast<size_t>(number) >= entries->size()) return nullptr;
  GameObject* const* entry = (*entries)[static_cast<size_t>(number)].get<GameObject*>();
  return entry ? *entry : nullptr;
}

bool AddKillRewardAmmo(GameObject& weapon, int amount) {
  Component* w = WeaponComponent(weapon);
  if (!w) return false;
  int ammo = SaturatingAdd(kAmmo.Get(w), amount);
  if (ammo >= 1000) ammo = kKillRewardAmmoCap;
  kAmmo.Set(w, ammo);
  return true;
}

}  // namespace hw
