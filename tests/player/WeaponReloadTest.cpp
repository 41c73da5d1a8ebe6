/*
 * Checks when a reload starts, when rounds move from the reserve to the magazine, and what can cut
 * it short. Two builders set up a level with a magazine rifle or a shell-by-shell shotgun as first
 * weapon; each test then presses buttons, lets time pass and reads the magazine, the reserve and
 * the aiming component's `reloading` flag. A reload step takes 1.75 s, and the waits are chosen to
 * land just before and just after such a moment, so changing one wait shifts all the checks after
 * it.
 */
#include "WeaponFixture.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

constexpr const char* kShell = "audio/reload_shell.wav";
constexpr const char* kLastShell = "audio/reload_pump.wav";

// `setUp` runs after Rifle has filled in its values, so whatever it sets wins.
WeaponFixture WithRifle(const std::function<void(WeaponBehavior&)>& setUp) {
  return WeaponFixture([setUp](WeaponFixture& x) {
    x.AddWeapon(5, "AK47", [setUp](WeaponBehavior& w) {
      WeaponFixture::Rifle(w);
      setUp(w);
    });
    x.f.world.prefs().SetInt("Weapon", 5);
  });
}

/// A pump shotgun: 8 shells, one per step, 1.75 s a step.
WeaponFixture WithShotgun(int loaded, int reserve) {
  return WeaponFixture([=](WeaponFixture& x) {
    x.AddWeapon(3, "Shotgun", [=](WeaponBehavior& w) {
      WeaponFixture::Rifle(w);
      // Fewer rounds to a reload than the magazine holds is what makes the weapon load in steps.
      w.bulletsPerClip = 8;
      w.bulletsToReload = 1;
      w.bulletsLeft = loaded;
      w.ammo = reserve;
      w.fireRate = 1.0f;
      w.reloadSnd = AssetRef{kShell};
      w.reloadLastSnd = AssetRef{kLastShell};
    });
    x.f.world.prefs().SetInt("Weapon", 3);
  });
}

// The clock stands at about 1.9 s, 2.1 s, 3.7 s and 3.9 s at the four stops. The reload begins
// just after 2.0 s and so ends near 3.75 s, between the last two. The magazine has room for 30,
// but the reserve gives only its 12.
TEST(WeaponReload, AnEmptyMagazineReloadsByItselfWithWhatTheReserveHolds) {
  WeaponFixture x = WithRifle([](WeaponBehavior& w) {
    w.bulletsLeft = 0;
    w.ammo = 12;
  });
  // Nothing in the level's first 2.0 s, not even by the button.
  x.f.Seconds(1);
  x.f.Tap("Reload");
  x.f.Seconds(0.9);
  EXPECT_FALSE(x.sights->reloading);
  EXPECT_EQ(x.Current()->bulletsLeft, 0);
  // Then at once, taking 1.75 s.
  x.f.Seconds(0.2);
  EXPECT_TRUE(x.sights->reloading);
  x.f.Seconds(1.6);
  EXPECT_EQ(x.Current()->bulletsLeft, 0) << "the magazine goes in at the end";
  x.f.Seconds(0.2);
  EXPECT_FALSE(x.sights->reloading);
  EXPECT_EQ(x.Current()->bulletsLeft, 12);
  EXPECT_EQ(x.Current()->ammo, 0);
}

TEST(WeaponReload, TheButtonReloadsOnlyAPartlyEmptyMagazineWithTheTriggerLetGo) {
  struct Case {
    const char* what;
    int loaded;
    bool fireHeld;
    bool reloads;
  };
  const Case cases[] = {
      {"full magazine", 30, false, false},
      {"fire held", 20, true, false},
      {"partly empty, trigger let go", 20, false, true},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithRifle([&](WeaponBehavior& w) {
      w.bulletsLeft = c.loaded;
      // Without this the held trigger would keep firing, and the count of one shot below would not
      // hold.
      w.semiAuto = true;  // holding fire shoots once, then only holds the trigger
    });
    x.PastLevelStart();
    if (c.fireHeld) {
      x.f.Hold("Fire");
      x.f.Seconds(0.5);
    }
    x.f.Tap("Reload");
    EXPECT_EQ(x.sights->reloading, c.reloads) << c.what;
    x.f.Release("Fire");
    // Longer than the 1.75 s a reload takes. In the row with fire held, the magazine goes from 20
    // to 19 by its one shot and the earlier press is not made up for after the release.
    x.f.Seconds(2);
    const int fired = c.fireHeld ? 1 : 0;
    EXPECT_EQ(x.Current()->bulletsLeft, c.reloads ? 30 : c.loaded - fired) << c.what;
    EXPECT_EQ(x.CountSounds("audio/reload_rifle.wav"), c.reloads ? 1 : 0) << c.what;
  }
}

TEST(WeaponReload, AShellReloadPutsTheFirstShellInAtOnceAndOneEveryStepAfter) {
  WeaponFixture x = WithShotgun(5, 10);
  x.PastLevelStart();
  x.f.Tap("Reload");
  EXPECT_EQ(x.Current()->bulletsLeft, 6);
  EXPECT_EQ(x.Current()->ammo, 9);
  struct Step {
    double after;
    int loaded, reserve;
    bool reloading;
  };
  // The stops are 1.70, 1.80, 3.45, 3.60 and 6.60 s after the press, on both sides of the shells
  // due at 1.75 and 3.50 s. The last one shows that a full magazine takes nothing more.
  const Step steps[] = {{1.70, 6, 9, true}, {0.10, 7, 8, true}, {1.65, 7, 8, true}, {0.15, 8, 7, false}, {3.0, 8, 7, false}};
  for (const Step& s : steps) {
    x.f.Seconds(s.after);
    EXPECT_EQ(x.Current()->bulletsLeft, s.loaded) << "at " << x.f.Now();
    EXPECT_EQ(x.Current()->ammo, s.reserve) << "at " << x.f.Now();
    EXPECT_EQ(x.sights->reloading, s.reloading) << "at " << x.f.Now();
  }
  EXPECT_EQ(x.CountSounds(kLastShell), 1) << "the last shell has its own sound";
  // Three shells went in, from 5 to 8: the first two with this sound, the third with the other.
  EXPECT_EQ(x.CountSounds(kShell), 2);
}

TEST(WeaponReload, FireHeldStopsAShellReloadBeforeTheNextShellOnceTwoAreIn) {
  WeaponFixture x = WithShotgun(5, 10);
  x.PastLevelStart();
  x.f.Tap("Reload");
  // Fire goes down after the first shell is in, and the weapon does not answer until the second
  // step has ended.
  x.f.Hold("Fire");
  x.f.Seconds(1.8);
  EXPECT_EQ(x.Current()->bulletsLeft, 7) << "the second shell goes in; fire waits";
  EXPECT_EQ(x.Pellets(), 0);
  x.f.Seconds(1.6);
  EXPECT_EQ(x.Pellets(), 0);
  x.f.Seconds(0.2);
  EXPECT_FALSE(x.sights->reloading);
  EXPECT_EQ(x.Pellets(), 1) << "the weapon fires instead of taking the third shell";
  // Two shells went in and one was fired, 5 + 2 - 1 = 6, while the reserve gave two of its 10.
  EXPECT_EQ(x.Current()->bulletsLeft, 6);
  EXPECT_EQ(x.Current()->ammo, 8);
  EXPECT_EQ(x.CountSounds(kLastShell), 0);
}

TEST(WeaponReload, ASprintInterruptsAReloadByHowItStartedAndHowFarItGot) {
  struct Case {
    const char* what;
    bool byButton;
    int loaded;
    double sprintAfter;
    int loadedAfter, reserveAfter;
  };
  // Half the reload time is 0.875 s, so 0.5 falls before it and 1.2 after it. Finishing at once
  // moves a full 30 from the 60 in reserve; an abandoned reload moves nothing.
  const Case cases[] = {
      {"automatic, before half the reload time: abandoned", false, 0, 0.5, 0, 60},
      {"automatic, past half the reload time: done at once", false, 0, 1.2, 30, 30},
      {"by the button, past half: abandoned", true, 10, 1.2, 10, 60},
  };
  for (const Case& c : cases) {
    WeaponFixture x = WithRifle([&](WeaponBehavior& w) {
      w.bulletsLeft = c.loaded;
      w.ammo = 60;
    });
    x.f.Hold("Forward");
    // An empty magazine reloads by itself right after the level's first 2.0 s.
    x.f.Seconds(2.02);
    if (c.byButton) x.f.Tap("Reload");
    ASSERT_TRUE(x.sights->reloading) << c.what;
    // The 0.04 s held back leaves room for the tap and the two frames after it, so the sprint
    // begins close to `sprintAfter`.
    x.f.Seconds(c.sprintAfter - 0.04);
    x.f.Tap("Sprint");
    x.f.Frames(2);
    ASSERT_TRUE(x.f.walker->sprintActive) << c.what;
    EXPECT_FALSE(x.sights->reloading) << c.what;
    EXPECT_EQ(x.Current()->bulletsLeft, c.loadedAfter) << c.what;
    EXPECT_EQ(x.Current()->ammo, c.reserveAfter) << c.what;
    // Longer than a whole reload, so an empty magazine that started again by itself during the
    // sprint would be full by now.
    x.f.Seconds(2);
    EXPECT_EQ(x.Current()->bulletsLeft, c.loadedAfter) << c.what << ": nothing more while sprinting";
  }
}

}  // namespace
}  // namespace hw::test
