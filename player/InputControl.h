#pragma once
// The player's input reader: once per frame it turns the named inputs (keyboard, mouse,
// gamepad, touch kit or script, see platform/Input.h) into the flags and axes that the
// movement, weapons, inventory and health components read in the same frame.
//
// "Hold" flags are true while the input is down, "Press" flags only in the frame it
// goes down, "PressUp" only in the frame it goes up.
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class FPSPlayer;
class Input;

/// A stick vector after a radial dead zone: shorter than `deadzone` counts as zero; a
/// longer one keeps its direction and gets the length (length − deadzone) / (1 − deadzone).
/// [Limit: deadzone 0 to below 1]; a dead zone outside that range is treated as 0.
Vec2 ApplyRadialDeadZone(Vec2 stick, float deadzone);

/// Look-stick acceleration: v × |v| × smoothed frame time × 60, so the turn rate grows with
/// the square of the deflection and does not depend on the frame rate.
/// [Units: smoothDeltaTime in scaled seconds]
float AccelerateLookStick(float v, float smoothDeltaTime);

class InputControl : public Component {
 public:
  // ---- flags, refreshed every frame ----
  bool fireHold = false, firePress = false;
  bool zoomHold = false, zoomPress = false;
  bool reloadPress = false, fireModePress = false;
  bool jumpHold = false, jumpPress = false;
  bool crouchHold = false, proneHold = false, sprintHold = false;
  bool leanLeftHold = false, leanRightHold = false;
  bool useHold = false, usePress = false, usePressUp = false;
  bool toggleCameraHold = false, toggleCameraDown = false;
  bool grenadeHold = false, meleePress = false, flashlightPress = false;
  bool holsterPress = false, dropPress = false, bulletTimePress = false;
  bool deadzonePress = false, helpPress = false, menuPress = false, pausePress = false;
  bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
  bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
       selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
       selectWeap9Press = false, selectWeap0Press = false;
  bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
  float mouseWheel = 0;
  // The d-pad, from the axes "Xbox Dpad X" and "Xbox Dpad Y" (the sign gives the direction).
  bool dpadLeftHold = false, dpadRightHold = false, dpadUpHold = false, dpadDownHold = false;
  bool dpadLeftPress = false, dpadRightPress = false, dpadUpPress = false, dpadDownPress = false;

  // ---- axes ----
  /// −1, 0 or +1 from the direction buttons; opposite buttons together give 0.
  float moveXButton = 0, moveYButton = 0;
  /// The move and look sticks after the dead zone.
  Vec2 moveInput{0, 0}, lookInput{0, 0};
  /// [Limit: 0 to below 1]
  float deadzone = 0.25f;
  float moveX = 0, moveY = 0;
  float lookX = 0, lookY = 0;

  /// The player component; found on this object (or its parents) when the scene starts.
  FPSPlayer* FPSPlayerComponent = nullptr;

  void Start() override;
  void Update() override;
  /// Lets go of every flag and axis (death, restart).
  void ClearInput();

  static void Describe(ComponentType<InputControl>& type);

 private:
  void ReadButtons(const Input& in);
  void ReadDpad(const Input& in);
};

}  // namespace hw
