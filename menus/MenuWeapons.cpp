#include "menus/MenuWeapons.h"

#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"

#include <utility>

namespace hw {

void MenuWeapons::Update() {
  const std::array<Text*, 12> texts = {M1911AmmoText, M1911DamageText, ShotgunAmmoText, ShotgunDamageText,
                                       MP5AmmoText,   MP5DamageText,   AK47AmmoText,    AK47DamageText,
                                       M4AmmoText,    M4DamageText,    SniperAmmoText,  SniperDamageText};
  const std::array<GameObject*, 5> locks = {Shotgunlock, MP5lock, AK47lock, M4lock, Sniperlock};
  RefreshShop(Prefs(), ShopView{GoldText, SoldierOn, SoldierOff, texts, kUpgrades, locks, kWeapons});
}

void MenuWeapons::SelectWeapon(const ShopWeapon& weapon) {
  Prefs().SetInt("Weapon", weapon.number);
  Scenes().LoadScene("Weapons2");
}

void MenuWeapons::BuyItem(std::string_view flag, int price) {
  if (TryBuy(Prefs(), flag, price)) PlayCash();
}

void MenuWeapons::UpgradeItem(const ShopUpgrade& upgrade) {
  if (TryUpgrade(Prefs(), upgrade)) PlayCash();
}

void MenuWeapons::PlayCash() {
  ++cashPlays;
  AudioSource* source = gameObject().GetComponent<AudioSource>();
  if (!source) {
    log::Error("MenuWeapons on {}: no AudioSource on the object to play the purchase sound", gameObject().Path());
    return;
  }
  source->PlayOneShot(cash, 1);
}

namespace {
template <size_t... I>
void RegisterWeapons(ComponentType<MenuWeapons>& type, std::index_sequence<I...>) {
  (type.Op(std::string(MenuWeapons::kWeapons[I].select), &MenuWeapons::Select<I>), ...);
  // The pistol needs no purchase: every other weapon has a buy handler.
  ((MenuWeapons::kWeapons[I].buy.empty() ? void()
                                         : void(type.Op(std::string(MenuWeapons::kWeapons[I].buy),
                                                        &MenuWeapons::Buy<I>))),
   ...);
}
template <size_t... I>
void RegisterUpgrades(ComponentType<MenuWeapons>& type, std::index_sequence<I...>) {
  (type.Op(std::string(MenuWeapons::kUpgrades[I].key), &MenuWeapons::Upgrade<I>), ...);
}
}  // namespace

void MenuWeapons::Describe(ComponentType<MenuWeapons>& type) {
  type.Field("cash", &MenuWeapons::cash)
      .Field("GoldText", &MenuWeapons::GoldText)
      .Field("M1911AmmoText", &MenuWeapons::M1911AmmoText)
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
      .Field("Sniperlock", &MenuWeapons::Sniperlock)
      .Field("SoldierOn", &MenuWeapons::SoldierOn)
      .Field("SoldierOff", &MenuWeapons::SoldierOff)
      .Field("cashPlays", &MenuWeapons::cashPlays);
  RegisterWeapons(type, std::make_index_sequence<kWeapons.size()>{});
  RegisterUpgrades(type, std::make_index_sequence<kUpgrades.size()>{});
  type.Op("BuySoldier", &MenuWeapons::BuySoldier);
}

HW_REGISTER_COMPONENT(MenuWeapons);

}  // namespace hw
