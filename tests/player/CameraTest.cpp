/*
 * Runs the player's look, camera and settings code frame by frame in a small world and reads the
 * camera back. Input is held or tapped through the fixture, frames are advanced, and only then are
 * the rotation, height or field of view compared, because the view is smoothed and needs time to
 * settle. Game settings are shared between tests, so each test that applies some also puts the
 * defaults back. The tests with camera clips add an animated object to the rig and measure what it
 * contributes on top of the normal eye height and rotation.
 */
#include "PlayerFixture.h"
#include "engine/animation/AnimationFixture.h"
#include "engine/settings/SettingsStore.h"
#include "platform/Animation.h"
#include "platform/Render.h"
#include "platform/Settings.h"
#include "player/Ironsights.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

TEST(SmoothMouseLook, MouseMotionTurnsTheViewBySensitivityAndPitchIsClamped) {
  PlayerFixture f;
  f.Frames(2);
  f.Axis("Mouse X", 1);
  f.Frames(10);
  // rotationX is the target angle and moves at once, 10 frames of 4 degrees. The camera only
  // follows it through the smoothing, hence the two seconds before its yaw is compared.
  EXPECT_NEAR(f.look->rotationX, 10 * 4, 1e-3) << "4 degrees per unit of motion";
  f.Axis("Mouse X", 0);
  f.Seconds(2);
  EXPECT_NEAR(QuatToEuler(f.camera->transform.rotation()).y, 40, 0.5f) << "the smoothed view catches up";
  EXPECT_NEAR(QuatToEuler(f.player->transform.rotation()).y, 40, 0.5f) << "the body follows the camera's yaw";

  f.Axis("Mouse Y", 10);
  // Unclamped, this would be 10 frames * 10 * 4 = 400 degrees.
  f.Frames(10);
  EXPECT_FLOAT_EQ(f.look->rotationY, 85);
  EXPECT_FLOAT_EQ(f.look->inputY, 85);
  f.Axis("Mouse Y", -100);
  f.Frames(2);
  EXPECT_FLOAT_EQ(f.look->rotationY, -85);
  // Whole turns are taken off before the limits apply: 370 becomes 10 and -400 becomes -40, where
  // clamping alone would give 360 and -85.
  EXPECT_FLOAT_EQ(ClampLookAngle(370, -360, 360), 10);
  EXPECT_FLOAT_EQ(ClampLookAngle(-400, -85, 85), -40);
}

TEST(SmoothMouseLook, InvertedLookAndAPausedGameTurnNothingTheWrongWay) {
  PlayerFixture f;
  f.look->invertVerticalLook = true;
  f.Frames(2);
  f.Axis("Mouse Y", 1);
  f.Frames(5);
  EXPECT_FLOAT_EQ(f.look->rotationY, -20);
  f.world.time.timeScale = 0;
  f.fps->allowBulletTime = false;
  // The mouse axis is still held at 1, so five more live frames would have brought the angle to
  // -40.
  f.Frames(5);
  EXPECT_FLOAT_EQ(f.look->rotationY, -20) << "no look while time stands still";
}

// Restores the defaults when the scope ends, also when an ASSERT leaves the test early. Declared
// before the fixture, it is destroyed after it, so the player is gone before the settings change
// back.
struct SettingsBack {
  ~SettingsBack() { ResetSettings(); }
};

TEST(PlayerSettings, TheFieldOfViewReachesTheCameraWhenChangedAndAZoomIsNotFoughtBetween) {
  SettingsBack back;
  PlayerFixture f;
  Camera& camera = f.camera->AddComponent<Camera>();
  camera.fieldOfView = 50;
  f.Frames(1);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 65) << "the default setting replaces the rig's own";
  GameSettings s = Settings();
  s.fieldOfView = 100;
  ApplySettings(s);
  f.Frames(1);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 100);
  // Written straight to the camera with the settings untouched. The setting may be copied to the
  // camera only when it changes; copying it each frame would bring back 100 here.
  camera.fieldOfView = 30;  // an aiming zoom
  f.Frames(3);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 30);
  s.fieldOfView = 80;
  ApplySettings(s);
  f.Frames(1);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 80);
}

// The view turned by `axis` held at 1 for 10 frames under `settings`. [Units: degrees]
Vec2 TurnedBy(const char* axis, const GameSettings& settings) {
  // Each call has its own fixture and restores the defaults on leaving, so two calls start alike
  // and their results can be compared. The returned angles are read before either is destroyed.
  SettingsBack back;
  PlayerFixture f;
  ApplySettings(settings);
  f.Frames(2);
  f.Axis(axis, 1);
  f.Frames(10);
  return {f.look->rotationX, f.look->rotationY};
}

TEST(PlayerSettings, OutOfTheSightsTheAimingComponentReturnsTheViewToThePlayersFieldOfView) {
  SettingsBack back;
  PlayerFixture f;
  Camera& camera = f.camera->AddComponent<Camera>();
  camera.fieldOfView = 65;
  Ironsights& sights = f.player->AddComponent<Ironsights>();
  sights.CameraComponent = &camera;
  f.Frames(2);
  GameSettings s;
  s.fieldOfView = 95;
  ApplySettings(s);
  // Ironsights eases the camera towards its own defaultFov. Both must take up the 95, or the
  // component would pull the view back to 65 during this second.
  f.Seconds(1);
  EXPECT_NEAR(camera.fieldOfView, 95, 0.1f) << "not eased back to the rig's 65";
  EXPECT_FLOAT_EQ(sights.defaultFov, 95);
}

TEST(PlayerSettings, EachDevicesSensitivityAndTheInversionReachTheLook) {
  struct Case {
    const char* what;
    const char* axis;
    float gamepadSensitivity;
    bool invert;
    Vec2 times;  // the turn of the default settings times this, yaw and pitch
  };
  // Where an axis does not turn at all its plain value is 0, so the 1 given for it asks that it
  // stays 0. The mouse row keeps {1, 1} because the stick's sensitivity must not touch the mouse.
  const Case cases[] = {
      {"stick, sensitivity 2", "Joystick Look X", 2, false, {2, 1}},
      {"stick, sensitivity 0.5", "Joystick Look X", 0.5f, false, {0.5f, 1}},
      {"the mouse axis is not the stick's", "Mouse X", 2, false, {1, 1}},
      {"looking up, inverted", "Mouse Y", 1, true, {1, -1}},
      {"the stick looking up, inverted", "Joystick Look Y", 1, true, {1, -1}},
  };
  for (const Case& c : cases) {
    const Vec2 plain = TurnedBy(c.axis, GameSettings{});
    // The expectations below are products of this turn, and a turn of 0 would satisfy them for any
    // factor.
    ASSERT_GT(glm::length(plain), 10) << c.what;
    GameSettings s;
    s.gamepadSensitivity = c.gamepadSensitivity;
    s.invertLook = c.invert;
    const Vec2 turned = TurnedBy(c.axis, s);
    EXPECT_NEAR(turned.x, plain.x * c.times.x, 0.01f) << c.what;
    EXPECT_NEAR(turned.y, plain.y * c.times.y, 0.01f) << c.what;
  }
}

TEST(CameraControl, ThePressSwitchesToThirdPersonATapSwitchesBackAndALongHoldRotates) {
  PlayerFixture f;
  f.Frames(2);
  f.Tap("Toggle Camera");
  EXPECT_TRUE(f.cameraControl->thirdPersonActive);
  EXPECT_TRUE(f.look->thirdPerson);
  f.Frames(1);

  f.Hold("Toggle Camera");
  // After 0.1 s the hold still counts as a tap, after 0.4 s in all as a hold, so the limit lies
  // between the two.
  f.Seconds(0.1);
  EXPECT_FALSE(f.cameraControl->rotating);
  f.Seconds(0.3);
  EXPECT_TRUE(f.cameraControl->rotating);
  f.Release("Toggle Camera");
  f.Frames(2);
  EXPECT_FALSE(f.cameraControl->rotating);
  EXPECT_TRUE(f.cameraControl->thirdPersonActive) << "a long hold does not switch back";

  f.Tap("Toggle Camera");
  f.Frames(2);
  EXPECT_FALSE(f.cameraControl->thirdPersonActive);
  EXPECT_FALSE(f.look->thirdPerson);
}

TEST(CameraControl, TheCameraSitsAtTheStancesEyeHeight) {
  PlayerFixture f;
  f.Seconds(2);
  // The eye height is measured from the player's own position: 0.89 above it standing, 0.45
  // crouching.
  EXPECT_NEAR(f.camera->transform.position().y, f.player->transform.position().y + 0.89f, 0.01f);
  f.Tap("Crouch");
  f.Seconds(2);
  EXPECT_NEAR(f.camera->transform.position().y, f.player->transform.position().y + 0.45f, 0.01f);
}

// A camera rig with its clip object: each clip dips the view by `dip` at 0.5 s, past the
// 0.35 s cross-fade that starts it, and is back at rest at 1 s.
struct KickedCamera {
  static constexpr float kJumpDip = -0.1f, kLandDip = -0.2f;
  PlayerFixture f{[](PlayerFixture& p) {
    GameObject& kick = p.world.CreateObject("CameraAnimation", p.camera);
    Animation& animation = kick.AddComponent<Animation>();
    // Nothing may move the camera until a clip is asked for, or the resting offset would not be 0.
    animation.playAutomatically = false;
    for (auto [name, dip] : {std::pair{"CameraJump", kJumpDip}, std::pair{"CameraLand", kLandDip}}) {
      // Doubled braces come out of fmt as single ones; the two plain pairs take the clip's name
      // and its dip. A key is the time followed by x, y and z, so the rotation reaches 10 degrees
      // about x at 0.5 s.
      animation.AddClip(ClipFromText(fmt::format(R"({{"name": "{}", "wrapMode": "Once", "curves": [
          {{"path": "", "property": "localPosition", "keys": [[0, 0, 0, 0], [0.5, 0, {}, 0], [1, 0, 0, 0]]}},
          {{"path": "", "property": "localRotation", "keys": [[0, 0, 0, 0], [0.5, 10, 0, 0], [1, 0, 0, 0]]}}]}})",
                                                 name, dip),
                                     name),
                        name);
    }
  }};
  // Built from the fixture's world, so it has to stay below `f`; it is then also destroyed first.
  AnimationSystem system{f.world};
  Animation& animation() { return *f.world.Find("CameraAnimation")->GetComponent<Animation>(); }
  // The camera's height less the eye height the walker asks for, so what remains is the clip's
  // share.
  float EyeOffset() const {
    return f.camera->transform.position().y - (f.player->transform.position().y + f.walker->midPos);
  }
};

TEST(CameraControl, AJumpAndItsLandingPlayTheCameraClipsOnTopOfTheEyeHeight) {
  KickedCamera k;
  k.f.Seconds(1);
  EXPECT_NEAR(k.EyeOffset(), 0, 1e-4) << "at rest the clip object adds nothing";
  k.f.Tap("Jump");
  EXPECT_TRUE(k.animation().IsPlaying("CameraJump"));
  EXPECT_FALSE(k.animation().IsPlaying("CameraLand"));
  float lowest = 0;
  // The time limit ends the loop if the landing clip never starts; the ASSERT after it then
  // reports that.
  while (!k.animation().IsPlaying("CameraLand") && k.f.Now() < 5) {
    k.f.Frames(1);
    // The dip lasts only a moment, so the lowest value over all frames is kept instead of one
    // reading at a guessed time.
    lowest = std::min(lowest, k.EyeOffset());
  }
  ASSERT_TRUE(k.animation().IsPlaying("CameraLand")) << "the landing plays its clip";
  EXPECT_NEAR(lowest, KickedCamera::kJumpDip, 0.005f) << "the jump clip dipped the view";
  lowest = 0;
  for (int i = 0; i < 40; ++i) {
    k.f.Frames(1);
    lowest = std::min(lowest, k.EyeOffset());
  }
  EXPECT_NEAR(lowest, KickedCamera::kLandDip, 0.005f) << "the landing clip dipped it further";
  k.f.Seconds(1);
  EXPECT_FALSE(k.animation().isPlaying());
  EXPECT_NEAR(k.EyeOffset(), 0, 1e-4) << "and the view is back at the eye height";
}

TEST(CameraControl, TheClipsNodTheViewByTheirOwnAngleAndLeaveItWhereItWas) {
  // With the look smoothing the view, and with the look off (a dead player): the nod must
  // neither build up through the smoothing nor stay behind.
  for (const bool looking : {true, false}) {
    SCOPED_TRACE(looking ? "looking" : "look off");
    KickedCamera k;
    k.f.Seconds(1);
    if (!looking) k.f.look->SetEnabled(false);
    // Taken after a second at rest, when the smoothing has settled; otherwise its own drift would
    // count as nod.
    const Quat rest = k.f.camera->transform.rotation();
    k.animation().Play("CameraLand");
    float most = 0;
    for (int i = 0; i < 75; ++i) {
      k.f.Frames(1);
      // The inverse of the resting rotation times the present one is the turn between them, so its
      // angle gives the size of the nod whichever way the camera faces.
      most = std::max(most, glm::degrees(glm::angle(glm::inverse(rest) * k.f.camera->transform.rotation())));
    }
    EXPECT_NEAR(most, 10, 0.5f) << "the clip's own 10 degrees";
    // By now the clip has run out, and what it added must be gone from the rotation as well.
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(rest) * k.f.camera->transform.rotation())), 0.05f);
  }
}

TEST(CameraControl, TheThirdPersonViewIgnoresTheCameraClips) {
  KickedCamera k;
  k.f.Seconds(1);
  k.f.Tap("Toggle Camera");
  k.f.Frames(2);
  ASSERT_TRUE(k.f.cameraControl->thirdPersonActive);
  // Read after the switch, as the third-person camera stands at a height of its own.
  const float behind = k.f.camera->transform.position().y;
  k.animation().Play("CameraLand");
  // The landing clip is on its way down to -0.2 by now, so even a small share of it would exceed
  // the tolerance.
  k.f.Seconds(0.1);
  EXPECT_NEAR(k.f.camera->transform.position().y, behind, 1e-4);
}

}  // namespace
}  // namespace hw::test
