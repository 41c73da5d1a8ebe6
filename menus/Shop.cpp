/*
 * Carries out the shop's trades on the stored progress keys and mirrors those keys on screen. The
 * trade functions report success, on which the screen plays its sound; RefreshShop reads the same
 * keys, so a purchase appears at the next refresh without being passed on.
 */
#include "menus/Shop.h"

#include "menus/ShopScreen.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "progress/GoldArithmetic.h"

#include <fmt/format.h>

namespace hw {

std::string GoldLabel(int gold) {
  std::string label = fmt::format("Gold: {}", gold);
  if (gold < 1) label = "Gold: 0";
  return label;
}

bool TryUpgrade(PrefStore& prefs, const ShopUpgrade& upgrade) {
  // The limit is tested before the step is added, so a key may end above it: with limit 100 and
  // step 10, a key at 100 still rises to 110.
  if (prefs.GetInt(upgrade.key) > upgrade.limit) return false;
  if (prefs.GetInt("Gold") < upgrade.price) return false;
  AddToKey(prefs, upgrade.key, upgrade.step);
  AddToKey(prefs, "Gold", -upgrade.price);
  return true;
}

bool TryBuy(PrefStore& prefs, std::string_view flag, int price) {
  if (prefs.GetInt("Gold") < price) return false;
  prefs.SetInt(flag, 1);
  AddToKey(prefs, "Gold", -price);
  return true;
}

void RefreshShop(const PrefStore& prefs, const ShopView& view) {
  if (view.goldText) view.goldText->text = GoldLabel(prefs.GetInt("Gold"));
  if (prefs.GetInt(kSoldierFlag) == 1) {
    if (view.soldierOn) view.soldierOn->SetActive(true);
    if (view.soldierOff) view.soldierOff->SetActive(false);
  }
  for (size_t i = 0; i < view.upgrades.size() && i < view.upgradeTexts.size(); ++i) {
    if (Text* text = view.upgradeTexts[i]) {
      text->text = fmt::format("{}{}", view.upgrades[i].prefix, prefs.GetInt(view.upgrades[i].key));
    }
  }
  size_t lock = 0;
  for (const ShopWeapon& weapon : view.weapons) {
    if (weapon.flag.empty()) continue;
    GameObject* object = lock < view.locks.size() ? view.locks[lock] : nullptr;
    // Advances even when the lock is null or missing, so later weapons keep their own lock
    // objects.
    ++lock;
    if (object && prefs.GetInt(weapon.flag) == 1) object->SetActive(false);
  }
}

void PlayPurchaseSound(Component& screen, const AudioClip& clip) {
  AudioSource* source = screen.gameObject().GetComponent<AudioSource>();
  // By now the purchase is already written; without a source only the sound is lost.
  if (!source) {
    log::Error("{} on {}: no AudioSource on the object to play the purchase sound", screen.typeName(),
               screen.gameObject().Path());
    return;
  }
  source->PlayOneShot(clip, 1);
}

}  // namespace hw
