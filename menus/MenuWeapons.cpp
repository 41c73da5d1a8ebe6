/*
 * Gathers this screen's texts and locks into arrays and passes them, with the weapon and upgrade
 * tables, to the shared shop refresh. The arrays are rebuilt from the fields on each update, so a
 * reassigned field is picked up at the next one.
 */
#include "menus/MenuWeapons.h"

#include "platform/PrefStore.h"

namespace hw {

void MenuWeapons::Update() {
  // Same order as kUpgrades, ammunition before damage for each weapon: index 4 is MP5AmmoText here
  // and "MP5Ammo" there. A new upgrade needs its text at the matching place.
  const std::array<Text*, 12> texts = {M1911AmmoText, M1911DamageText, ShotgunAmmoText, ShotgunDamageText,
                                       MP5AmmoText,   MP5DamageText,   AK47AmmoText,    AK47DamageText,
                                       M4AmmoText,    M4DamageText,    SniperAmmoText,  SniperDamageText};
  // Follows kWeapons from its second entry on; the first, M1911, has no lock object.
  const std::array<GameObject*, 5> locks = {Shotgunlock, MP5lock, AK47lock, M4lock, Sniperlock};
  RefreshShop(Prefs(), ShopView{GoldText, SoldierOn, SoldierOff, texts, kUpgrades, locks, kWeapons});
}

void MenuWeapons::Describe(ComponentType<MenuWeapons>& type) {
  DescribeShop(type);
  type.Field("M1911AmmoText", &MenuWeapons::M1911AmmoText)
      .Field("M1911DamageText", &MenuWeapons::M1911DamageText)
      .Field("ShotgunAmmoText", &MenuWeapons::ShotgunAmmoText)
      .Field("ShotgunDamageText", &MenuWeapons::ShotgunDamageText)
      .Field("MP5AmmoText", &MenuWeapons::MP5AmmoText)
      .Field("MP5DamageText", &MenuWeapons::MP5DamageText)
      .Field("AK47AmmoText", &MenuWeapons::AK47AmmoText)
      .Field("AK47DamageText", &MenuWeapons::AK47DamageText)
      .Field("M4AmmoText", &MenuWeapons::M4AmmoText)
      .Field("M4DamageText", &MenuWeapons::M4DamageText)
      .Field("SniperAmmoText", &MenuWeapons::SniperAmmoText)
      .Field("SniperDamageText", &MenuWeapons::SniperDamageText)
      .Field("Shotgunlock", &MenuWeapons::Shotgunlock)
      .Field("MP5lock", &MenuWeapons::MP5lock)
      .Field("AK47lock", &MenuWeapons::AK47lock)
      .Field("M4lock", &MenuWeapons::M4lock)
      .Field("Sniperlock", &MenuWeapons::Sniperlock);
}

HW_REGISTER_COMPONENT(MenuWeapons);

}  // namespace hw
