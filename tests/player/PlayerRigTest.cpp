// The rig's components find each other by one rule: the nearest (own object, then its
// parents), otherwise the first in the world; a reference set in the scene is kept.
#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace hw::test {
namespace {

TEST(PlayerRig, EveryComponentOfTheRigFindsTheSameComponents) {
  PlayerFixture f;
  f.Frames(1);
  struct Case {
    const char* what;
    const Component* found;
    const Component* expected;
  };
  const Case cases[] = {
      {"FPSPlayer.InputComponent", f.fps->InputComponent, f.controls},
      {"FPSPlayer.FPSWalkerComponent", f.fps->FPSWalkerComponent, f.walker},
      {"FPSPlayer.MouseLookComponent", f.fps->MouseLookComponent, f.look},
      {"FPSPlayer.CameraControlComponent", f.fps->CameraControlComponent, f.cameraControl},
      {"InputControl.FPSPlayerComponent", f.controls->FPSPlayerComponent, f.fps},
      {"FPSRigidBodyWalker.FPSPlayerComponent", f.walker->FPSPlayerComponent, f.fps},
      {"FPSRigidBodyWalker.InputComponent", f.walker->InputComponent, f.controls},
      {"FPSRigidBodyWalker.MouseLookComponent", f.walker->MouseLookComponent, f.look},
      {"CameraControl.FPSPlayerComponent", f.cameraControl->FPSPlayerComponent, f.fps},
      {"CameraControl.InputComponent", f.cameraControl->InputComponent, f.controls},
      {"CameraControl.FPSWalkerComponent", f.cameraControl->FPSWalkerComponent, f.walker},
      {"CameraControl.MouseLookComponent", f.cameraControl->MouseLookComponent, f.look},
      {"SmoothMouseLook.InputComponent", f.look->InputComponent, f.controls},
  };
  for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
  EXPECT_EQ(f.cameraControl->playerObj, f.player) << "the object the camera follows";
}

TEST(PlayerRig, ComponentsOnThePlayerTakeTheirOwnObjectsBeforeTheFirstInTheScene) {
  InputControl* decoy = nullptr;
  InputControl* setInScene = nullptr;
  PlayerFixture f;
  // The level again, with another input reader made before the rig, so it is the first
  // in scene order.
  auto rig = f.scenes.scenes["Level"];
  f.scenes.scenes["Level"] = [&, rig](World& w) {
    decoy = &w.CreateObject("Other Input").AddComponent<InputControl>();
    rig(w);
    setInScene = &w.CreateObject("Chosen Input").AddComponent<InputControl>();
    f.cameraControl->InputComponent = setInScene;
  };
  f.world.LoadSceneNow("Level");
  f.Frames(1);
  ASSERT_EQ(f.world.FindComponent<InputControl>(true), decoy) << "the decoy is the first in the scene";
  EXPECT_EQ(f.fps->InputComponent, f.controls);
  EXPECT_EQ(f.walker->InputComponent, f.controls);
  EXPECT_EQ(f.look->InputComponent, decoy) << "nothing near the camera: the first in the scene";
  EXPECT_EQ(f.cameraControl->InputComponent, setInScene) << "a reference set in the scene is kept";
}

}  // namespace
}  // namespace hw::test
