#pragma once
// What the two shop screens ("Weapons" and "Weapons2") have in common as components:
// the purchase sound, the gold text and soldier objects, and the select, buy and upgrade
// handlers made from the screen's own tables. `Screen` (the component deriving from this)
// supplies `kWeapons`, `kUpgrades`, `kPickKey` (the key its select buttons write) and
// `kNextScene` (where they go next).
#include "menus/Shop.h"
#include "platform/Audio.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"
#include "platform/SceneLoader.h"
#include "platform/UI.h"

#include <string>
#include <utility>

namespace hw {

/// Plays `clip` once at volume 1 on the screen object's AudioSource (logging when it has none).
void PlayPurchaseSound(Component& screen, const AudioClip& clip);

template <class Screen>
class ShopScreen : public Component {
 public:
  /// [opt] The purchase sound, played once at volume 1 on the AudioSource of this
  /// component's object (the scene puts one there).
  AudioClip cash;
  /// [opt every text and object below]
  Text* GoldText = nullptr;
  GameObject* SoldierOn = nullptr;
  GameObject* SoldierOff = nullptr;
  /// Read-out: purchase sounds started since the scene loaded (one per purchase).
  int cashPlays = 0;

  /// Writes the pick key <- the weapon's number, then loads the next scene. Ownership is
  /// not tested.
  template <size_t I>
  void Select() {
    Prefs().SetInt(Screen::kPickKey, Screen::kWeapons[I].number);
    Scenes().LoadScene(Screen::kNextScene);
  }
  template <size_t I>
  void Buy() {
    Purchased(TryBuy(Prefs(), Screen::kWeapons[I].flag, Screen::kWeapons[I].price));
  }
  template <size_t I>
  void Upgrade() {
    Purchased(TryUpgrade(Prefs(), Screen::kUpgrades[I]));
  }
  void BuySoldier() { Purchased(TryBuy(Prefs(), kSoldierFlag, kSoldierPrice)); }

 protected:
  /// Registers the shared fields and every handler of the screen's tables.
  static void DescribeShop(ComponentType<Screen>& type) {
    type.Field("cash", &ShopScreen::cash)
        .Field("GoldText", &ShopScreen::GoldText)
        .Field("SoldierOn", &ShopScreen::SoldierOn)
        .Field("SoldierOff", &ShopScreen::SoldierOff)
        .Field("cashPlays", &ShopScreen::cashPlays);
    [&]<size_t... I>(std::index_sequence<I...>) {
      (type.Op(std::string(Screen::kWeapons[I].select), &ShopScreen::template Select<I>), ...);
      // A weapon that needs no purchase (the pistol, the knife) has no buy handler.
      ((Screen::kWeapons[I].buy.empty()
            ? void()
            : void(type.Op(std::string(Screen::kWeapons[I].buy), &ShopScreen::template Buy<I>))),
       ...);
    }(std::make_index_sequence<Screen::kWeapons.size()>{});
    [&]<size_t... I>(std::index_sequence<I...>) {
      (type.Op(std::string(Screen::kUpgrades[I].key), &ShopScreen::template Upgrade<I>), ...);
    }(std::make_index_sequence<Screen::kUpgrades.size()>{});
    type.Op("BuySoldier", &ShopScreen::BuySoldier);
  }

 private:
  void Purchased(bool bought) {
    if (!bought) return;
    ++cashPlays;
    PlayPurchaseSound(*this, cash);
  }
};

}  // namespace hw
