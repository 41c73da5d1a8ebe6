/*
 * Checks how raw buttons and axes become the movement, look and action values that the rest of the
 * player reads. Most tests set input through PlayerFixture, run a frame and compare InputControl's
 * fields, while the dead zone and look acceleration functions are also called directly. Press and
 * release flags last a single frame, so the number of frames run before a check matters. The last
 * test also uses process-wide settings, which it restores after each case.
 */
#include "PlayerFixture.h"
#include "engine/settings/SettingsStore.h"
#include "platform/Settings.h"
#include "platform/TouchControls.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

TEST(InputControlDeadZone, SticksInsideTheDeadZoneReadZeroAndTheRestIsRescaledToFullRange) {
  struct Case {
    Vec2 stick;
    Vec2 expected;
  };
  const Case cases[] = {
      {{0.2f, 0}, {0, 0}},                  // below the 0.25 dead zone
      {{0.14f, 0.14f}, {0, 0}},             // each axis small, length 0.198 still inside
      {{1, 0}, {1, 0}},                     // full deflection stays full
      {{0.625f, 0}, {0.5f, 0}},             // halfway between the dead zone and the rim
      {{0, -0.625f}, {0, -0.5f}},           // direction kept
      {{0.3f, 0.4f}, {0.2f, 0.26666667f}},  // length 0.5 becomes 1/3 along (0.6, 0.8)
  };
  for (const Case& c : cases) {
    // The length is rescaled as (length - 0.25) / 0.75 with the direction unchanged: 0.625 becomes
    // 0.375 / 0.75 = 0.5. Working on the length rather than on each axis keeps diagonals straight.
    const Vec2 out = ApplyRadialDeadZone(c.stick, 0.25f);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(out.y, c.expected.y, 1e-5) << c.stick.x << "," << c.stick.y;
  }
  // A dead zone that could divide by zero is treated as none.
  EXPECT_EQ(ApplyRadialDeadZone({0.5f, 0}, 1.0f), Vec2(0.5f, 0));
}

TEST(InputControlAxes, DirectionButtonsGiveMinusOneZeroOrOneAndOppositesCancel) {
  struct Case {
    std::vector<const char*> held;
    float x, y;
  };
  const Case cases[] = {
      {{"Forward"}, 0, 1},       {{"Back"}, 0, -1},         {{"Left"}, -1, 0},
      {{"Right"}, 1, 0},         {{"Left", "Right"}, 0, 0}, {{"Forward", "Back"}, 0, 0},
      {{"Forward", "Right"}, 1, 1},
  };
  for (const Case& c : cases) {
    PlayerFixture f;
    for (const char* b : c.held) f.Hold(b);
    f.Frames(1);
    // The stick is centred, so the button part and the total must agree. Forward with Right stays
    // (1, 1) here; the length is not limited at this stage.
    EXPECT_EQ(f.controls->moveXButton, c.x);
    EXPECT_EQ(f.controls->moveYButton, c.y);
    EXPECT_EQ(f.controls->moveX, c.x);
    EXPECT_EQ(f.controls->moveY, c.y);
  }
}

TEST(InputControlAxes, TheMoveStickPassesTheDeadZoneAndAddsToTheButtons) {
  PlayerFixture f;
  f.Axis("Joystick Move Y", 0.2f);
  f.Frames(1);
  EXPECT_EQ(f.controls->moveY, 0);
  f.Axis("Joystick Move Y", 1);
  f.Frames(1);
  EXPECT_FLOAT_EQ(f.controls->moveY, 1);
  // The dead zone works on the stick's whole length, so Y has to return to 0 before X is tested
  // alone. X then gives -0.5, and the Right button's 1 brings the total to 0.5.
  f.Axis("Joystick Move Y", 0);
  f.Axis("Joystick Move X", -0.625f);
  f.Hold("Right");
  f.Frames(1);
  EXPECT_NEAR(f.controls->moveInput.x, -0.5f, 1e-5);
  EXPECT_NEAR(f.controls->moveX, 0.5f, 1e-5);
}

TEST(InputControlAxes, TheLookStickAcceleratesWithTheSquareOfItsDeflection) {
  PlayerFixture f;
  f.Axis("Joystick Look X", 1);
  f.Axis("Mouse X", 2);
  f.Frames(30);  // the smoothed frame time settles on 0.02 s
  // Mouse movement passes unscaled, while the stick adds its squared deflection times frame time
  // times 60: 2 + 1.2 = 3.2.
  EXPECT_NEAR(f.controls->lookX, 2 + 1 * 1 * 0.02f * 60, 1e-3);
  f.Axis("Joystick Look X", 0);
  f.Axis("Mouse X", 0);
  f.Axis("Joystick Look Y", -0.625f);  // 0.5 after the dead zone
  f.Frames(1);
  EXPECT_NEAR(f.controls->lookX, 0, 1e-6);
  // Squaring must not lose the sign: -0.5 gives -0.25 * 1.2 = -0.3, the value the direct call
  // below also returns.
  EXPECT_NEAR(f.controls->lookY, -0.5f * 0.5f * 0.02f * 60, 1e-3);
  EXPECT_FLOAT_EQ(AccelerateLookStick(-0.5f, 0.02f), -0.3f);
}

TEST(InputControlFlags, HeldPressedAndReleasedFollowTheButtonEdges) {
  PlayerFixture f;
  f.Hold("Use");
  f.Frames(1);
  EXPECT_TRUE(f.controls->useHold);
  EXPECT_TRUE(f.controls->usePress);
  EXPECT_FALSE(f.controls->usePressUp);
  // The button is still down in this second frame, so the hold flag stays while the press flag has
  // to clear.
  f.Frames(1);
  EXPECT_TRUE(f.controls->useHold);
  EXPECT_FALSE(f.controls->usePress);
  f.Release("Use");
  f.Frames(1);
  EXPECT_FALSE(f.controls->useHold);
  EXPECT_TRUE(f.controls->usePressUp);
  f.Frames(1);
  EXPECT_FALSE(f.controls->usePressUp);

  struct Named {
    const char* input;
    bool InputControl::*flag;
  };
  const Named pressed[] = {{"Reload", &InputControl::reloadPress},        {"Fire Mode", &InputControl::fireModePress},
                           {"Bullet Time", &InputControl::bulletTimePress}, {"Pause", &InputControl::pausePress},
                           {"Main Menu", &InputControl::menuPress},         {"Select Weapon 0", &InputControl::selectWeap0Press},
                           {"Select Weapon 7", &InputControl::selectWeap7Press}, {"Toggle Camera", &InputControl::toggleCameraDown},
                           {"Melee Attack", &InputControl::meleePress},      {"Drop Weapon", &InputControl::dropPress}};
  // Each input runs for two frames without a release between them, which tells a press edge from a
  // held state.
  for (const Named& n : pressed) {
    f.Hold(n.input);
    f.Frames(1);
    EXPECT_TRUE(f.controls->*n.flag) << n.input;
    f.Frames(1);
    EXPECT_FALSE(f.controls->*n.flag) << n.input << " stays pressed while held";
    f.Release(n.input);
  }
}

TEST(InputControlFlags, TriggersCountAsFireAndZoomAboveATenth) {
  PlayerFixture f;
  // The limit is exclusive: exactly 0.1 does not count, and 0.11 does.
  f.Axis("Xbox R Trigger", 0.1f);
  f.Axis("Xbox L Trigger", 0.1f);
  f.Frames(1);
  EXPECT_FALSE(f.controls->fireHold);
  EXPECT_FALSE(f.controls->zoomHold);
  f.Axis("Xbox R Trigger", 0.11f);
  f.Axis("Xbox L Trigger", 0.5f);
  f.Frames(1);
  EXPECT_TRUE(f.controls->fireHold);
  EXPECT_TRUE(f.controls->zoomHold);
  EXPECT_FALSE(f.controls->firePress) << "a trigger is held, never pressed";
}

TEST(InputControlFlags, TheDpadSignGivesTheDirectionWithItsOwnPressEdge) {
  PlayerFixture f;
  f.Axis("Xbox Dpad X", -1);
  f.Axis("Xbox Dpad Y", 1);
  f.Frames(1);
  EXPECT_TRUE(f.controls->dpadLeftHold && f.controls->dpadLeftPress);
  EXPECT_TRUE(f.controls->dpadUpHold && f.controls->dpadUpPress);
  EXPECT_FALSE(f.controls->dpadRightHold || f.controls->dpadDownHold);
  // The axes keep their values, so the second frame leaves the hold set but must clear the press.
  f.Frames(1);
  EXPECT_TRUE(f.controls->dpadLeftHold);
  EXPECT_FALSE(f.controls->dpadLeftPress);
}

TEST(InputControlFlags, WhileTheLevelRestartsOnlyTheTriggerIsLetGo) {
  PlayerFixture f;
  f.Hold("Fire");
  f.Frames(1);
  ASSERT_TRUE(f.controls->fireHold);
  f.fps->restarting = true;
  // Fire is still down in the input state, so its flag is cleared by the restart and not by a
  // release. Jump goes down only now and must not be picked up.
  f.Hold("Jump");
  f.Frames(1);
  EXPECT_FALSE(f.controls->fireHold);
  EXPECT_FALSE(f.controls->jumpHold) << "nothing else is read";
}

TEST(InputControlFlags, WithoutAPlayerComponentNothingIsRead) {
  // The world is built by hand because PlayerFixture adds an FPSPlayer to its player. Input and
  // scenes are declared before the world that points to them, so they are destroyed after it.
  InputState input;
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, &input, {}}};
  world.AddSystem(input);
  InputControl* controls = nullptr;
  scenes.scenes["S"] = [&](World& w) { controls = &w.CreateObject("Lone").AddComponent<InputControl>(); };
  world.LoadSceneNow("S");
  input.SetButton("test", "Fire", true);
  input.SetButton("test", "Forward", true);
  world.Frame(0.02);
  EXPECT_FALSE(controls->fireHold);
  EXPECT_FALSE(controls->forwardHold);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// Settings outlive a single world, so the destructor restores them even when a case ends early.
struct SettingsReset {
  ~SettingsReset() { ResetSettings(); }
};

TEST(InputControlAutoFire, WithTheTouchControlsShownTheTriggerIsHeldWhileTheViewIsOnAnEnemy) {
  struct Case {
    const char* what;
    bool autoFire;
    bool kitShown;
    int layerAhead;  // -1: nothing ahead
    bool fires;
  };
  // Firing needs the setting, the shown kit and an object on layer 13 together; each later case
  // takes away one of these.
  const Case cases[] = {
      {"an enemy ahead", true, true, 13, true},
      {"the setting off", false, true, 13, false},
      {"keyboard and mouse in use: the kit hidden", true, false, 13, false},
      {"a wall in front of it", true, true, 0, false},
      {"nothing ahead", true, true, -1, false},
  };
  for (const Case& c : cases) {
    // Declared before the fixture and so destroyed after it: the settings are reset once this
    // case's world is gone.
    SettingsReset reset;
    PlayerFixture f;
    GameSettings s;
    s.touchAutoFire = c.autoFire;
    ApplySettings(s);
    GameObject& kit = f.world.CreateObject("Kit");
    kit.AddComponent<TouchControlKit>().visibility = c.kitShown ? TouchKitVisibility::Always : TouchKitVisibility::Never;
    GameObject& ahead = f.world.CreateObject("Ahead");
    if (c.layerAhead >= 0) ahead.SetLayer(c.layerAhead);
    float reach = 0;
    // Replaces the player's ray with a fixed answer and keeps the longest distance asked for,
    // since shorter rays may be cast through the same function.
    f.fps->useRayCast = [&](const Ray&, float distance, LayerMask) -> std::optional<UseRayHit> {
      reach = std::max(reach, distance);
      if (c.layerAhead < 0) return std::nullopt;
      return UseRayHit{&ahead, Vec3(0, 1, 10)};
    };
    f.Frames(3);
    EXPECT_EQ(f.player->GetComponent<InputControl>()->fireHold, c.fires) << c.what;
    // The reach is checked just where firing is expected, as the other cases may not need a long
    // ray at all.
    if (c.fires) {
      EXPECT_GE(reach, InputControl::kAutoFireReach) << c.what;
    }
  }
}

}  // namespace
}  // namespace hw::test
