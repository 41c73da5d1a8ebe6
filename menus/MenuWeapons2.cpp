#include "menus/MenuWeapons2.h"

#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"

#include <utility>

namespace hw {

void MenuWeapons2::Update() {
  const std::array<Text*, 7> texts = {KnifeDamageText, BowAmmoText,       BowDamageText,   KatanaDamageText,
                                      GrenadeAmmoText, GrenadeDamageText, ShieldDamageText};
  const std::array<GameObject*, 4> locks = {Bowlock, Katanalock, Grenadelock, Shieldlock};
  RefreshShop(Prefs(), ShopView{GoldText, SoldierOn, SoldierOff, texts, kUpgrades, locks, kWeapons});
}

void MenuWeapons2::SelectWeapon(const ShopWeapon& weapon) {
  Prefs().SetInt("Weapon2", weapon.number);
  Scenes().LoadScene("Loading");
}

void MenuWeapons2::BuyItem(std::string_view flag, int price) {
  if (TryBuy(Prefs(), flag, price)) PlayCash();
}

void MenuWeapons2::UpgradeItem(const ShopUpgrade& upgrade) {
  if (TryUpgrade(Prefs(), upgrade)) PlayCash();
}

void MenuWeapons2::PlayCash() {
  ++cashPlays;
  AudioSource* source = gameObject().GetComponent<AudioSource>();
  if (!source) {
    log::Error("MenuWeapons2 on {}: no AudioSource on the object to play the purchase sound", gameObject().Path());
    return;
  }
  source->PlayOneShot(cash, 1);
}

namespace {
template <size_t... I>
void RegisterWeapons(ComponentType<MenuWeapons2>& type, std::index_sequence<I...>) {
  (type.Op(std::string(MenuWeapons2::kWeapons[I].select), &MenuWeapons2::Select<I>), ...);
  // The knife needs no purchase: every other weapon has a buy handler.
  ((MenuWeapons2::kWeapons[I].buy.empty() ? void()
                                          : void(type.Op(std::string(MenuWeapons2::kWeapons[I].buy),
                                                         &MenuWeapons2::Buy<I>))),
   ...);
}
template <size_t... I>
void RegisterUpgrades(ComponentType<MenuWeapons2>& type, std::index_sequence<I...>) {
  (type.Op(std::string(MenuWeapons2::kUpgrades[I].key), &MenuWeapons2::Upgrade<I>), ...);
}
}  // namespace

void MenuWeapons2::Describe(ComponentType<MenuWeapons2>& type) {
  type.Field("cash", &MenuWeapons2::cash)
      .Field("GoldText", &MenuWeapons2::GoldText)
      .Field("KnifeDamageText", &MenuWeapons2::KnifeDamageText)
      .Field("BowAmmoText", &MenuWeapons2::BowAmmoText)
      .Field("BowDamageText", &MenuWeapons2::BowDamageText)
      .Field("KatanaDamageText", &MenuWeapons2::KatanaDamageText)
      .Field("GrenadeAmmoText", &MenuWeapons2::GrenadeAmmoText)
      .Field("GrenadeDamageText", &MenuWeapons2::GrenadeDamageText)
      .Field("ShieldDamageText", &MenuWeapons2::ShieldDamageText)
      .Field("Bowlock", &MenuWeapons2::Bowlock)
      .Field("Katanalock", &MenuWeapons2::Katanalock)
      .Field("Grenadelock", &MenuWeapons2::Grenadelock)
      .Field("Shieldlock", &MenuWeapons2::Shieldlock)
      .Field("SoldierOn", &MenuWeapons2::SoldierOn)
      .Field("SoldierOff", &MenuWeapons2::SoldierOff)
      .Field("cashPlays", &MenuWeapons2::cashPlays);
  RegisterWeapons(type, std::make_index_sequence<kWeapons.size()>{});
  RegisterUpgrades(type, std::make_index_sequence<kUpgrades.size()>{});
  type.Op("BuySoldier", &MenuWeapons2::BuySoldier);
}

HW_REGISTER_COMPONENT(MenuWeapons2);

}  // namespace hw
