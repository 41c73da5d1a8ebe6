// What the player's components read of the weapon in hand and the aiming component, and
// what they ask of them: the reads go through the player's typed references to the real
// components, here a weapon that is held but never run and the aiming component.
#include "PlayerFixture.h"

#include "player/Ironsights.h"
#include "player/WeaponBehavior.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

/// The weapon in hand, on an inactive object: only its values and its reload check matter.
/// The check starts a "reload" by setting the aiming component's flag when it has one.
class TestHeldWeapon : public WeaponBehavior {
 public:
  Ironsights* aiming = nullptr;
  int reloadChecks = 0;
  bool CheckForReload() override {
    ++reloadChecks;
    if (aiming) aiming->reloading = true;
    return aiming != nullptr;
  }
};

/// A player holding a TestHeldWeapon, with the aiming component on the camera.
struct ArmedPlayer {
  TestHeldWeapon* weapon = nullptr;
  Ironsights* aiming = nullptr;
  PlayerFixture f{[this](PlayerFixture& p) {
    GameObject& held = p.world.CreateObject("Weapon");
    held.SetActive(false);
    weapon = &held.AddComponent<TestHeldWeapon>();
    weapon->weaponLookDirection = Vec3(0);
    aiming = &p.camera->AddComponent<Ironsights>();
    weapon->aiming = aiming;
    p.fps->WeaponBehaviorComponent = weapon;
    p.fps->IronsightsComponent = aiming;
  }};
};

TEST(WeaponLinkAiming, TheAimingComponentsZoomModeSetsHowLongAPressMustBeToToggle) {
  struct Case {
    int zoomMode;
    float zoomDelay;
  };
  const Case cases[] = {{0, 0}, {1, 999}, {2, 0.4f}, {7, 0.4f} /* unknown: left as it was */};
  for (const Case& c : cases) {
    ArmedPlayer a;
    a.aiming->zoomMode = c.zoomMode;
    a.f.Frames(2);
    EXPECT_FLOAT_EQ(a.f.fps->zoomDelay, c.zoomDelay) << "zoom mode " << c.zoomMode;
  }
}

TEST(WeaponLinkAiming, NoAimingDuringAReload) {
  ArmedPlayer a;
  a.f.Frames(2);
  a.aiming->reloading = true;
  a.f.Tap("Zoom");
  a.f.Frames(2);
  EXPECT_FALSE(a.f.fps->zoomed);
  a.aiming->reloading = false;
  a.f.Tap("Zoom");
  a.f.Frames(2);
  EXPECT_TRUE(a.f.fps->zoomed);
}

TEST(WeaponLinkJump, AimingBlocksAJumpUnlessTheWeaponAllowsJumpingWhileAiming) {
  for (bool canJumpZoom : {false, true}) {
    ArmedPlayer a;
    a.weapon->canJumpZoom = canJumpZoom;
    a.f.Seconds(1);
    a.f.fps->zoomed = true;
    a.f.Tap("Jump");
    a.f.Frames(2);
    EXPECT_EQ(a.f.walker->jumping, canJumpZoom) << "canJumpZoom " << canJumpZoom;
  }
}

TEST(WeaponLinkSprint, AQuickMeleeAttackEndsTheSprint) {
  ArmedPlayer a;
  a.f.WalkForwardAndTapSprint();
  a.f.Seconds(1);
  ASSERT_TRUE(a.f.walker->canRun);
  a.weapon->meleeActive = true;
  a.f.Frames(2);
  EXPECT_FALSE(a.f.walker->sprintActive);
  a.f.Seconds(1);
  EXPECT_NEAR(a.f.GroundSpeed(), 4, 0.05f) << "back to walking";
}

TEST(WeaponLinkSprint, AReloadPressDuringASprintEndsItOnlyWhenTheWeaponStartsAReload) {
  for (bool startsReload : {false, true}) {
    ArmedPlayer a;
    if (!startsReload) a.weapon->aiming = nullptr;
    a.f.WalkForwardAndTapSprint();
    a.f.Seconds(1);
    ASSERT_TRUE(a.f.walker->sprintActive);
    a.f.Tap("Reload");
    a.f.Frames(2);
    EXPECT_EQ(a.weapon->reloadChecks, 1);
    EXPECT_EQ(a.f.walker->sprintActive, !startsReload) << "a reload began: " << startsReload;
  }
}

TEST(WeaponLinkRestart, ARestartStopsTheWeaponShooting) {
  ArmedPlayer a;
  a.f.Frames(1);
  a.weapon->shooting = true;
  a.f.fps->RestartMap();
  EXPECT_FALSE(a.weapon->shooting);
}

TEST(WeaponLinkUse, TheUseRayFollowsTheWeaponsLookDirectionWhenItGivesOne) {
  for (const Vec3 weaponDirection : {Vec3(1, 0, 0), Vec3(0)}) {
    Vec3 cast{0};
    ArmedPlayer a;
    a.f.fps->useRayCast = [&](const Ray& ray, float, LayerMask) -> std::optional<UseRayHit> {
      cast = ray.direction;
      return std::nullopt;
    };
    a.weapon->weaponLookDirection = weaponDirection;
    a.f.Frames(2);
    // Without a direction of its own, the ray goes where the camera looks.
    const Vec3 expected = weaponDirection != Vec3(0) ? weaponDirection : a.f.camera->transform.forward();
    EXPECT_NEAR(glm::length(cast - expected), 0, 1e-4) << "weapon direction x " << weaponDirection.x;
  }
}

}  // namespace
}  // namespace hw::test
