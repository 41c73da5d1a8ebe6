#pragma once
// The weapon inventory on the player's weapon rig: the ordered list of the level's
// weapon objects (`weaponOrder`, indexed by weapon number: 0 empty hands, 1 knife, 2
// pistol, 3 shotgun, 4 MP5, 5 AK47, 6 M4, 7 sniper rifle, 8 bow, 9 katana, 10 grenade,
// 13 shield), which one is in hand, the first draw from the key "Weapon", switching by
// next / previous / direct selection and the mouse wheel with a timed lowering and
// rise, the grenade select and quick throw, drops (and the one drop at death) and the
// weapon count. Only the current weapon's object is active.
//
// Times are on the scaled game clock.
#include "platform/Assets.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"

#include <vector>

namespace hw {

class Animation;
class AudioSource;
class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class WeaponBehavior;

class PlayerWeapons : public Component {
 public:
  GameObject* playerObj = nullptr;
  GameObject* cameraObj = nullptr;
  InputControl* InputComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  FPSPlayer* FPSPlayerComponent = nullptr;
  /// The weapon in hand.
  WeaponBehavior* CurrentWeaponBehaviorComponent = nullptr;
  Ironsights* IronsightsComponent = nullptr;
  CameraControl* CameraControlComponent = nullptr;
  /// The camera's clips ("CameraSwitch"); the camera controller's animation object's when unset.
  Animation* CameraAnimationComponent = nullptr;

  int firstWeapon = 0;
  int maxWeapons = 10;
  int backupWeapon = 1;
  int grenadeWeapon = 0;
  int totalWeapons = 0;
  int currentWeapon = 0;
  int currentGrenade = 0;
  /// The weapon objects, by weapon number. Indices 11 and 12 may be placeholders.
  std::vector<GameObject*> weaponOrder;
  /// Every weapon component under the rig, inactive ones included.
  std::vector<WeaponBehavior*> weaponBehaviors;
  /// The grenade weapon objects (also in `weaponOrder`).
  std::vector<GameObject*> grenadeOrder;
  /// The ammunition HUD made at start from the player's `ammoGuiObj`.
  GameObject* ammoGuiObjInstance = nullptr;

  float switchTime = -16, sprintSwitchTime = -16;
  bool switching = false;
  bool displayingGrenade = false;
  float grenDisplayTime = -16;
  bool sprintSwitching = false;
  bool proneMove = false, dropWeapon = false, deadDropped = false;
  AssetRef changesnd;
  bool audioPaused = false;
  /// Plays `changesnd`; the first audio source of the rig when unset.
  AudioSource* aSource = nullptr;
  int prevWepToGrenIndex = 0;
  bool pullGrenadeState = false, grenadeThrownState = false, offhandThrowActive = false;
  WeaponBehavior* GrenadeWeaponBehaviorComponent = nullptr;
  float shellParentTime = 0.5f, shellDzParentTime = 0.1f, shellBtParentTime = 0.2f;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  /// Makes the entry at `index` the weapon in hand: lowers the current one, waits, and
  /// raises the new one. `isOffhandThrow`: drawing the grenade for a quick throw;
  /// `endOffhandThrow`: the return after it (a shortened ready time).
  Sequence SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  /// Starts SelectWeapon (scripts, pickups, messages).
  void StartSelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  void DropWeapon(int weapon);
  void UpdateTotalWeapons();
  /// 1.0 s after a grenade was drawn with the grenade-select button, draws the previous weapon.
  Sequence DisplayGrenadeSwitch();
  void GiveAllWeaponsAndAmmo();

  /// The weapon component at `index` of `weaponOrder`; null for a missing or empty entry.
  WeaponBehavior* WeaponAt(int index) const;
  /// The component of the weapon in hand, or null.
  WeaponBehavior* Current() const { return CurrentWeaponBehaviorComponent; }
  /// The game clock. [Units: scaled seconds]
  float Now() const;

  static void Describe(ComponentType<PlayerWeapons>& type);

 private:
  void FindComponents();
  void MakeAmmoHud();
  bool SelectionBlocked() const;
  /// SelectWeapon would end at once, changing nothing.
  bool SelectRefused(int index, bool isOffhandThrow) const;
  void UpdateGrenadeSelect();
  void UpdateQuickThrow();
  void UpdateDrop();
  void UpdateDeathDrop();
  void UpdateSwitching();
  void UpdateTimers();
  void UpdatePausedAudio();
  int PreviousIndex() const;
  int NextIndex(bool afterDrop) const;
  int DirectIndex() const;
  bool Selectable(int index, bool afterDrop) const;
  void LowerForSwitch(bool isOffhandThrow);
  void Activate(int index, bool endOffhandThrow);
  void PutAway(int index);
  void SpawnDrop(WeaponBehavior& weapon);
  int DrawAfterDrop(bool deathDrop) const;
  float SinceLevelLoad() const;
};

}  // namespace hw
