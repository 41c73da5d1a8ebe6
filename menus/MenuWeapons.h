#pragma once
// The primary weapon shop, scene "Weapons": picks the primary weapon ("Weapon", then on
// to "Weapons2"), sells the firearms and the soldier, and sells ammunition and damage
// upgrades. The screen is rebuilt from the keys every frame.
#include "menus/Shop.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

#include <array>

namespace hw {

class MenuWeapons : public Component {
 public:
  /// [opt] The purchase sound, played once at volume 1 on the AudioSource of this
  /// component's object (the scene puts one there).
  AudioClip cash;
  /// [opt every text and object below]
  Text* GoldText = nullptr;
  Text* M1911AmmoText = nullptr;
  Text* M1911DamageText = nullptr;
  Text* ShotgunAmmoText = nullptr;
  Text* ShotgunDamageText = nullptr;
  Text* MP5AmmoText = nullptr;
  Text* MP5DamageText = nullptr;
  Text* AK47AmmoText = nullptr;
  Text* AK47DamageText = nullptr;
  Text* M4AmmoText = nullptr;
  Text* M4DamageText = nullptr;
  Text* SniperAmmoText = nullptr;
  Text* SniperDamageText = nullptr;
  GameObject* Shotgunlock = nullptr;
  GameObject* MP5lock = nullptr;
  GameObject* AK47lock = nullptr;
  GameObject* M4lock = nullptr;
  GameObject* Sniperlock = nullptr;
  GameObject* SoldierOn = nullptr;
  GameObject* SoldierOff = nullptr;
  /// Read-out: purchase sounds started since the scene loaded (one per purchase).
  int cashPlays = 0;

  static constexpr std::array<ShopWeapon, 6> kWeapons{{
      {"M1911", 2, "", "", 0},
      {"Shotgun", 3, "Shotgun", "BuyShotgun", 2000},
      {"MP5", 4, "MP5", "BuyMP5", 4000},
      {"AK47", 5, "AK47", "BuyAK47", 6000},
      {"M4", 6, "M4", "BuyM4", 8000},
      {"Sniper", 7, "Sniper", "BuySniper", 15000},
  }};
  static constexpr std::array<ShopUpgrade, 12> kUpgrades{{
      {"M1911Ammo", 999, 10, 100, "Ammo +"},
      {"M1911Damage", 499, 5, 200, "Damage +"},
      {"ShotgunAmmo", 999, 10, 200, "Ammo +"},
      {"ShotgunDamage", 499, 5, 300, "Damage +"},
      {"MP5Ammo", 999, 10, 400, "Ammo +"},
      {"MP5Damage", 499, 5, 500, "Damage +"},
      {"AK47Ammo", 999, 10, 600, "Ammo +"},
      {"AK47Damage", 499, 5, 700, "Damage +"},
      {"M4Ammo", 999, 10, 800, "Ammo +"},
      {"M4Damage", 499, 5, 900, "Damage +"},
      {"SniperAmmo", 999, 5, 800, "Ammo +"},
      {"SniperDamage", 499, 2, 900, "Damage +"},
  }};

  void Update() override;

  /// Writes "Weapon" <- the weapon's number, then loads "Weapons2". Ownership is not tested.
  template <size_t I>
  void Select() {
    SelectWeapon(kWeapons[I]);
  }
  template <size_t I>
  void Buy() {
    BuyItem(kWeapons[I].flag, kWeapons[I].price);
  }
  template <size_t I>
  void Upgrade() {
    UpgradeItem(kUpgrades[I]);
  }
  void BuySoldier() { BuyItem(kSoldierFlag, kSoldierPrice); }

  static void Describe(ComponentType<MenuWeapons>& type);

 private:
  void SelectWeapon(const ShopWeapon& weapon);
  void BuyItem(std::string_view flag, int price);
  void UpgradeItem(const ShopUpgrade& upgrade);
  void PlayCash();
};

}  // namespace hw
