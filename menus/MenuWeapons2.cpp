/*
 * Feeds the shared shop refresh with the secondary weapons' texts, locks and tables, collected
 * anew from the fields on each update.
 */
#include "menus/MenuWeapons2.h"

#include "platform/PrefStore.h"

namespace hw {

void MenuWeapons2::Update() {
  // Same order as kUpgrades, but not in pairs: knife, katana and shield have a damage text only.
  // Index 3 is therefore KatanaDamageText, matching "KatanaDamage".
  const std::array<Text*, 7> texts = {KnifeDamageText, BowAmmoText,       BowDamageText,   KatanaDamageText,
                                      GrenadeAmmoText, GrenadeDamageText, ShieldDamageText};
  // Follows kWeapons from its second entry on, as the knife has no lock object.
  const std::array<GameObject*, 4> locks = {Bowlock, Katanalock, Grenadelock, Shieldlock};
  RefreshShop(Prefs(), ShopView{GoldText, SoldierOn, SoldierOff, texts, kUpgrades, locks, kWeapons});
}

void MenuWeapons2::Describe(ComponentType<MenuWeapons2>& type) {
  DescribeShop(type);
  type.Field("KnifeDamageText", &MenuWeapons2::KnifeDamageText)
      .Field("BowAmmoText", &MenuWeapons2::BowAmmoText)
      .Field("BowDamageText", &MenuWeapons2::BowDamageText)
      .Field("KatanaDamageText", &MenuWeapons2::KatanaDamageText)
      .Field("GrenadeAmmoText", &MenuWeapons2::GrenadeAmmoText)
      .Field("GrenadeDamageText", &MenuWeapons2::GrenadeDamageText)
      .Field("ShieldDamageText", &MenuWeapons2::ShieldDamageText)
      .Field("Bowlock", &MenuWeapons2::Bowlock)
      .Field("Katanalock", &MenuWeapons2::Katanalock)
      .Field("Grenadelock", &MenuWeapons2::Grenadelock)
      .Field("Shieldlock", &MenuWeapons2::Shieldlock);
}

HW_REGISTER_COMPONENT(MenuWeapons2);

}  // namespace hw
