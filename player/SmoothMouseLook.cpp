/*
 * Gathers look input into a yaw and a pitch, adds the weapons' recoil and turns the camera toward
 * the result. The angles are absolute and are applied to an orientation captured once in Start, so
 * each frame rebuilds the target view instead of adding to the last one; just the smoothing step
 * starts from the current rotation. Recoil is only read here: the weapons add to it and wear it
 * off.
 */
#include "player/SmoothMouseLook.h"

#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/InputControl.h"
#include "player/PlayerRig.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// The camera snaps to its target view this long after the player was moved by code.
constexpr double kSnapAfterMove = 0.1;

Quat WithoutRoll(Quat q) {
  Vec3 euler = QuatToEuler(q);
  euler.z = 0;
  return EulerToQuat(euler);
}
}  // namespace

// One turn at most is added or removed: 370 becomes 10, but 800 becomes 440 and is then cut to
// max. When max lies below min, min is used for both, because std::clamp is undefined for crossed
// bounds.
float ClampLookAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, std::max(min, max));
}

void SmoothMouseLook::Start() {
  PlayerRig::Around(*this).FillUnset(InputComponent, cameraControl_);
  const Transform* parent = transform().parent();
  startRotation_ = WithoutRoll(parent ? parent->rotation() : transform().rotation());
  sensitivityAmt = sensitivity;
}

void SmoothMouseLook::Update() {
  if (cameraControl_) cameraControl_->TakeBackKick();
  const Time& t = time();
  // A stopped clock ends the frame here, which also protects the division by timeScale below.
  if (!(t.timeScale > 0) || !(t.smoothDeltaTime > 0)) return;

  if (!dzAiming && InputComponent) {
    rotationX += InputComponent->lookX * sensitivityAmt * t.timeScale;
    const float pitch = InputComponent->lookY * sensitivityAmt * t.timeScale;
    // The player's choice turns the look round on top of the rig's own.
    const bool inverted = invertVerticalLook != Settings().invertLook;
    rotationY += inverted ? -pitch : pitch;
  }
  rotationX = ClampLookAngle(rotationX, minimumX, maximumX);
  // The upper limit gives way to the recoil so that their sum stays within maximumY: with a limit
  // of 85 and a kick of 3, rotationY stops at 82.
  rotationY = ClampLookAngle(rotationY, minimumY, maximumY - recoilY);
  inputY = rotationY + recoilY;

  // In third person the camera controller places the camera behind the player along this
  // same view, so the look turns the view in both modes.
  const Quat yaw = glm::angleAxis(glm::radians(rotationX + recoilX), kUp);
  const Quat pitch = glm::angleAxis(glm::radians(rotationY + recoilY), -kRight);
  const Quat target = startRotation_ * yaw * pitch;
  Quat view = target;
  if (t.time - playerMovedTime > kSnapAfterMove) {
    // Dividing by timeScale takes slow motion back out of the frame time, and the 60 makes
    // smoothSpeed the share covered in one frame at 60 fps. At 0.35, a frame of 1/60 s covers 0.35
    // of the way and one of 1/30 s covers 0.7; the clamp prevents overshoot on longer frames.
    const float factor = std::clamp(smoothSpeed * t.smoothDeltaTime * 60.0f / t.timeScale, 0.0f, 1.0f);
    view = glm::slerp(transform().rotation(), target, factor);
  }
  // Interpolating between two level views can tilt the result, so the roll is removed again after
  // the slerp.
  transform().SetRotation(WithoutRoll(view));
}

void SmoothMouseLook::Describe(ComponentType<SmoothMouseLook>& t) {
  t.Field("sensitivity", &SmoothMouseLook::sensitivity)
      .Field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt)
      .Field("minimumX", &SmoothMouseLook::minimumX)
      .Field("maximumX", &SmoothMouseLook::maximumX)
      .Field("minimumY", &SmoothMouseLook::minimumY)
      .Field("maximumY", &SmoothMouseLook::maximumY)
      .Field("rotationX", &SmoothMouseLook::rotationX)
      .Field("rotationY", &SmoothMouseLook::rotationY)
      .Field("inputY", &SmoothMouseLook::inputY)
      .Field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
      .Field("recoilX", &SmoothMouseLook::recoilX)
      .Field("recoilY", &SmoothMouseLook::recoilY)
      .Field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook)
      .Field("dzAiming", &SmoothMouseLook::dzAiming)
      .Field("thirdPerson", &SmoothMouseLook::thirdPerson)
      .Field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
      .Field("InputComponent", &SmoothMouseLook::InputComponent);
}

HW_REGISTER_COMPONENT(SmoothMouseLook);

}  // namespace hw
