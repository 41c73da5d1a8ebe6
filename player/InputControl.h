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
  // Each group names who reads it; the weapons (WeaponBehavior, Ironsights) and the
  // inventory (PlayerWeapons) are not built yet.
  /// Read by WeaponBehavior; `fireHold` also by the movement controller (it ends a sprint).
  bool fireHold = false, firePress = false;
  /// `zoomHold`: read by FPSPlayer (aiming) and the movement controller; `zoomPress` by
  /// WeaponBehavior.
  bool zoomHold = false, zoomPress = false;
  /// `reloadPress`: read by the movement controller (a reload during a sprint) and
  /// WeaponBehavior; `fireModePress` by WeaponBehavior.
  bool reloadPress = false, fireModePress = false;
  /// Read by the movement controller.
  bool jumpHold = false, jumpPress = false;
  bool crouchHold = false, proneHold = false, sprintHold = false;
  /// Read by the leaning, not built yet.
  bool leanLeftHold = false, leanRightHold = false;
  /// `useHold`: read by FPSPlayer (the use action); the press and release edges by the
  /// furniture and pickups that take the use button themselves, not built yet.
  bool useHold = false, usePress = false, usePressUp = false;
  /// Read by the camera controller.
  bool toggleCameraHold = false, toggleCameraDown = false;
  /// `grenadeHold`: read by PlayerWeapons and WeaponBehavior; the presses by WeaponBehavior.
  bool grenadeHold = false, meleePress = false, flashlightPress = false;
  /// `holsterPress` and `dropPress`: read by PlayerWeapons; `bulletTimePress` by FPSPlayer.
  bool holsterPress = false, dropPress = false, bulletTimePress = false;
  /// `deadzonePress`: read by Ironsights (deadzone aiming); the others by FPSPlayer.
  bool deadzonePress = false, helpPress = false, menuPress = false, pausePress = false;
  /// Read by PlayerWeapons.
  bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
  bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
       selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
       selectWeap9Press = false, selectWeap0Press = false;
  /// The direction buttons, summed into `moveXButton` and `moveYButton`.
  bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
  /// Read by PlayerWeapons (a turn of the wheel selects the next or previous weapon).
  float mouseWheel = 0;
  /// The d-pad, from the axes "Xbox Dpad X" and "Xbox Dpad Y" (the sign gives the
  /// direction). Read by the options overlay MainMenu (a rig extra), not built yet.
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

  /// The player component; found when the scene starts (player/PlayerRig.h). Without one,
  /// or while the level restarts, nothing is read.
  FPSPlayer* FPSPlayerComponent = nullptr;

  void Start() override;
  void Update() override;

  /// How far the touch auto-fire looks for an enemy. [Units: world units]
  static constexpr float kAutoFireReach = 60;
  /// Lets go of every flag and axis (death, restart).
  void ClearInput();

  static void Describe(ComponentType<InputControl>& type);

 private:
  void ReadButtons(const Input& in);
  /// The player's touch auto-fire: with the touch controls shown, the trigger is held
  /// while the centre of the view is on an enemy within kAutoFireReach.
  bool AutoFire() const;
  void ReadDpad(const Input& in);
};

}  // namespace hw
