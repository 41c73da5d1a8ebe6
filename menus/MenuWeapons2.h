#pragma once
// The secondary weapon shop, scene "Weapons2": picks the secondary weapon ("Weapon2",
// then on to "Loading", which starts the level), sells the bow, katana, grenade, shield
// and the soldier, and sells their upgrades. The screen is rebuilt from the keys every
// frame.
#include "menus/Shop.h"
#include "platform/Audio.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/UI.h"

#include <array>

namespace hw {

class MenuWeapons2 : public Component {
 public:
  /// [opt] The purchase sound, played once at volume 1 on the AudioSource of this
  /// component's object (the scene puts one there).
  AudioClip cash;
  /// [opt every text and object below]
  Text* GoldText = nullptr;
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
  GameObject* SoldierOn = nullptr;
  GameObject* SoldierOff = nullptr;
  /// Read-out: purchase sounds started since the scene loaded (one per purchase).
  int cashPlays = 0;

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

  /// Writes "Weapon2" <- the weapon's number, then loads "Loading". Ownership is not tested.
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

  static void Describe(ComponentType<MenuWeapons2>& type);

 private:
  void SelectWeapon(const ShopWeapon& weapon);
  void BuyItem(std::string_view flag, int price);
  void UpgradeItem(const ShopUpgrade& upgrade);
  void PlayCash();
};

}  // namespace hw
