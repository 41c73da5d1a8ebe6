#pragma once
// The secondary weapon shop, scene "Weapons2": picks the secondary weapon ("Weapon2",
// then on to "Loading", which starts the level), sells the bow, katana, grenade, shield
// and the soldier, and sells their upgrades. The screen is rebuilt from the keys every
// frame.
#include "menus/ShopScreen.h"

#include <array>

namespace hw {

class MenuWeapons2 : public ShopScreen<MenuWeapons2> {
 public:
  static constexpr std::string_view kPickKey = "Weapon2";
  static constexpr std::string_view kNextScene = "Loading";
  /// [opt every text and object below]
  Text* KnifeDamageText = nullptr;
  Text* BowAmmoText = nullptr;
  Text* BowDamageText = nullptr;
  Text* KatanaDamageText = nullptr;
  Text* GrenadeAmmoText = nullptr;
  Text* GrenadeDamageText = nullptr;
  Text* ShieldDamageText = nullptr;
  GameObject* Bowlock = nullptr;
  GameObject* Katanalock = nullptr;
  GameObject* Grenadelock = nullptr;
  GameObject* Shieldlock = nullptr;

  // The secondary numbers are the level's weapon numbers: 1, 8, 9, 10, 13.
  static constexpr std::array<ShopWeapon, 5> kWeapons{{
      {"Knife", 1, "", "", 0},
      {"Bow", 8, "Bow", "BuyBow", 2000},
      {"Katana", 9, "Katana", "BuyKatana", 4000},
      {"Grenade", 10, "Grenade", "BuyGrenade", 8000},
      {"Shield", 13, "Shield", "BuyShield", 12000},
  }};
  static constexpr std::array<ShopUpgrade, 7> kUpgrades{{
      {"KnifeDamage", 99, 5, 100, "Damage +"},
      {"BowAmmo", 999, 10, 100, "Ammo +"},
      {"BowDamage", 99, 5, 300, "Damage +"},
      {"KatanaDamage", 99, 5, 500, "Damage +"},
      {"GrenadeAmmo", 999, 1, 200, "Ammo +"},
      {"GrenadeDamage", 99, 5, 600, "Damage +"},
      {"ShieldDamage", 99, 5, 900, "Damage +"},
  }};

  void Update() override;


  static void Describe(ComponentType<MenuWeapons2>& type);

};

}  // namespace hw
