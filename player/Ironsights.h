#pragma once
// The aiming component: holds the shared `reloading` flag of the weapons, the weapon's
// lowering for a switch (`switchMove`) or a climb (`climbMove`), and what aiming changes
// while the player aims (`FPSPlayer::zoomed`): the camera's field of view, the walking
// slow-down (`FPSRigidBodyWalker::zoomSpeed`), the look sensitivity (× the weapon's
// `zoomSensitivity`, unless the weapon blocks when aimed) and the weapon's place in
// front of the eye. It moves the weapon pivot; the weapons and the inventory write its
// fields.
#include "platform/Settings.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class Camera;
class FPSPlayer;
class FPSRigidBodyWalker;
class SmoothMouseLook;
class WeaponBehavior;
class WeaponPivot;

class Ironsights : public Component {
 public:
  /// A reload step of the current weapon runs. Set and cleared by the weapons; cleared by
  /// the inventory at every switch.
  bool reloading = false;
  /// How far the weapon is lowered for a switch (0 raised, −0.4 lowered, −1.2 for a
  /// vertical weapon). [Units: world units]
  float switchMove = 0;
  /// How far the weapon is lowered while climbing. [Units: world units]
  float climbMove = 0;
  /// 0 aims while held, 1 toggles, 2 both (a tap toggles, a hold aims while held).
  int zoomMode = 2;
  /// The field of view out of the sights: the camera's at the start, then the player's
  /// setting whenever it changes. [Units: degrees]
  float defaultFov = 65;
  /// How fast the field of view follows aiming. [Units: 1 / s]
  float zoomFovSpeed = 10;

  FPSPlayer* FPSPlayerComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  Camera* CameraComponent = nullptr;
  /// The weapon in hand; set by the inventory at every switch.
  WeaponBehavior* WeaponBehaviorComponent = nullptr;
  GameObject* weaponObj = nullptr;
  /// The pivot the weapon models hang from. [opt]
  WeaponPivot* WeaponPivotComponent = nullptr;

  void Start() override;
  void Update() override;

  /// The player aims with the weapon in hand (and it can aim).
  bool Aiming() const;

  static void Describe(ComponentType<Ironsights>& type);

 private:
  SettingsWatch settings_;
  /// The weapon whose model the scope hides now; null when none is hidden.
  WeaponBehavior* scopeHidden_ = nullptr;
  void UpdateFieldOfView();
  void UpdateScope();
  void UpdateSlowDowns();
  void UpdatePivot();
};

}  // namespace hw
