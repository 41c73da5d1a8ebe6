#pragma once
// The rules the two shop screens ("Weapons" and "Weapons2") share: upgrades, purchases
// and the per-frame refresh of the screen from the progress keys. The shop keeps no
// state: every press reads the keys at that moment.
#include "platform/Object.h"
#include "platform/UI.h"

#include <span>
#include <string>
#include <string_view>

namespace hw {

class PrefStore;

/// One upgrade button: raises `key` by `step` for `price` gold while the key is at most
/// `limit`; its text shows `prefix` and the key's value.
struct ShopUpgrade {
  std::string_view key;  // also the handler's name
  int limit;
  int step;
  int price;  // [Units: gold]
  std::string_view prefix;
};

/// One weapon of a screen: its select handler writes `number` into the screen's pick key;
/// a weapon with an ownership `flag` has a buy handler `buy` at `price` and a lock object.
struct ShopWeapon {
  std::string_view select;
  int number;
  std::string_view flag;  // empty: needs no purchase
  std::string_view buy;
  int price;  // [Units: gold]
};

/// The soldier, sold on both screens.
inline constexpr std::string_view kSoldierFlag = "Soldier";
inline constexpr int kSoldierPrice = 10000;

/// "Gold: N"; any gold below 1 reads "Gold: 0".
std::string GoldLabel(int gold);

/// Refuses (false, nothing written) when the key is above the limit or "Gold" is below
/// the price; else writes key <- key + step, then "Gold" <- "Gold" - price.
bool TryUpgrade(PrefStore& prefs, const ShopUpgrade& upgrade);
/// Refuses (false) when "Gold" is below `price`; else writes `flag` <- 1, then
/// "Gold" <- "Gold" - price. The flag is not tested first: buying again charges again.
bool TryBuy(PrefStore& prefs, std::string_view flag, int price);

/// What a screen shows, rebuilt every frame.
struct ShopView {
  Text* goldText = nullptr;
  GameObject* soldierOn = nullptr;
  GameObject* soldierOff = nullptr;
  /// One text per upgrade, in the same order. Null entries are skipped.
  std::span<Text* const> upgradeTexts;
  std::span<const ShopUpgrade> upgrades;
  /// One lock object per weapon that has a flag, in the order of `weapons` (skipping
  /// those without). Null entries are skipped.
  std::span<GameObject* const> locks;
  std::span<const ShopWeapon> weapons;
};

/// The per-frame refresh, in order: the gold text; the soldier objects when "Soldier"
/// is 1; the upgrade texts; the lock objects of owned weapons made inactive (never made
/// active again).
void RefreshShop(const PrefStore& prefs, const ShopView& view);

}  // namespace hw
