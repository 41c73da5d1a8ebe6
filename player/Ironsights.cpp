/*
 * Applies the state of aiming to the camera, the walker, the mouse look and the weapon pivot in
 * every update, with Aiming as the shared test. The field of view moves first because the scope
 * step decides from the angle just reached. A step whose target component is missing leaves that
 * target out, so a partial rig still works. The lowering values and the current weapon are inputs
 * written from outside.
 */
#include "player/Ironsights.h"

#include "platform/Render.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerRig.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

#include <algorithm>

namespace hw {

void Ironsights::Start() {
  PlayerRig::Around(*this).FillUnset(FPSPlayerComponent, FPSWalkerComponent, MouseLookComponent, WeaponPivotComponent);
  // Has to follow the line above, which may have just found the mouse look whose object carries
  // the camera.
  if (!CameraComponent && MouseLookComponent) CameraComponent = MouseLookComponent->gameObject().GetComponent<Camera>();
  if (CameraComponent) defaultFov = CameraComponent->fieldOfView;
}

bool Ironsights::Aiming() const {
  // A true result guarantees that WeaponBehaviorComponent is set. The update steps rely on this
  // and use the weapon without a test of their own.
  return FPSPlayerComponent && FPSPlayerComponent->zoomed && WeaponBehaviorComponent &&
         WeaponBehaviorComponent->canZoom;
}

void Ironsights::Update() {
  UpdateFieldOfView();
  UpdateScope();
  UpdateSlowDowns();
  UpdatePivot();
}

void Ironsights::UpdateFieldOfView() {
  if (!CameraComponent) return;
  // Out of the sights the view goes back to the player's field of view.
  if (settings_.Changed()) defaultFov = Settings().fieldOfView;
  // Blocking with a shield is "aiming" too, but it does not look through sights.
  const bool sights = Aiming() && !WeaponBehaviorComponent->zoomIsBlock;
  const float target = sights ? WeaponBehaviorComponent->zoomFOV : defaultFov;
  // The share of the remaining gap closed in this frame. At speed 10 and a frame of 0.02 s it is
  // 0.2, so going from 65 to 45 degrees gives 61, then 57.8. The cap at 1 makes a long frame land
  // on the target instead of overshooting it.
  const float k = std::min(1.0f, zoomFovSpeed * time().deltaTime);
  CameraComponent->fieldOfView += (target - CameraComponent->fieldOfView) * k;
}

namespace {
void ShowModel(WeaponBehavior& weapon, bool show) {
  if (!weapon.weaponMesh) return;
  if (auto* model = weapon.weaponMesh->GetComponent<Renderer>()) model->SetEnabled(show);
}
}  // namespace

void Ironsights::UpdateScope() {
  // Through a scope the eye is at the eyepiece: once the view has narrowed most of the
  // way, the weapon's own model would only cover it.
  WeaponBehavior* hide = nullptr;
  if (WeaponBehaviorComponent && WeaponBehaviorComponent->scopedZoom && Aiming() && CameraComponent) {
    const float zoomFov = WeaponBehaviorComponent->zoomFOV;
    // With 65 degrees normally and 25 in the scope, the limit is 25 + 0.2 × 40, so the model goes
    // at 33 degrees or less. If the zoomed view is not narrower than the normal one, the margin is
    // 0 and the limit is zoomFov itself.
    if (CameraComponent->fieldOfView <= zoomFov + 0.2f * std::max(defaultFov - zoomFov, 0.0f)) {
      hide = WeaponBehaviorComponent;
    }
  }
  if (hide == scopeHidden_) return;
  // The previously hidden model is shown before the new one is hidden, so changing weapons while
  // looking through a scope does not leave the old one invisible.
  if (scopeHidden_) ShowModel(*scopeHidden_, true);
  if (hide) ShowModel(*hide, false);
  scopeHidden_ = hide;
}

void Ironsights::UpdateSlowDowns() {
  const bool aiming = Aiming();
  // Blocking slows the walk as well; only the look sensitivity below makes an exception for it.
  if (FPSWalkerComponent) FPSWalkerComponent->zoomSpeed = aiming;
  if (MouseLookComponent) {
    const bool slowLook = aiming && !WeaponBehaviorComponent->zoomIsBlock;
    // Computed from the base sensitivity each time, so the slow-down cannot build up over frames
    // and ends by itself when aiming does.
    MouseLookComponent->sensitivityAmt = MouseLookComponent->sensitivity *
                                         (slowLook ? WeaponBehaviorComponent->zoomSensitivity : 1.0f);
  }
}

void Ironsights::UpdatePivot() {
  if (!WeaponPivotComponent) return;
  // Both lowerings add up, and the aiming position comes on top. The pivot's offset is replaced as
  // a whole in every update, so a value written to it elsewhere does not last.
  Vec3 offset(0, switchMove + climbMove, 0);
  if (Aiming()) offset += WeaponBehaviorComponent->zoomPosition;
  WeaponPivotComponent->offset = offset;
}

void Ironsights::Describe(ComponentType<Ironsights>& type) {
  type.Field("reloading", &Ironsights::reloading)
      .Field("switchMove", &Ironsights::switchMove)
      .Field("climbMove", &Ironsights::climbMove)
      .Field("zoomMode", &Ironsights::zoomMode)
      .Field("defaultFov", &Ironsights::defaultFov)
      .Field("zoomFovSpeed", &Ironsights::zoomFovSpeed)
      .Field("FPSPlayerComponent", &Ironsights::FPSPlayerComponent)
      .Field("FPSWalkerComponent", &Ironsights::FPSWalkerComponent)
      .Field("MouseLookComponent", &Ironsights::MouseLookComponent)
      .Field("CameraComponent", &Ironsights::CameraComponent)
      .Field("WeaponBehaviorComponent", &Ironsights::WeaponBehaviorComponent)
      .Field("weaponObj", &Ironsights::weaponObj)
      .Field("WeaponPivotComponent", &Ironsights::WeaponPivotComponent);
}

HW_REGISTER_COMPONENT(Ironsights);

}  // namespace hw
