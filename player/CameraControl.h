#pragma once
// The camera controller: keeps the camera at the player's eye height for the stance and
// holds the view mode (first or third person, and `rotating` while the toggle is held).
// In first person the pose of its animation object (the camera's jump and landing clips)
// is added on top, so the clips move the view without fighting the look and the follow.
#include "platform/Settings.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class InputControl;
class FPSRigidBodyWalker;
class FPSPlayer;
class SmoothMouseLook;

class CameraControl : public Component {
 public:
  bool allowThirdPerson = true;
  bool thirdPersonActive = false;
  /// The toggle is held longer than 0.2 s in third person: the camera circles the player.
  bool rotating = false;
  float tpPressTime = 0;
  bool tpPressState = true;
  bool tpSwitching = false;
  /// How far behind the player the third-person camera sits. [Units: world units]
  float thirdPersonDistance = 3;

  /// The player object the camera follows; found by its movement controller when unset.
  GameObject* playerObj = nullptr;
  /// The player component; read by the weapons (WeaponBehavior, PlayerWeapons), which
  /// reach the player through the main camera.
  FPSPlayer* FPSPlayerComponent = nullptr;
  InputControl* InputComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  /// The object the camera's clips animate (local position and rotation, at rest at the
  /// origin); a child of the camera named "CameraAnimation" when unset. [opt]
  GameObject* cameraAnimationObj = nullptr;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  /// `cameraAnimationObj`, looked up among the camera's children the first time when unset.
  GameObject* AnimationObject();
  /// Takes the clips' turn it added last frame back off the camera, so that the look
  /// smooths from the view itself and the turn never builds up.
  void TakeBackKick();

  static void Describe(ComponentType<CameraControl>& type);

 private:
  /// The player's field of view on this camera, each time the settings change (so an
  /// aiming zoom is never fought between changes).
  void ApplySettings();

  Quat appliedKick_{1, 0, 0, 0};
  SettingsWatch settings_;
};

}  // namespace hw
