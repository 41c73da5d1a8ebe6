// The loadout the level start applies from the shop's keys, before any scene start.
#include "level/LevelFixture.h"

#include <gtest/gtest.h>

#include <climits>

namespace hw::test {
namespace {

// Each case creates a level from a set of shop keys and compares what the weapons hold with what
// the scene alone would give them. Expectations start as the scene's full table with the chosen
// weapons written over it, so a change to an unchosen weapon fails as surely as a missing bonus.
// The level is read straight after creation, because the loadout belongs to creation and not to a
// frame. Later tests use the level's setup hook to alter the scene before the loadout is applied.
struct Stats {
  bool carried;
  int ammo, damage;
  bool operator==(const Stats&) const = default;
};

// Every weapon as the scene made it (ammunition 100 × number, damage 10 × number, none
// carried) except `changed`.
std::map<int, Stats> SceneValuesWith(std::map<int, Stats> changed) {
  std::map<int, Stats> all;
  // Numbers 11 and 12 are left out here and in the reading loop below; the two lists must stay
  // alike, or a weapon would be compared with a default entry.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) all[n] = {false, 100 * n, 10 * n};
  for (const auto& [n, s] : changed) all[n] = s;
  return all;
}

// Bonuses add to the scene's values: weapon 6 has 600 rounds and damage 60, so 40 and 10 give 640
// and 70. Each key has its own range of numbers: 8 is applied under "Weapon2" but ignored under
// "Weapon". In the last case 500 + INT_MAX is held at INT_MAX, while 50 + INT_MIN fits and is
// stored as it is.
TEST(Loadout, TheChosenWeaponsAreCarriedWithTheirBoughtAmmunitionAndDamageAndNoOtherIsTouched) {
  struct Case {
    const char* note;
    std::map<std::string, int> keys;
    std::map<int, Stats> expected;
  } cases[] = {
      {"the M4 with its two bonuses; the pistol's keys are not its",
       {{"Weapon", 6}, {"M4Ammo", 40}, {"M4Damage", 10}, {"M1911Ammo", 90}, {"M1911Damage", 25}},
       SceneValuesWith({{6, {true, 640, 70}}})},
      {"the katana: its damage only, whatever an ammunition key says",
       {{"Weapon2", 9}, {"KatanaDamage", 15}, {"KatanaAmmo", 500}},
       SceneValuesWith({{9, {true, 900, 105}}})},
      {"both at once: the shotgun and the bow",
       {{"Weapon", 3}, {"ShotgunAmmo", 20}, {"ShotgunDamage", 5}, {"Weapon2", 8}, {"BowAmmo", 10}, {"BowDamage", 5}},
       SceneValuesWith({{3, {true, 320, 35}}, {8, {true, 810, 85}}})},
      {"the grenade and the shield by their own numbers",
       {{"Weapon", 7}, {"Weapon2", 10}, {"GrenadeAmmo", 3}, {"GrenadeDamage", 5}},
       SceneValuesWith({{7, {true, 700, 70}}, {10, {true, 1003, 105}}})},
      {"the shield, no ammunition key", {{"Weapon2", 13}, {"ShieldDamage", 20}}, SceneValuesWith({{13, {true, 1300, 150}}})},
      {"a fresh store applies nothing", {}, SceneValuesWith({})},
      {"numbers outside the table apply nothing",
       {{"Weapon", 8}, {"Weapon2", 2}, {"ShotgunAmmo", 10}},
       SceneValuesWith({})},
      {"sums saturate at the 32-bit limit",
       {{"Weapon", 5}, {"AK47Ammo", INT_MAX}, {"AK47Damage", INT_MIN}},
       SceneValuesWith({{5, {true, INT_MAX, INT_MIN + 50}}})},
  };
  for (const Case& c : cases) {
    Level level(AtLevel(1, c.keys));
    std::map<int, Stats> got;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}) {
      const WeaponBehavior& w = *level.weapons[static_cast<size_t>(n)];
      got[n] = {w.haveWeapon, w.ammo, w.damage};
    }
    for (const auto& [n, s] : c.expected) {
      EXPECT_EQ(got[n], s) << c.note << ": weapon " << n << " is " << got[n].carried << " " << got[n].ammo << " "
                           << got[n].damage;
    }
  }
}

// Weapon 1 is marked carried by the hook, before the loadout runs. The loadout may set the flag on
// its two choices but must not clear it elsewhere.
TEST(Loadout, AWeaponTheSceneAlreadyCarriesStaysCarriedWhenNotChosen) {
  Level level(AtLevel(1, {{"Weapon", 2}, {"Weapon2", 8}}),
              [](Level& l) { l.weapons[1]->haveWeapon = true; });
  EXPECT_TRUE(level.weapons[1]->haveWeapon);
  EXPECT_TRUE(level.weapons[2]->haveWeapon);
  EXPECT_TRUE(level.weapons[8]->haveWeapon);
}

TEST(Loadout, ItIsAppliedWhenTheLevelIsCreatedBeforeAnySceneStart) {
  // No frame has run: only the creation calls.
  Level level(AtLevel(1, {{"Weapon", 4}}));
  EXPECT_TRUE(level.weapons[4]->haveWeapon);
  EXPECT_EQ(level.countdown->DinoCount, 0);  // scene start not run yet
}

TEST(Loadout, AChosenWeaponWhoseReferenceIsMissingIsNamedInTheLog) {
  // The catcher has to exist before the level, since the message is logged during creation.
  LogCatcher log;
  Level level(AtLevel(1, {{"Weapon", 6}}), [](Level& l) { l.countdown->MP4 = nullptr; });
  EXPECT_TRUE(log.Has(LogLevel::Error, "Countdown: DinosaurCount.MP4 is not set; weapon 6 of \"Weapon\" is not given"));
  EXPECT_FALSE(level.weapons[6]->haveWeapon);
}

}  // namespace
}  // namespace hw::test
