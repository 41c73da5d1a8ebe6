/*
 * Turns named buttons and axes into the public fields that other player components read. Update
 * needs a player, found in Start or already set; it then reads the direction buttons and sticks,
 * combines them into the move and look axes, and lets ReadButtons and ReadDpad fill the remaining
 * flags. Button edges come ready from Input, while the d-pad's are derived from its own hold
 * flags, which therefore carry state from frame to frame. ClearInput drops the whole input state
 * at once.
 */
#include "player/InputControl.h"

#include "platform/Settings.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/TouchControls.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/PlayerRig.h"

#include <cmath>

namespace hw {

namespace {
// Trigger axes count as the fire and zoom buttons past this deflection.
constexpr float kTriggerThreshold = 0.1f;
}  // namespace

// The length is rescaled so that the output grows from 0 at the rim of the dead zone instead of
// jumping there. With a dead zone of 0.25, a stick at (0.5, 0) gives 0.25 / 0.75, about 0.33, and
// (1, 0) stays 1. The result is not limited to 1: a stick that reports (1, 1) has length 1.41 and
// comes out at about 1.55.
Vec2 ApplyRadialDeadZone(Vec2 stick, float deadzone) {
  // Written as a negated range test so that NaN, which fails every comparison, also falls back to
  // 0.
  if (!(deadzone >= 0 && deadzone < 1)) deadzone = 0;
  const float length = glm::length(stick);
  // The test for a length of 0 matters when the dead zone is 0: a resting stick would otherwise
  // pass the second test and be divided by its own zero length.
  if (!std::isfinite(length) || length < deadzone || length <= 0) return Vec2(0);
  return stick / length * ((length - deadzone) / (1 - deadzone));
}

// Multiplying by the absolute value keeps the sign: −0.5 becomes −0.25 before the time factor.
// That factor is 1 at 60 frames per second and 2 at 30, so half as many frames add up to the same
// turn.
float AccelerateLookStick(float v, float smoothDeltaTime) { return v * std::fabs(v) * smoothDeltaTime * 60.0f; }

namespace {
// An axis that is not a number (a broken device or script) reads as resting.
float Axis(const Input& in, std::string_view name) {
  const float v = in.GetAxis(name);
  // Infinity is dropped along with NaN; either would otherwise spread through the sums in moveX,
  // moveY, lookX and lookY.
  return std::isfinite(v) ? v : 0.0f;
}
}  // namespace

void InputControl::Start() {
  PlayerRig::Around(*this).FillUnset(FPSPlayerComponent);
}

void InputControl::ClearInput() {
  // The dead zone and the player reference are set-up, not input, so they must come through the
  // clear unchanged; without the player Update would stop reading.
  const float keepDeadzone = deadzone;
  FPSPlayer* const keepPlayer = FPSPlayerComponent;
  fireHold = firePress = zoomHold = zoomPress = reloadPress = fireModePress = false;
  jumpHold = jumpPress = crouchHold = proneHold = sprintHold = leanLeftHold = leanRightHold = false;
  useHold = usePress = usePressUp = toggleCameraHold = toggleCameraDown = false;
  grenadeHold = meleePress = flashlightPress = holsterPress = dropPress = bulletTimePress = false;
  deadzonePress = helpPress = menuPress = pausePress = false;
  selectNextPress = selectPrevPress = selectGrenPress = false;
  selectWeap1Press = selectWeap2Press = selectWeap3Press = selectWeap4Press = selectWeap5Press = false;
  selectWeap6Press = selectWeap7Press = selectWeap8Press = selectWeap9Press = selectWeap0Press = false;
  leftHold = rightHold = forwardHold = backHold = false;
  // These hold flags are also ReadDpad's memory of the last frame. A direction still held down
  // after a clear therefore counts as a new press at the next read.
  dpadLeftHold = dpadRightHold = dpadUpHold = dpadDownHold = false;
  dpadLeftPress = dpadRightPress = dpadUpPress = dpadDownPress = false;
  mouseWheel = moveXButton = moveYButton = moveX = moveY = lookX = lookY = 0;
  moveInput = lookInput = Vec2(0);
  deadzone = keepDeadzone;
  FPSPlayerComponent = keepPlayer;
}

void InputControl::Update() {
  // Without a player, or while the level restarts, nothing is read: only the trigger is let go.
  if (!FPSPlayerComponent || FPSPlayerComponent->restarting) {
    // The other fields keep what the last full read left in them; dropping those too takes a call
    // of ClearInput.
    fireHold = false;
    return;
  }
  const Input& in = input();

  leftHold = in.GetButton("Left");
  rightHold = in.GetButton("Right");
  forwardHold = in.GetButton("Forward");
  backHold = in.GetButton("Back");
  moveXButton = static_cast<float>((rightHold ? 1 : 0) - (leftHold ? 1 : 0));
  moveYButton = static_cast<float>((forwardHold ? 1 : 0) - (backHold ? 1 : 0));

  // Both axes go in as one vector, which makes the dead zone round. A push of (0.9, 0.1) keeps its
  // small sideways part, where a separate dead zone of 0.25 on each axis would cut it to 0.
  moveInput = ApplyRadialDeadZone({Axis(in, "Joystick Move X"), Axis(in, "Joystick Move Y")}, deadzone);
  lookInput = ApplyRadialDeadZone({Axis(in, "Joystick Look X"), Axis(in, "Joystick Look Y")}, deadzone);
  // Keys and stick add up without a limit here: the right key together with a stick pushed fully
  // right gives 2.
  moveX = moveXButton + moveInput.x;
  moveY = moveYButton + moveInput.y;
  const float smoothDt = time().smoothDeltaTime;
  // The mouse's and the touch look's own sensitivities are the engine's (they feed the
  // mouse axes); the stick's applies after its dead zone and acceleration.
  const float stickSensitivity = Settings().gamepadSensitivity;
  // The mouse value goes in without a time factor, while the stick's gets one inside
  // AccelerateLookStick. Acceleration works on each axis by itself, so a look of (0.6, 0.8) at 60
  // frames per second becomes (0.36, 0.64) before the sensitivity, leaning towards the stronger
  // axis.
  lookX = Axis(in, "Mouse X") + AccelerateLookStick(lookInput.x, smoothDt) * stickSensitivity;
  lookY = Axis(in, "Mouse Y") + AccelerateLookStick(lookInput.y, smoothDt) * stickSensitivity;

  ReadButtons(in);
  ReadDpad(in);
}

bool InputControl::AutoFire() const {
  // The setting and the player are tested before the search through the world and the view test,
  // so with auto-fire off a call ends here.
  if (!Settings().touchAutoFire || !FPSPlayerComponent) return false;
  // Looked up anew at each call, so no pointer to the kit is kept between frames.
  const TouchControlKit* kit = world().FindComponent<TouchControlKit>();
  return kit && kit->visible() && FPSPlayerComponent->ViewOnEnemy(kAutoFireReach);
}

void InputControl::ReadButtons(const Input& in) {
  // The trigger axis and auto-fire raise only the hold flag; firePress follows the "Fire" button
  // alone. AutoFire stands last, so it runs only when neither the button nor the trigger already
  // fires.
  fireHold = in.GetButton("Fire") || Axis(in, "Xbox R Trigger") > kTriggerThreshold || AutoFire();
  firePress = in.GetButtonDown("Fire");
  // As with firing, the trigger axis affects only the hold flag, and zoomPress comes from the
  // button.
  zoomHold = in.GetButton("Zoom") || Axis(in, "Xbox L Trigger") > kTriggerThreshold;
  zoomPress = in.GetButtonDown("Zoom");
  reloadPress = in.GetButtonDown("Reload");
  fireModePress = in.GetButtonDown("Fire Mode");
  jumpHold = in.GetButton("Jump");
  jumpPress = in.GetButtonDown("Jump");
  crouchHold = in.GetButton("Crouch");
  proneHold = in.GetButton("Prone");
  sprintHold = in.GetButton("Sprint");
  leanLeftHold = in.GetButton("Lean Left");
  leanRightHold = in.GetButton("Lean Right");
  useHold = in.GetButton("Use");
  // Input reports both edges itself, so usePress and usePressUp need no memory of the last frame
  // here.
  usePress = in.GetButtonDown("Use");
  usePressUp = in.GetButtonUp("Use");
  toggleCameraHold = in.GetButton("Toggle Camera");
  toggleCameraDown = in.GetButtonDown("Toggle Camera");
  grenadeHold = in.GetButton("Throw Grenade");
  meleePress = in.GetButtonDown("Melee Attack");
  flashlightPress = in.GetButtonDown("Toggle Flashlight");
  holsterPress = in.GetButtonDown("Holster Weapon");
  dropPress = in.GetButtonDown("Drop Weapon");
  bulletTimePress = in.GetButtonDown("Bullet Time");
  deadzonePress = in.GetButtonDown("Toggle Deadzone Aiming");
  helpPress = in.GetButtonDown("Help");
  menuPress = in.GetButtonDown("Main Menu");
  pausePress = in.GetButtonDown("Pause");
  selectNextPress = in.GetButtonDown("Select Next Weapon");
  selectPrevPress = in.GetButtonDown("Select Previous Weapon");
  selectGrenPress = in.GetButtonDown("Select Next Grenade");
  selectWeap1Press = in.GetButtonDown("Select Weapon 1");
  selectWeap2Press = in.GetButtonDown("Select Weapon 2");
  selectWeap3Press = in.GetButtonDown("Select Weapon 3");
  selectWeap4Press = in.GetButtonDown("Select Weapon 4");
  selectWeap5Press = in.GetButtonDown("Select Weapon 5");
  selectWeap6Press = in.GetButtonDown("Select Weapon 6");
  selectWeap7Press = in.GetButtonDown("Select Weapon 7");
  selectWeap8Press = in.GetButtonDown("Select Weapon 8");
  selectWeap9Press = in.GetButtonDown("Select Weapon 9");
  selectWeap0Press = in.GetButtonDown("Select Weapon 0");
  mouseWheel = Axis(in, "Mouse Scroll Wheel");
}

void InputControl::ReadDpad(const Input& in) {
  // The d-pad is an axis pair, so its press edges are worked out here against the last frame.
  const float x = Axis(in, "Xbox Dpad X");
  const float y = Axis(in, "Xbox Dpad Y");
  // There is no threshold: any deflection other than 0 counts as held. Left and right come from
  // the sign of one value and so cannot both be true; the same goes for up and down.
  const bool left = x < 0, right = x > 0, up = y > 0, down = y < 0;
  // The press flags must be worked out before the hold flags below are overwritten, because those
  // still describe the last frame. When x goes from 0 to −1 and stays there, the first frame gives
  // press and hold, and the next gives hold only.
  dpadLeftPress = left && !dpadLeftHold;
  dpadRightPress = right && !dpadRightHold;
  dpadUpPress = up && !dpadUpHold;
  dpadDownPress = down && !dpadDownHold;
  dpadLeftHold = left;
  dpadRightHold = right;
  dpadUpHold = up;
  dpadDownHold = down;
}

void InputControl::Describe(ComponentType<InputControl>& t) {
  // Registers the public fields by name. A value written to deadzone is not checked at that point;
  // ApplyRadialDeadZone tests its range at each use.
  t.Field("fireHold", &InputControl::fireHold)
      .Field("firePress", &InputControl::firePress)
      .Field("zoomHold", &InputControl::zoomHold)
      .Field("zoomPress", &InputControl::zoomPress)
      .Field("reloadPress", &InputControl::reloadPress)
      .Field("fireModePress", &InputControl::fireModePress)
      .Field("jumpHold", &InputControl::jumpHold)
      .Field("jumpPress", &InputControl::jumpPress)
      .Field("crouchHold", &InputControl::crouchHold)
      .Field("proneHold", &InputControl::proneHold)
      .Field("sprintHold", &InputControl::sprintHold)
      .Field("leanLeftHold", &InputControl::leanLeftHold)
      .Field("leanRightHold", &InputControl::leanRightHold)
      .Field("useHold", &InputControl::useHold)
      .Field("usePress", &InputControl::usePress)
      .Field("usePressUp", &InputControl::usePressUp)
      .Field("toggleCameraHold", &InputControl::toggleCameraHold)
      .Field("toggleCameraDown", &InputControl::toggleCameraDown)
      .Field("grenadeHold", &InputControl::grenadeHold)
      .Field("meleePress", &InputControl::meleePress)
      .Field("flashlightPress", &InputControl::flashlightPress)
      .Field("holsterPress", &InputControl::holsterPress)
      .Field("dropPress", &InputControl::dropPress)
      .Field("bulletTimePress", &InputControl::bulletTimePress)
      .Field("deadzonePress", &InputControl::deadzonePress)
      .Field("helpPress", &InputControl::helpPress)
      .Field("menuPress", &InputControl::menuPress)
      .Field("pausePress", &InputControl::pausePress)
      .Field("selectNextPress", &InputControl::selectNextPress)
      .Field("selectPrevPress", &InputControl::selectPrevPress)
      .Field("selectGrenPress", &InputControl::selectGrenPress)
      .Field("selectWeap1Press", &InputControl::selectWeap1Press)
      .Field("selectWeap2Press", &InputControl::selectWeap2Press)
      .Field("selectWeap3Press", &InputControl::selectWeap3Press)
      .Field("selectWeap4Press", &InputControl::selectWeap4Press)
      .Field("selectWeap5Press", &InputControl::selectWeap5Press)
      .Field("selectWeap6Press", &InputControl::selectWeap6Press)
      .Field("selectWeap7Press", &InputControl::selectWeap7Press)
      .Field("selectWeap8Press", &InputControl::selectWeap8Press)
      .Field("selectWeap9Press", &InputControl::selectWeap9Press)
      .Field("selectWeap0Press", &InputControl::selectWeap0Press)
      .Field("leftHold", &InputControl::leftHold)
      .Field("rightHold", &InputControl::rightHold)
      .Field("forwardHold", &InputControl::forwardHold)
      .Field("backHold", &InputControl::backHold)
      .Field("mouseWheel", &InputControl::mouseWheel)
      .Field("dpadLeftHold", &InputControl::dpadLeftHold)
      .Field("dpadRightHold", &InputControl::dpadRightHold)
      .Field("dpadUpHold", &InputControl::dpadUpHold)
      .Field("dpadDownHold", &InputControl::dpadDownHold)
      .Field("dpadLeftPress", &InputControl::dpadLeftPress)
      .Field("dpadRightPress", &InputControl::dpadRightPress)
      .Field("dpadUpPress", &InputControl::dpadUpPress)
      .Field("dpadDownPress", &InputControl::dpadDownPress)
      .Field("moveXButton", &InputControl::moveXButton)
      .Field("moveYButton", &InputControl::moveYButton)
      .Field("moveInput", &InputControl::moveInput)
      .Field("lookInput", &InputControl::lookInput)
      .Field("deadzone", &InputControl::deadzone)
      .Field("moveX", &InputControl::moveX)
      .Field("moveY", &InputControl::moveY)
      .Field("lookX", &InputControl::lookX)
      .Field("lookY", &InputControl::lookY)
      .Field("FPSPlayerComponent", &InputControl::FPSPlayerComponent);
}

HW_REGISTER_COMPONENT(InputControl);

}  // namespace hw
