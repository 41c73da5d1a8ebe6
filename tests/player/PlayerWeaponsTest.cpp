/*
 * Drives weapon selection, quick throws, death drops and pickups with simulated input, then reads
 * back the inventory's current weapon and each weapon's ownership and ammo. Most cases build their
 * fixture through WithArms, whose callback adds the weapons and writes the starting choice before
 * the test advances any frame. A test that switches weapons first gets past the level's opening
 * seconds, because a switch asked for in them is ignored. After each key the test runs long enough
 * for an accepted switch to finish, so an unchanged weapon means the switch was refused.
 */
#include "WeaponFixture.h"

#include "player/WeaponPickup.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

/// Knife (1, the backup weapon), pistol (2) and AK47 (5), held as `held` says; the key
/// "Weapon" holds `first`.
WeaponFixture WithArms(int first, std::vector<int> held = {1, 2, 5}) {
  // Captures by value, so the callback carries its own copies of `first` and `held` and does not
  // depend on this function's parameters.
  return WeaponFixture([=](WeaponFixture& x) {
    x.AddWeapon(1, "Knife", [](WeaponBehavior& w) {
      w.meleeSwingDelay = 0.2f;
      w.bulletsPerClip = 1;
    });
    x.AddWeapon(2, "Pistol", [](WeaponBehavior& w) {
      WeaponFixture::Rifle(w);
      w.semiAuto = true;
      w.PistolSprintAnim = true;
    });
    x.AddWeapon(5, "AK47", WeaponFixture::Rifle);
    // All three weapons exist in their slots whatever `held` says; only `haveWeapon` differs. With
    // {1, 2} the AK47 is there but not owned, which is what the pickup test needs.
    for (int i : {1, 2, 5}) x.weapons[i]->haveWeapon = std::find(held.begin(), held.end(), i) != held.end();
    // Zero leaves the key unset, so "nothing chosen" is tested as a missing preference and not as
    // a stored 0.
    if (first != 0) x.f.world.prefs().SetInt("Weapon", first);
  });
}

TEST(WeaponSelection, TheLevelStartsWithTheChosenWeaponDrawnAtOnceIfItIsHeld) {
  struct Case {
    const char* what;
    int first;
    std::vector<int> held;
    int drawn;
  };
  // A chosen weapon that is not held falls back to slot 0, empty hands, not to another held
  // weapon.
  const Case cases[] = {
      {"the AK47 chosen and held", 5, {1, 2, 5}, 5},
      {"the AK47 chosen but not held", 5, {1, 2}, 0},
      {"nothing chosen", 0, {1, 2, 5}, 0},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithArms(c.first, c.held);
    x.f.Frames(1);
    EXPECT_EQ(x.inventory->currentWeapon, c.drawn) << c.what;
    EXPECT_EQ(x.Current(), x.weapons[c.drawn]) << c.what;
    EXPECT_EQ(x.f.fps->WeaponBehaviorComponent, x.weapons[c.drawn]) << c.what;
    // Slot 0 is checked as well: empty hands are a weapon object of their own and must be inactive
    // while a gun is drawn.
    for (int i : {0, 1, 2, 5}) {
      EXPECT_EQ(x.inventory->weaponOrder[i]->activeSelf(), i == c.drawn) << c.what << ": only the drawn weapon is active";
    }
    EXPECT_EQ(x.sights->switchMove, 0) << c.what << ": no lowering at level start";
    EXPECT_EQ(x.Current()->readyTimeAmt, 0) << c.what << ": no ready time at level start";
    // Slots without a weapon are null and skipped; a filled slot's weapon must know its own index.
    for (int i = 0; i < 14; ++i) {
      if (x.weapons[i]) {
        EXPECT_EQ(x.weapons[i]->weaponNumber, i);
      }
    }
  }
}

TEST(WeaponSelection, NextAlternatesBetweenTheHeldWeaponsAndNeverReachesEmptyHands) {
  WeaponFixture x = WithArms(2, {1, 2});
  x.PastLevelStart();
  // From the pistol (2) the cycle wraps to the knife (1) and back, passing over slot 0 and the
  // unheld AK47.
  const int expected[] = {1, 2, 1, 2};
  for (int target : expected) {
    x.f.Tap("Select Next Weapon");
    x.f.Seconds(1);
    EXPECT_EQ(x.inventory->currentWeapon, target);
  }
  // The last press above left the pistol in hand, so the first step back gives the knife. With two
  // held weapons both directions alternate.
  for (int target : {1, 2, 1}) {
    x.f.Tap("Select Previous Weapon");
    x.f.Seconds(1);
    EXPECT_EQ(x.inventory->currentWeapon, target) << "previous";
  }
  EXPECT_FALSE(x.weapons[0]->haveWeapon) << "empty hands leave the cycle once a weapon was drawn";
}

TEST(WeaponSelection, TheMouseWheelAndTheNumberKeysSelectToo) {
  WeaponFixture x = WithArms(5);
  x.PastLevelStart();
  // The wheel is turned for one frame and then set back to 0, so it is read as a single notch and
  // not as a turn lasting the whole second.
  x.f.Axis("Mouse Scroll Wheel", -1);
  x.f.Frames(1);
  x.f.Axis("Mouse Scroll Wheel", 0);
  x.f.Seconds(1);
  EXPECT_EQ(x.inventory->currentWeapon, 2) << "wheel down: the previous held weapon";
  x.f.Tap("Select Weapon 5");
  x.f.Seconds(1);
  EXPECT_EQ(x.inventory->currentWeapon, 5);
  x.f.Tap("Holster Weapon");
  x.f.Seconds(1);
  EXPECT_EQ(x.inventory->currentWeapon, 0) << "holstered: empty hands";
  x.f.Tap("Select Next Weapon");
  x.f.Seconds(1);
  // Slots that are not held are stepped over; the first held one above 0 is the knife.
  EXPECT_EQ(x.inventory->currentWeapon, 1) << "from empty hands the next held weapon";
}

TEST(WeaponSelection, NoSwitchIsTakenTooSoon) {
  struct Case {
    const char* what;
    double firstPressAt;  // seconds after the level loaded
    bool shootFirst;
    // Counted from the first press; a negative value means there is no second press.
    double secondPressAfter;
    int current;  // after the second press has had its time
  };
  // Pistol in hand, knife and AK47 held: next goes pistol → AK47 → knife.
  const Case cases[] = {
      {"in the level's first 2.0 s", 1.0, false, -1, 2},
      {"a second switch 0.5 s after the first", 2.5, false, 0.5, 5},
      {"a second switch 0.95 s after the first", 2.5, false, 0.95, 1},
      {"0.1 s after a shot", 2.5, true, -1, 2},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithArms(2);
    x.f.Seconds(c.firstPressAt);
    if (c.shootFirst) {
      x.f.Tap("Fire");
      // Still too soon after the shot, so the pistol stays in hand; the 0.3 s tried after the
      // table is long enough.
      x.f.Seconds(0.08);
    }
    x.f.Tap("Select Next Weapon");
    if (c.secondPressAfter > 0) {
      // The first press takes 2 to 5. A second after 0.5 s is refused and leaves 5, while one
      // after 0.95 s is accepted and goes on to 1.
      x.f.Seconds(c.secondPressAfter);
      x.f.Tap("Select Next Weapon");
    }
    x.f.Seconds(1.5);
    EXPECT_EQ(x.inventory->currentWeapon, c.current) << c.what;
  }
  // 0.3 s after a shot it is allowed.
  WeaponFixture x = WithArms(2);
  x.PastLevelStart();
  x.f.Tap("Fire");
  x.f.Seconds(0.3);
  x.f.Tap("Select Next Weapon");
  x.f.Seconds(1);
  EXPECT_EQ(x.inventory->currentWeapon, 5);
}

TEST(WeaponSelection, AQuickThrowDrawsTheGrenadeThrowsItAndReturnsReadySooner) {
  WeaponFixture x([](WeaponFixture& f) {
    f.AddWeapon(5, "AK47", [](WeaponBehavior& w) {
      WeaponFixture::Rifle(w);
      // The base of the ready time checked at the end: 0.6 × 0.4 = 0.24 s after a quick throw.
      w.readyTime = 0.6f;
    });
    f.AddWeapon(10, "Grenade", [](WeaponBehavior& w) {
      w.fireOnRelease = true;
      w.projectilePoolIndex = 3;
      w.doReload = false;
      w.ammo = 3;
      w.fireRate = 0.5f;
      w.readyTime = 0.3f;
    });
    f.inventory->grenadeOrder = {f.inventory->weaponOrder[10]};
    f.f.world.prefs().SetInt("Weapon", 5);
  });
  x.PastLevelStart();
  // The key is held, not tapped, because this grenade fires on release: a full second with the key
  // down must launch nothing.
  x.f.Hold("Throw Grenade");
  x.f.Seconds(0.3);
  EXPECT_TRUE(x.inventory->offhandThrowActive);
  EXPECT_EQ(x.inventory->currentWeapon, 10) << "the grenade is drawn";
  x.f.Seconds(0.7);
  EXPECT_EQ(x.resolver->Count(ShotKind::Launch), 0) << "held: not yet thrown";
  x.f.Release("Throw Grenade");
  x.f.Seconds(0.6);
  EXPECT_EQ(x.resolver->Count(ShotKind::Launch), 1);
  EXPECT_EQ(x.weapons[10]->ammo, 2);
  x.f.Seconds(0.3);
  EXPECT_EQ(x.inventory->currentWeapon, 5) << "back to the AK47";
  EXPECT_FALSE(x.inventory->offhandThrowActive);
  EXPECT_FLOAT_EQ(x.Current()->readyTimeAmt, 0.6f * 0.4f) << "the return is ready sooner";
  EXPECT_FALSE(x.Current()->isOffhandThrow);
}

TEST(WeaponSelection, DeathDropsTheWeaponInHandOnceEvenTheBackupWeapon) {
  for (int inHand : {2, 1}) {
    WeaponFixture x = WithArms(inHand);
    x.PastLevelStart();
    x.f.fps->ApplyDamage(150, nullptr, false);
    // The second blow must not cause another drop, so the other two weapons have to stay owned.
    x.f.fps->ApplyDamage(150, nullptr, false);
    x.f.Seconds(1);
    EXPECT_TRUE(x.inventory->deadDropped);
    EXPECT_FALSE(x.weapons[inHand]->haveWeapon) << "weapon " << inHand;
    EXPECT_EQ(x.inventory->currentWeapon, 0) << "empty hands";
    for (int other : {1, 2, 5}) {
      if (other != inHand) {
        EXPECT_TRUE(x.weapons[other]->haveWeapon) << "only one drop; weapon " << other;
      }
    }
  }
}

TEST(WeaponSelection, APickupOfAHeldGunAddsAMagazineUpToTheLimit) {
  struct Case {
    int ammo, maxAmmo;
    int after;
    bool taken;
  };
  // The rifle's magazine is 30: 980 + 30 = 1010 is cut to 999, and 100 + 30 = 130 fits. A full gun
  // leaves the pickup in the world.
  const Case cases[] = {
      {999, 999, 999, false},  // full: only the full sound
      {980, 999, 999, true},   // capped
      {100, 999, 130, true},   // one magazine
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithArms(5);
    GameObject* pickupObject = nullptr;
    x.PastLevelStart();
    // Set after the level start, so nothing done there can replace the case's numbers.
    x.weapons[5]->ammo = c.ammo;
    x.weapons[5]->maxAmmo = c.maxAmmo;
    pickupObject = &x.f.world.CreateObject("AK47 Pickup");
    auto& pickup = pickupObject->AddComponent<WeaponPickup>();
    pickup.weaponObj = x.inventory->weaponOrder[5];
    pickup.PickUpItem(x.f.player);
    x.f.Frames(1);
    EXPECT_EQ(x.weapons[5]->ammo, c.after) << c.ammo;
    EXPECT_EQ(x.f.CountObjects("AK47 Pickup"), c.taken ? 0 : 1) << c.ammo;
  }
}

TEST(WeaponSelection, APickupOfAWeaponNotHeldAddsItAndDrawsIt) {
  WeaponFixture x = WithArms(2, {1, 2});
  x.PastLevelStart();
  GameObject& object = x.f.world.CreateObject("AK47 Pickup");
  auto& pickup = object.AddComponent<WeaponPickup>();
  pickup.weaponObj = x.inventory->weaponOrder[5];
  pickup.PickUpItem(x.f.player);
  x.f.Seconds(0.5);
  EXPECT_TRUE(x.weapons[5]->haveWeapon);
  EXPECT_EQ(x.inventory->currentWeapon, 5);
  // Three weapons are owned by now, and leaving out the knife gives 2.
  EXPECT_EQ(x.inventory->totalWeapons, 2) << "pistol and AK47; the backup knife does not count";
}

}  // namespace
}  // namespace hw::test
