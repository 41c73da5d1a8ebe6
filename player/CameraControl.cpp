/*
 * Places the camera at the player's eye or behind it, and decides which of the two from the toggle
 * input. Update turns presses and holds into the view state and passes it to the mouse look.
 * LateUpdate then builds the position from the player and, in first person, adds the animated kick
 * on top. The applied kick is remembered so that it can be removed before the next one, which
 * keeps it from building up in the camera's rotation.
 */
#include "player/CameraControl.h"

#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerRig.h"
#include "player/SmoothMouseLook.h"

namespace hw {

namespace {
// A press of the toggle shorter than this in third person switches back to first person.
constexpr double kTapTime = 0.2;
}  // namespace

void CameraControl::Start() {
  PlayerRig::Around(*this).FillUnset(FPSWalkerComponent, FPSPlayerComponent, InputComponent, MouseLookComponent);
  // Comes after the fill, because the walker it relies on may have just been found there.
  if (!playerObj && FPSWalkerComponent) playerObj = &FPSWalkerComponent->gameObject();
}

GameObject* CameraControl::AnimationObject() {
  if (!cameraAnimationObj) cameraAnimationObj = gameObject().FindChild("CameraAnimation");
  return cameraAnimationObj;
}

void CameraControl::ApplySettings() {
  if (!settings_.Changed()) return;
  if (Camera* camera = gameObject().GetComponent<Camera>()) camera->fieldOfView = Settings().fieldOfView;
}

void CameraControl::Update() {
  ApplySettings();
  // Without permission or input the view is forced to first person every frame.
  if (!allowThirdPerson || !InputComponent) {
    thirdPersonActive = rotating = false;
  } else {
    const double now = time().time;
    if (InputComponent->toggleCameraDown) {
      tpPressTime = static_cast<float>(now);
      if (!thirdPersonActive) {
        // First person: the press switches at once and is used up.
        thirdPersonActive = true;
        // Marks this press as spent, so releasing it does not count as the tap that leaves third
        // person.
        tpPressState = true;
      } else {
        tpPressState = false;
      }
    }
    if (thirdPersonActive && !tpPressState) {
      if (InputComponent->toggleCameraHold) {
        // In third person, a press at 10.0 s released at 10.1 s returns to first person. Still
        // held at 10.3 s it sets rotating, and the release then only ends the rotation.
        if (now - tpPressTime > kTapTime) rotating = true;
      } else {
        if (!rotating) {
          // Stays set for one update: the next one finds third person off and clears it.
          tpSwitching = true;
          thirdPersonActive = false;
        }
        rotating = false;
        tpPressState = true;
      }
    } else {
      tpSwitching = false;
    }
  }
  if (MouseLookComponent) MouseLookComponent->thirdPerson = thirdPersonActive;
}

void CameraControl::TakeBackKick() {
  // The kick was multiplied on the right, so its inverse on the right cancels it exactly.
  // Resetting to identity makes a repeated call change nothing.
  transform().SetRotation(transform().rotation() * glm::inverse(appliedKick_));
  appliedKick_ = Quat(1, 0, 0, 0);
}

// Runs after animation has advanced, so the kick read here is this frame's pose.
void CameraControl::LateUpdate() {
  if (!playerObj) return;
  // Whether or not the look ran this frame (it does not when time stands still or the
  // player is dead), last frame's turn comes off before this frame's goes on.
  TakeBackKick();
  const float eye = FPSWalkerComponent ? FPSWalkerComponent->midPos : 0.9f;
  Vec3 position = playerObj->transform.position() + kUp * eye;
  if (thirdPersonActive) {
    position -= transform().forward() * thirdPersonDistance;
  } else if (GameObject* animated = AnimationObject(); animated && animated->activeInHierarchy()) {
    const Transform& kick = animated->transform;
    // The offset is turned by the rotation before the kick goes on; swapping the steps would swing
    // the offset by the kick as well.
    position += transform().rotation() * kick.localPosition();
    appliedKick_ = kick.localRotation();
    transform().SetRotation(transform().rotation() * appliedKick_);
  }
  transform().SetPosition(position);
}

void CameraControl::Describe(ComponentType<CameraControl>& t) {
  t.Field("allowThirdPerson", &CameraControl::allowThirdPerson)
      .Field("thirdPersonActive", &CameraControl::thirdPersonActive)
      .Field("rotating", &CameraControl::rotating)
      .Field("tpPressTime", &CameraControl::tpPressTime)
      .Field("tpPressState", &CameraControl::tpPressState)
      .Field("tpSwitching", &CameraControl::tpSwitching)
      .Field("thirdPersonDistance", &CameraControl::thirdPersonDistance)
      .Field("playerObj", &CameraControl::playerObj)
      .Field("FPSPlayerComponent", &CameraControl::FPSPlayerComponent)
      .Field("InputComponent", &CameraControl::InputComponent)
      .Field("FPSWalkerComponent", &CameraControl::FPSWalkerComponent)
      .Field("MouseLookComponent", &CameraControl::MouseLookComponent)
      .Field("cameraAnimationObj", &CameraControl::cameraAnimationObj);
}

HW_REGISTER_COMPONENT(CameraControl);

}  // namespace hw
