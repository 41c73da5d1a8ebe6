#pragma once
// The primary weapon shop, scene "Weapons": picks the primary weapon ("Weapon", then on
// to "Weapons2"), sells the firearms and the soldier, and sells ammunition and damage
// upgrades. The screen is rebuilt from the keys every frame.
#include "menus/ShopScreen.h"

#include <array>

namespace hw {

class MenuWeapons : public ShopScreen<MenuWeapons> {
 public:
  static constexpr std::string_view kPickKey = "Weapon";
  static constexpr std::string_view kNextScene = "Weapons2";
  /// [opt every text and object below]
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


  static void Describe(ComponentType<MenuWeapons>& type);

};

}  // namespace hw
