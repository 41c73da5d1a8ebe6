#pragma once
// The look controller on the camera: turns the look input of InputControl into yaw and
// pitch, with sensitivity, clamps and smoothing. Angles in degrees; pitch up is positive.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class InputControl;
class CameraControl;

/// An angle brought into −360…360 by one turn, then clamped to [min, max]. [Units: degrees]
float ClampLookAngle(float angle, float min, float max);

class SmoothMouseLook : public Component {
 public:
  float sensitivity = 4;
  /// The sensitivity in use; the aiming component lowers it while the player aims.
  float sensitivityAmt = 4;
  float minimumX = -360, maximumX = 360, minimumY = -85, maximumY = 85;
  /// Yaw and pitch. [Units: degrees]
  float rotationX = 0, rotationY = 0;
  /// The pitch seen by other components, recoil included. [Units: degrees] up positive.
  float inputY = 0;
  float smoothSpeed = 0.35f;
  /// Pending view kick of the weapons. [Units: degrees]
  float recoilX = 0, recoilY = 0;
  bool invertVerticalLook = false;
  /// Deadzone aiming: the look input moves the weapon, not the view.
  bool dzAiming = false;
  /// The third-person view is on; set by the camera controller every frame. The look
  /// turns the view the same way in both modes (the camera controller pulls it back), so
  /// nothing here reads it: read by the third-person camera's own movement, not built yet.
  bool thirdPerson = false;
  /// Within 0.1 s after this time the camera takes the target view at once.
  float playerMovedTime = -1;

  InputControl* InputComponent = nullptr;

  void Start() override;
  void Update() override;
  /// The orientation the look angles turn (the parent's, without roll, at scene start).
  Quat startRotation() const { return startRotation_; }

  static void Describe(ComponentType<SmoothMouseLook>& type);

 private:
  CameraControl* cameraControl_ = nullptr;
  Quat startRotation_{1, 0, 0, 0};
};

}  // namespace hw
