/*
 * Puts one weapon at a time through presses, holds and waits on simulated frames and compares the
 * outcome with expected counts and times. Each test builds its own WeaponFixture, whose callback
 * adds the weapon and stores its index in the "Weapon" preference, so that the level starts with
 * it drawn. Except where the first frames are themselves under test, the level start is waited out
 * before a button goes down. Shots are read from the resolver's record, sounds from the fixture's
 * list and the rest from the weapon's fields. The records run on within a fixture, so later checks
 * in a test expect totals.
 */
#include "WeaponFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hw::test {
namespace {

constexpr const char* kClick = "audio/empty_click.wav";
constexpr const char* kShot = "audio/shot_ak47.wav";

/// The AK47 (index 5) drawn at level start, set up by `setUp` after the rifle defaults.
WeaponFixture WithAk47(const std::function<void(WeaponBehavior&)>& setUp = {}) {
  // setUp is captured by copy at both levels, so neither callback depends on the parameter
  // outliving this function.
  return WeaponFixture([setUp](WeaponFixture& x) {
    x.AddWeapon(5, "AK47", [setUp](WeaponBehavior& w) {
      // The defaults go in first, so a field assigned by setUp wins over the rifle's value.
      WeaponFixture::Rifle(w);
      if (setUp) setUp(w);
    });
    x.f.world.prefs().SetInt("Weapon", 5);
  });
}

TEST(WeaponFiring, AnEmptyWeaponClicksOncePerPressAndNeverFires) {
  WeaponFixture x = WithAk47([](WeaponBehavior& w) {
    w.bulletsLeft = 0;
    w.ammo = 0;
  });
  x.PastLevelStart();
  for (int press = 1; press <= 3; ++press) {
    x.f.Hold("Fire");
    // Half a second has room for several shots at the rifle's 0.1 s rate, so a click repeated at
    // the firing rate would push the count past one per press.
    x.f.Seconds(0.5);
    x.f.Release("Fire");
    x.f.Frames(2);
    EXPECT_EQ(x.CountSounds(kClick), press) << "one click per press, however long it is held";
  }
  EXPECT_EQ(x.Pellets(), 0);
  EXPECT_FALSE(x.sights->reloading) << "nothing to reload from";
}

TEST(WeaponFiring, HeldFireAtATenthOfASecondKeepsItsRateAtEveryFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    WeaponFixture x = WithAk47([](WeaponBehavior& w) {
      // Three seconds at ten shots a second use about 30 rounds, so a magazine of 100 keeps a
      // reload from breaking the series.
      w.bulletsPerClip = w.bulletsLeft = w.bulletsToReload = 100;
    });
    x.RunAt(fps, 2.5);
    x.f.Hold("Fire");
    x.RunAt(fps, 3.0);
    x.f.Release("Fire");
    const auto& shots = x.resolver->shots;
    // The expected 30 shots may be off by one at either end. The lower bound must stop the test,
    // because the average below divides by the number of gaps.
    ASSERT_GE(shots.size(), 29u) << fps << " fps";
    EXPECT_LE(shots.size(), 31u) << fps << " fps";
    double closest = 1;
    for (size_t i = 1; i < shots.size(); ++i) closest = std::min(closest, shots[i].time - shots[i - 1].time);
    const double average = (shots.back().time - shots.front().time) / static_cast<double>(shots.size() - 1);
    EXPECT_NEAR(average, 0.1, 0.005) << fps << " fps";
    // At 144 fps a tenth of a second is 14.4 frames, so single gaps may vary around the rate while
    // the average holds it. This bound limits how far a late shot may be made up for: at 30 fps a
    // gap of two frames, 0.067 s, would fail.
    EXPECT_GE(closest, 0.08 - 1e-6) << fps << " fps";
    EXPECT_EQ(x.Current()->bulletsLeft, 100 - static_cast<int>(shots.size()));

    // The sounds are put on the audio clock exactly one rate apart, alternating sources.
    std::vector<WeaponSound> fired;
    for (const auto& s : x.sounds) {
      if (s.sound.clip.path == kShot) fired.push_back(s.sound);
    }
    ASSERT_EQ(fired.size(), shots.size());
    for (size_t i = 1; i < fired.size(); ++i) {
      // The tolerance is a microsecond, far less than a frame, so the scheduled times have to be
      // spaced by the rate itself and not by the frames on which the shots were resolved.
      EXPECT_NEAR(fired[i].scheduledAt - fired[i - 1].scheduledAt, 0.1, 1e-6) << fps << " fps, shot " << i;
      EXPECT_NE(fired[i].source, fired[i - 1].source);
    }
  }
}

TEST(WeaponFiring, TheFiringModesFireAsMuchAsTheyShouldPerPress) {
  struct Case {
    const char* mode;
    bool semiAuto, burstFire;
    int perPress;  // shots of one press held for a second
  };
  const Case cases[] = {
      {"semi-automatic: once per press", true, false, 1},
      {"burst: three shots per press", false, true, 3},
      {"automatic: every 0.1 s while held", false, false, 10},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithAk47([&](WeaponBehavior& w) {
      w.semiAuto = c.semiAuto;
      w.burstFire = c.burstFire;
    });
    x.PastLevelStart();
    x.f.Hold("Fire");
    // Just under a second: automatic shots fall at 0, 0.1 and so on to 0.9, which makes ten, and
    // the eleventh would be due at 1.0.
    x.f.Seconds(0.99);
    x.f.Release("Fire");
    x.f.Frames(2);
    EXPECT_EQ(x.Pellets(), c.perPress) << c.mode;
    x.f.Hold("Fire");
    x.f.Seconds(0.99);
    x.f.Release("Fire");
    // The total doubles only if the release re-armed the trigger. Twenty automatic shots still
    // leave 10 of the 30 loaded, so no reload interferes.
    EXPECT_EQ(x.Pellets(), 2 * c.perPress) << c.mode << ", second press";
  }
}

TEST(WeaponFiring, TheFireModeButtonCyclesSemiBurstAndAutomatic) {
  WeaponFixture x = WithAk47([](WeaponBehavior& w) {
    w.fireModeSelectable = true;
    w.burstAndAuto = true;
    w.semiAuto = true;
  });
  x.PastLevelStart();
  WeaponBehavior& ak = *x.Current();
  struct Mode {
    bool semiAuto, burstFire;
  };
  // Starting from semi-automatic, three taps go through burst and automatic back to
  // semi-automatic; the fourth shows that the cycle goes round again.
  const Mode cycle[] = {{false, true}, {false, false}, {true, false}, {false, true}};
  for (const Mode& m : cycle) {
    x.f.Tap("Fire Mode");
    x.f.Frames(1);
    EXPECT_EQ(ak.semiAuto, m.semiAuto);
    EXPECT_EQ(ak.burstFire, m.burstFire);
  }
  EXPECT_EQ(x.CountSounds(kClick), 4) << "each change clicks";
}

TEST(WeaponFiring, ASprintCutsABurstShort) {
  WeaponFixture x = WithAk47([](WeaponBehavior& w) {
    w.burstFire = true;
    // A gap of 0.3 s between burst shots leaves time for the sprint to begin before the second one
    // is due.
    w.fireRate = 0.3f;
  });
  x.PastLevelStart();
  x.f.Hold("Forward");
  x.f.Seconds(0.5);
  x.f.Tap("Fire");  // the burst goes on after the trigger is let go
  x.f.Tap("Sprint");
  x.f.Seconds(1);
  ASSERT_TRUE(x.f.walker->sprintActive);
  EXPECT_EQ(x.Pellets(), 1) << "lowered for the sprint after the first shot";
  // The burst has to be dropped, not paused: with the state and the count both cleared, no
  // remaining shots are left over for later.
  EXPECT_FALSE(x.Current()->burstState);
  EXPECT_EQ(x.Current()->burstShotsFired, 0);
}

TEST(WeaponFiring, AReloadCutsABurstShortAndHeldFireStartsNoNewOne) {
  WeaponFixture x = WithAk47([](WeaponBehavior& w) {
    w.burstFire = true;
    // Two rounds for a burst of three, so the magazine runs dry with one shot of the burst still
    // owed.
    w.bulletsLeft = 2;
  });
  x.PastLevelStart();
  x.f.Hold("Fire");
  x.f.Seconds(0.5);
  EXPECT_EQ(x.Pellets(), 2);
  EXPECT_TRUE(x.sights->reloading) << "the empty magazine reloads at once";
  EXPECT_FALSE(x.Current()->burstState);
  x.f.Seconds(2.5);
  // The reload is over and Fire is still down, which is the moment a new burst could wrongly
  // start.
  EXPECT_EQ(x.Current()->bulletsLeft, 30);
  EXPECT_EQ(x.Pellets(), 2) << "still the same press";
  x.f.Release("Fire");
  x.f.Frames(2);
  x.f.Hold("Fire");
  x.f.Seconds(0.5);
  // The new press gives a whole burst from the full magazine: 2 + 3 = 5. The shot owed by the
  // first burst is not added.
  EXPECT_EQ(x.Pellets(), 5);
}

TEST(WeaponFiring, ADrawAndReleaseWeaponFiresWithTheShareOfItsLongestDraw) {
  struct Case {
    double drawn;
    float mult;
  };
  // The share is the time drawn over maxHoldTime, capped at 1: 1.5 / 3 gives 0.5, while 5 / 3
  // would exceed the limit and gives 1.
  for (const Case c : {Case{1.5, 0.5f}, Case{5, 1.0f}}) {
    WeaponFixture x([](WeaponFixture& f) {
      f.AddWeapon(8, "Bow", [](WeaponBehavior& w) {
        w.fireOnRelease = true;
        w.projectilePoolIndex = 2;
        w.doReload = false;
        w.ammo = 10;
        w.fireRate = 0.5f;
        w.maxHoldTime = 3;
      });
      f.f.world.prefs().SetInt("Weapon", 8);
    });
    x.PastLevelStart();
    x.f.Hold("Fire");
    x.f.Seconds(c.drawn);
    EXPECT_EQ(x.resolver->shots.size(), 0u) << "nothing leaves while drawn";
    x.f.Release("Fire");
    x.f.Seconds(1.2);
    ASSERT_EQ(x.resolver->shots.size(), 1u) << "drawn " << c.drawn << " s";
    EXPECT_EQ(x.resolver->shots[0].kind, ShotKind::Launch);
    EXPECT_NEAR(x.resolver->shots[0].fireHoldMult, c.mult, 0.01f) << "drawn " << c.drawn << " s";
    EXPECT_EQ(x.Current()->ammo, 9);
    // The shot recorded above carries its own share, so clearing the weapon's field does not
    // change it.
    EXPECT_EQ(x.Current()->fireHoldMult, 0) << "the next draw starts from nothing";
  }
}

TEST(WeaponFiring, OnlyAnEmptyWeaponWithoutMagazinesHidesItself) {
  struct Case {
    const char* weapon;
    bool doReload, nonReloadWeapon;
    int ammo;
    bool hidden;
  };
  // The first row meets all the conditions for hiding: no magazines, no exemption and no
  // ammunition. Each other row changes just one of them, and that alone must keep the weapon in
  // view.
  const Case cases[] = {
      {"grenade without grenades", false, false, 0, true},
      {"grenade with one", false, false, 1, false},
      {"empty weapon marked as never hidden", false, true, 0, false},
      {"empty rifle (magazines)", true, false, 0, false},
  };
  for (const Case& c : cases) {
    WeaponFixture x([&](WeaponFixture& f) {
      f.AddWeapon(10, "Grenade", [&](WeaponBehavior& w) {
        w.doReload = c.doReload;
        w.nonReloadWeapon = c.nonReloadWeapon;
        w.ammo = c.ammo;
        w.fireOnRelease = true;
        w.projectilePoolIndex = 3;
      });
      f.f.world.prefs().SetInt("Weapon", 10);
    });
    // Checked from the first frame on, without waiting out the level start, so a weapon that shows
    // or vanishes briefly during the draw fails as well.
    for (int frame = 0; frame < 60; ++frame) {
      x.f.Frames(1);
      ASSERT_EQ(x.f.walker->hideWeapon, c.hidden) << c.weapon << ", frame " << frame;
    }
  }
}

TEST(WeaponFiring, AQuickAttackNeedsItsTimeAndIsRefusedDuringABurstOrAThrow) {
  auto melee = [](WeaponBehavior& w) { w.offhandMeleeAttack = true; };
  {
    WeaponFixture x = WithAk47(melee);
    x.PastLevelStart();
    x.f.Tap("Melee Attack");
    x.f.Seconds(0.2);
    ASSERT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 1) << "resolved after the off-hand delay";
    EXPECT_TRUE(x.resolver->shots[0].quickAttack);
    EXPECT_EQ(x.Current()->bulletsLeft, 30) << "a quick attack takes no bullet";
    x.f.Tap("Melee Attack");  // 0.22 s after the first: too soon
    x.f.Seconds(0.3);
    // The refused press must not be kept for later either: the count is still 1 after a further
    // 0.3 s.
    EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 1);
    x.f.Tap("Melee Attack");  // 0.54 s after the first
    x.f.Seconds(0.3);
    EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 2);
  }
  {
    // A burst whose magazine ran dry after its first shot stays under way (nothing
    // to reload from), long past the rate and the attack time.
    WeaponFixture x = WithAk47([&](WeaponBehavior& w) {
      melee(w);
      w.burstFire = true;
      w.bulletsLeft = 1;
      w.ammo = 0;
    });
    x.PastLevelStart();
    x.f.Tap("Fire");
    x.f.Seconds(0.5);
    // Without a burst still under way, the refusal checked below would prove nothing about bursts.
    ASSERT_TRUE(x.Current()->burstState);
    x.f.Tap("Melee Attack");
    x.f.Seconds(0.3);
    EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 0) << "not during a burst";
  }
  {
    WeaponFixture x = WithAk47(melee);
    x.PastLevelStart();
    // The flag is set directly, so the refusal is tested without carrying out a throw.
    x.inventory->offhandThrowActive = true;
    x.f.Tap("Melee Attack");
    x.f.Seconds(0.3);
    EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 0) << "not during a quick throw";
  }
}

TEST(WeaponFiring, AmmunitionBeyondTheLimitsIsClampedWhenTheWeaponFirstComesOut) {
  struct Case {
    int ammo, maxAmmo, bulletsLeft;
    int ammoAfter, bulletsLeftAfter;
  };
  const Case cases[] = {
      {1200, 999, 30, 999, 30},  // loadout upgrades added beyond the limit
      {-5, 999, 45, 0, 30},      // nothing negative, no more loaded than a magazine
      {500, 999, 12, 500, 12},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithAk47([&](WeaponBehavior& w) {
      w.ammo = c.ammo;
      w.maxAmmo = c.maxAmmo;
      w.bulletsLeft = c.bulletsLeft;
    });
    // A single frame has to be enough, so the limits apply well before the weapon can be used.
    x.f.Frames(1);
    EXPECT_EQ(x.Current()->ammo, c.ammoAfter) << c.ammo;
    EXPECT_EQ(x.Current()->bulletsLeft, c.bulletsLeftAfter) << c.bulletsLeft;
  }
}

TEST(WeaponFiring, AShotgunShotResolvesEveryPelletAtOnceForOneShell) {
  WeaponFixture x([](WeaponFixture& f) {
    f.AddWeapon(3, "Shotgun", [](WeaponBehavior& w) {
      WeaponFixture::Rifle(w);
      w.projectileCount = 8;
      w.bulletsPerClip = 8;
      w.bulletsLeft = 8;
      w.bulletsToReload = 1;
      w.fireRate = 0.9f;
    });
    f.f.world.prefs().SetInt("Weapon", 3);
  });
  x.PastLevelStart();
  x.f.Tap("Fire");
  // Pellets are counted right after the tap with no further wait, so all eight must be resolved
  // together, while the magazine goes down by one shell only.
  EXPECT_EQ(x.Pellets(), 8);
  EXPECT_EQ(x.Current()->bulletsLeft, 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(x.resolver->shots[i].pellet, i);
}

TEST(WeaponFiring, MeleeSwingsAlternateSidesAndLandAfterTheirDelay) {
  WeaponFixture x([](WeaponFixture& f) {
    f.AddWeapon(1, "Knife", [](WeaponBehavior& w) {
      w.meleeSwingDelay = 0.25f;
      w.fireRate = 0.5f;
      w.bulletsPerClip = 1;
      w.ammo = 0;
    });
    f.f.world.prefs().SetInt("Weapon", 1);
  });
  x.PastLevelStart();
  // Later sides are compared with this one, so the test does not depend on which side a new knife
  // starts from.
  const bool firstSide = x.Current()->swingSide;
  x.f.Tap("Fire");
  // The hit is due 0.25 s after the press, so it must be absent after this wait and present once
  // another 0.1 s has passed.
  x.f.Seconds(0.2);
  EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 0) << "the swing has not reached its hit yet";
  x.f.Seconds(0.1);
  EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 1);
  EXPECT_NE(x.Current()->swingSide, firstSide);
  // Together with the waits above this exceeds the 0.5 s rate, so the second swing is accepted.
  x.f.Seconds(0.5);
  x.f.Tap("Fire");
  x.f.Seconds(0.4);
  EXPECT_EQ(x.resolver->Count(ShotKind::MeleeSweep), 2);
  EXPECT_EQ(x.Current()->swingSide, firstSide) << "back to the first side";
  EXPECT_EQ(x.Current()->bulletsLeft, 1) << "a blade spends nothing";
}

}  // namespace
}  // namespace hw::test
