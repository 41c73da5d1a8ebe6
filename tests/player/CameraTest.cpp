#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

TEST(SmoothMouseLook, MouseMotionTurnsTheViewBySensitivityAndPitchIsClamped) {
  PlayerFixture f;
  f.Frames(2);
  f.Axis("Mouse X", 1);
  f.Frames(10);
  EXPECT_NEAR(f.look->rotationX, 10 * 4, 1e-3) << "4 degrees per unit of motion";
  f.Axis("Mouse X", 0);
  f.Seconds(2);
  EXPECT_NEAR(QuatToEuler(f.camera->transform.rotation()).y, 40, 0.5f) << "the smoothed view catches up";
  EXPECT_NEAR(QuatToEuler(f.player->transform.rotation()).y, 40, 0.5f) << "the body follows the camera's yaw";

  f.Axis("Mouse Y", 10);
  f.Frames(10);
  EXPECT_FLOAT_EQ(f.look->rotationY, 85);
  EXPECT_FLOAT_EQ(f.look->inputY, 85);
  f.Axis("Mouse Y", -100);
  f.Frames(2);
  EXPECT_FLOAT_EQ(f.look->rotationY, -85);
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
  f.Frames(5);
  EXPECT_FLOAT_EQ(f.look->rotationY, -20) << "no look while time stands still";
}

TEST(CameraControl, ThePressSwitchesToThirdPersonATapSwitchesBackAndALongHoldRotates) {
  PlayerFixture f;
  f.Frames(2);
  f.Tap("Toggle Camera");
  EXPECT_TRUE(f.cameraControl->thirdPersonActive);
  EXPECT_TRUE(f.look->thirdPerson);
  f.Frames(1);

  f.Hold("Toggle Camera");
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
  EXPECT_NEAR(f.camera->transform.position().y, f.player->transform.position().y + 0.89f, 0.01f);
  f.Tap("Crouch");
  f.Seconds(2);
  EXPECT_NEAR(f.camera->transform.position().y, f.player->transform.position().y + 0.45f, 0.01f);
}

}  // namespace
}  // namespace hw::test
