// The two shop screens on the real scenes: prices, refusals, upgrade limits, the order of
// writes, and the screen rebuilt from the keys.
#include "menus/FrontEndFixture.h"
#include "menus/MenuWeapons.h"
#include "menus/MenuWeapons2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Clicks the buttons of the two shop scenes with a chosen amount of gold and reads back the
// written keys, the texts, the locks and the count of purchase sounds. The upgrade tests walk the
// game's own tables, joined by AllUpgrades, and this lookup picks the scene that holds each
// button. TakeWrites hands over the writes since its last call, so tests call it just before a
// click to drop their own set-up. The last test needs no scene: it calls the upgrade directly on a
// bare object.
const char* SceneOf(const ShopUpgrade& u) {
  for (const ShopUpgrade& p : MenuWeapons::kUpgrades) {
    if (p.key == u.key) return "Weapons";
  }
  return "Weapons2";
}

// The first screen's upgrades come before the second's, each in table order. The price table test
// compares by index and relies on this.
std::vector<ShopUpgrade> AllUpgrades() {
  std::vector<ShopUpgrade> all(MenuWeapons::kUpgrades.begin(), MenuWeapons::kUpgrades.end());
  all.insert(all.end(), MenuWeapons2::kUpgrades.begin(), MenuWeapons2::kUpgrades.end());
  return all;
}

// The count belongs to the component of the open screen, so it starts from zero with each new
// scene. Any scene other than "Weapons" is taken to be "Weapons2".
int CashPlays(const FrontEnd& fe) {
  if (fe.world.ActiveScene() == "Weapons") return fe.Find<MenuWeapons>().cashPlays;
  return fe.Find<MenuWeapons2>().cashPlays;
}

TEST(Shop, TheUpgradeTableHasThePricesStepsAndLimitsOfTheGame) {
  struct Row {
    const char* key;
    int limit, step, price;
  };
  // The limit is the highest value from which one more step can still be bought, not the highest
  // value that can be reached. Damage at 495 with limit 499 and step 5 goes to 500, and 500 is
  // then refused.
  const Row expected[] = {
      {"M1911Ammo", 999, 10, 100},   {"M1911Damage", 499, 5, 200},  {"ShotgunAmmo", 999, 10, 200},
      {"ShotgunDamage", 499, 5, 300}, {"MP5Ammo", 999, 10, 400},     {"MP5Damage", 499, 5, 500},
      {"AK47Ammo", 999, 10, 600},    {"AK47Damage", 499, 5, 700},   {"M4Ammo", 999, 10, 800},
      {"M4Damage", 499, 5, 900},     {"SniperAmmo", 999, 5, 800},   {"SniperDamage", 499, 2, 900},
      {"KnifeDamage", 99, 5, 100},   {"BowAmmo", 999, 10, 100},     {"BowDamage", 99, 5, 300},
      {"KatanaDamage", 99, 5, 500},  {"GrenadeAmmo", 999, 1, 200},  {"GrenadeDamage", 99, 5, 600},
      {"ShieldDamage", 99, 5, 900},
  };
  const auto all = AllUpgrades();
  // Must hold before the loop, which indexes both tables with the same i.
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].key, expected[i].key);
    EXPECT_EQ(all[i].limit, expected[i].limit) << expected[i].key;
    EXPECT_EQ(all[i].step, expected[i].step) << expected[i].key;
    EXPECT_EQ(all[i].price, expected[i].price) << expected[i].key;
  }
}

TEST(Shop, AnUpgradeIsRefusedOneGoldShortAndBoughtAtExactlyThePrice) {
  for (const ShopUpgrade& u : AllUpgrades()) {
    const std::string key(u.key);
    FrontEnd fe;
    // One gold short is the nearest refusal, so a comparison that is off by one would fail here or
    // at the exact price below.
    fe.prefs.SetInt("Gold", u.price - 1);
    fe.Open(SceneOf(u));
    fe.prefs.TakeWrites();
    fe.Click(key);
    EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty()) << key;
    EXPECT_EQ(CashPlays(fe), 0) << key;

    // The scene stays open while the gold changes, so the second click has to read the key again
    // rather than use the amount seen at the start.
    fe.prefs.SetInt("Gold", u.price);
    fe.prefs.TakeWrites();
    fe.Click(key);
    // The upgrade is written first and the gold after it. The key was unset and counts from 0, so
    // its new value is a single step, and the exact price leaves 0.
    EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre(key + "=" + std::to_string(u.step), "Gold=0")) << key;
    EXPECT_EQ(CashPlays(fe), 1) << key;
    EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 0");
    EXPECT_EQ(fe.TextOf(key + "Text"), std::string(u.prefix) + std::to_string(u.step));
  }
}

TEST(Shop, UpgradesStopAtTheirHighestValue) {
  struct Case {
    const char* key;
    int start, presses, expected;
  };
  // Most rows end on a round number, but BowAmmo at 999 is still within its limit, so one press
  // gives 1009 and the second is refused. KnifeDamage needs 20 of its 50 presses to reach 100; the
  // other 30 must change nothing.
  const Case cases[] = {
      {"M1911Ammo", 990, 1, 1000},    {"M1911Ammo", 1000, 3, 1000},   {"M1911Damage", 0, 200, 500},
      {"SniperDamage", 0, 300, 500},  {"SniperAmmo", 0, 300, 1000},   {"GrenadeAmmo", 0, 1200, 1000},
      {"KnifeDamage", 0, 50, 100},    {"ShieldDamage", 95, 5, 100},   {"BowAmmo", 999, 2, 1009},
  };
  const auto all = AllUpgrades();
  for (const Case& c : cases) {
    const ShopUpgrade* u = nullptr;
    for (const ShopUpgrade& each : all) {
      if (each.key == c.key) u = &each;
    }
    ASSERT_NE(u, nullptr);
    FrontEnd fe;
    fe.prefs.SetInt(c.key, c.start);
    // Enough gold for every press, so only the limit can refuse one. The dearest row, GrenadeAmmo,
    // spends 1000 * 200 = 200000.
    fe.prefs.SetInt("Gold", INT_MAX);
    fe.Open(SceneOf(*u));
    Button& button = *fe.Object(c.key).GetComponent<Button>();
    int bought = 0;
    for (int i = 0; i < c.presses; ++i) {
      // A press counts as bought only if the value moved, and then it must have moved by exactly
      // one step.
      const int before = fe.prefs.GetInt(c.key);
      button.Press();
      if (fe.prefs.GetInt(c.key) != before) {
        ++bought;
        EXPECT_EQ(fe.prefs.GetInt(c.key), before + u->step) << c.key;
      }
    }
    EXPECT_EQ(fe.prefs.GetInt(c.key), c.expected) << c.key << " from " << c.start;
    // Refused presses must cost nothing. M1911Ammo starting at 1000 buys 0 times and keeps all its
    // gold.
    EXPECT_EQ(fe.prefs.GetInt("Gold"), INT_MAX - bought * u->price) << c.key;
  }
}

TEST(Shop, SniperDamageMovesInStepsOfTwo) {
  FrontEnd fe;
  fe.prefs.SetInt("Gold", INT_MAX);
  fe.Open("Weapons");
  // 250 purchases, with the key and its text checked after each one, so a skipped or doubled step
  // is caught where it happens.
  for (int expected = 2; expected <= 500; expected += 2) {
    fe.Click("SniperDamage");
    ASSERT_EQ(fe.prefs.GetInt("SniperDamage"), expected);
    ASSERT_EQ(fe.TextOf("SniperDamageText"), "Damage +" + std::to_string(expected));
  }
  // At 500 the value is past the limit of 499, so this press is refused.
  fe.Click("SniperDamage");
  EXPECT_EQ(fe.prefs.GetInt("SniperDamage"), 500);
}

// One buy button with the key it sets to 1. The soldier is sold on both screens under the same key
// and price, and has no lock to hide.
struct BuyCase {
  const char* scene;
  const char* button;
  const char* flag;
  int price;
  const char* lock;  // "" : none on this screen
};
const BuyCase kBuyCases[] = {
    {"Weapons", "BuyShotgun", "Shotgun", 2000, "Shotgunlock"},
    {"Weapons", "BuyMP5", "MP5", 4000, "MP5lock"},
    {"Weapons", "BuyAK47", "AK47", 6000, "AK47lock"},
    {"Weapons", "BuyM4", "M4", 8000, "M4lock"},
    {"Weapons", "BuySniper", "Sniper", 15000, "Sniperlock"},
    {"Weapons", "BuySoldier", "Soldier", 10000, ""},
    {"Weapons2", "BuyBow", "Bow", 2000, "Bowlock"},
    {"Weapons2", "BuyKatana", "Katana", 4000, "Katanalock"},
    {"Weapons2", "BuyGrenade", "Grenade", 8000, "Grenadelock"},
    {"Weapons2", "BuyShield", "Shield", 12000, "Shieldlock"},
    {"Weapons2", "BuySoldier", "Soldier", 10000, ""},
};

TEST(Shop, APurchaseIsRefusedOneGoldShortAndChargesAgainWhenRepeated) {
  for (const BuyCase& c : kBuyCases) {
    const std::string flag(c.flag);
    FrontEnd fe;
    fe.prefs.SetInt("Gold", c.price - 1);
    fe.Open(c.scene);
    fe.prefs.TakeWrites();
    fe.Click(c.button);
    EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty()) << c.button;
    EXPECT_EQ(CashPlays(fe), 0) << c.button;
    if (*c.lock) {
      EXPECT_TRUE(fe.Active(c.lock)) << c.button;
    }

    // Enough for exactly two purchases: for the Bow, 4000 falls to 2000 and then to 0.
    fe.prefs.SetInt("Gold", 2 * c.price);
    fe.prefs.TakeWrites();
    fe.Click(c.button);
    // The owned flag is written before the gold, the same order as for upgrades.
    EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre(flag + "=1", "Gold=" + std::to_string(c.price))) << c.button;
    if (*c.lock) {
      EXPECT_FALSE(fe.Active(c.lock)) << c.button;
    }
    // Owned already: the flag is not tested, so it charges again.
    fe.Click(c.button);
    EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre(flag + "=1", "Gold=0")) << c.button;
    // Both purchases play the sound; the refused one before them did not.
    EXPECT_EQ(CashPlays(fe), 2) << c.button;
    EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 0");
  }
}

TEST(Shop, NegativeGoldShowsAsZeroAndBuysNothing) {
  for (const char* scene : {"Weapons", "Weapons2"}) {
    FrontEnd fe;
    fe.prefs.SetInt("Gold", -500);
    fe.Open(scene);
    fe.prefs.TakeWrites();
    EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 0");
    fe.Click("BuySoldier");
    // The soldier button is on both screens, but the upgrades differ, so each screen gets one of
    // its own. Both cost 100.
    fe.Click(std::string(scene) == "Weapons" ? "M1911Ammo" : "KnifeDamage");
    EXPECT_THAT(fe.prefs.TakeWrites(), IsEmpty());
    fe.prefs.SetInt("Gold", 1);
    // The gold text follows the key on the next frame, without a purchase to trigger it.
    fe.Frames(1);
    EXPECT_EQ(fe.TextOf("GoldText"), "Gold: 1");
  }
}

TEST(Shop, BeforeAnyPurchaseEveryTextShowsItsPrefixAndZero) {
  for (const ShopUpgrade& u : AllUpgrades()) {
    // No key is set, so this also checks that a missing upgrade key reads as 0.
    FrontEnd fe;
    fe.Open(SceneOf(u));
    EXPECT_EQ(fe.TextOf(std::string(u.key) + "Text"), std::string(u.prefix) + "0");
  }
}

TEST(Shop, OwnedFlagsHideTheirLocksAndTheSoldierShowsOnlyAtExactlyOne) {
  FrontEnd fe;
  fe.prefs.SetInt("MP5", 1);
  fe.prefs.SetInt("Sniper", 2);  // only exactly 1 counts as owned
  fe.prefs.SetInt("Soldier", 2);
  fe.Open("Weapons");
  EXPECT_TRUE(fe.Active("Shotgunlock"));
  EXPECT_FALSE(fe.Active("MP5lock"));
  EXPECT_TRUE(fe.Active("Sniperlock"));
  EXPECT_FALSE(fe.Active("SoldierOn"));
  EXPECT_TRUE(fe.Active("SoldierOff"));
  fe.prefs.SetInt("Soldier", 1);
  // The soldier's key is read again while the screen is open, so one frame is enough to swap the
  // two pictures.
  fe.Frames(1);
  EXPECT_TRUE(fe.Active("SoldierOn"));
  EXPECT_FALSE(fe.Active("SoldierOff"));
  // Never shown again, and the soldier is left as it is.
  fe.prefs.SetInt("MP5", 0);
  fe.prefs.SetInt("Soldier", 0);
  // Both changes go one way only: putting the keys back to 0 neither shows the lock again nor
  // removes the soldier.
  fe.Frames(1);
  EXPECT_FALSE(fe.Active("MP5lock"));
  EXPECT_TRUE(fe.Active("SoldierOn"));
}

TEST(Shop, SelectButtonsWriteTheWeaponNumberAndMoveOn) {
  struct Case {
    const char* scene;
    const char* button;
    const char* write;
    const char* next;
  };
  // The first screen writes "Weapon" and leads to the second, which writes "Weapon2" and leads to
  // "Loading". The second screen's numbers have gaps, so they cannot be worked out from the button
  // order.
  const Case cases[] = {
      {"Weapons", "M1911", "Weapon=2", "Weapons2"},   {"Weapons", "Shotgun", "Weapon=3", "Weapons2"},
      {"Weapons", "MP5", "Weapon=4", "Weapons2"},     {"Weapons", "AK47", "Weapon=5", "Weapons2"},
      {"Weapons", "M4", "Weapon=6", "Weapons2"},      {"Weapons", "Sniper", "Weapon=7", "Weapons2"},
      {"Weapons2", "Knife", "Weapon2=1", "Loading"},  {"Weapons2", "Bow", "Weapon2=8", "Loading"},
      {"Weapons2", "Katana", "Weapon2=9", "Loading"}, {"Weapons2", "Grenade", "Weapon2=10", "Loading"},
      {"Weapons2", "Shield", "Weapon2=13", "Loading"},
  };
  for (const Case& c : cases) {
    FrontEnd fe;
    fe.prefs.SetInt("Map", 7);  // keeps the router in "Loading", so the scene can be checked
    fe.Open(c.scene);
    fe.prefs.TakeWrites();
    fe.Click(c.button);  // not owned: selecting does not test the flag
    // The weapon number must be the only write, so selecting neither costs gold nor sets an owned
    // flag.
    EXPECT_THAT(fe.prefs.TakeWrites(), ElementsAre(c.write)) << c.button;
    EXPECT_EQ(fe.world.ActiveScene(), c.next) << c.button;
  }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// The object gets a MenuWeapons and nothing else, so there is no AudioSource to find. The 100 gold
// is exactly the price, which lets the test see that the purchase is completed in full despite the
// logged error.
TEST(Shop, APurchaseWithNoAudioSourceToPlayOnSaysSoAndStillBuys) {
  LogCatcher log;
  World world{World::Services{}};
  GameObject& shop = world.CreateObject("Shop");
  MenuWeapons& weapons = shop.AddComponent<MenuWeapons>();
  world.prefs().SetInt("Gold", 100);
  weapons.Upgrade<0>();  // M1911Ammo
  EXPECT_EQ(world.prefs().GetInt("M1911Ammo"), 10);
  EXPECT_EQ(world.prefs().GetInt("Gold"), 0);
  EXPECT_TRUE(log.Has(LogLevel::Error, "MenuWeapons on Shop: no AudioSource on the object to play the purchase sound"));
}

}  // namespace
}  // namespace hw::test
