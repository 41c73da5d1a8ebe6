#pragma once
// One weapon the player can hold: one component per weapon object under the weapon rig.
// Only the weapon in hand is active, so only it runs. It decides each frame whether the
// weapon may fire, runs the firing modes (automatic, semi-automatic, burst, burst and
// automatic), schedules shots on the audio clock, turns a shot into pellets, a melee
// swing or a launched projectile (FireOneShot), spends ammunition, reloads (by magazine
// or shell by shell), makes the quick melee attack and draws and releases a bow or a
// grenade. What a shot touches is asked of the ShotResolver (ShotResolver.h).
//
// The kind of weapon follows from its fields: a gun has `meleeSwingDelay` 0 and
// `projectilePoolIndex` 0; a melee weapon a swing delay above 0; a projectile weapon a
// pool slot; a draw-and-release weapon `fireOnRelease`; the empty hands `unarmed`.
//
// Times are on the scaled game clock (Time::time) except `lastFireTime` and
// `nextFireTime`, which are on the audio clock (Time::audioTime, real seconds).
// The code is split by concern: WeaponBehavior.cpp (activation, drawing, the frame),
// WeaponFiring.cpp (the trigger, Fire and FireOneShot), WeaponReload.cpp (reloading),
// WeaponFields.cpp (the field table).
#include "platform/Assets.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"
#include "platform/Value.h"

#include <functional>
#include <vector>

namespace hw {

class Animation;
class AnimationState;
class AudioSource;
class AmmoText;
class CameraControl;
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class PlayerWeapons;
class ShotResolver;
class SmoothMouseLook;
struct RaycastHit;

/// Which of the weapon's audio sources a sound plays on.
enum class WeaponAudio {
  /// The first source: single shots, and the first of the two auto-fire sources.
  Firing = 0,
  /// The second: reloads, clicks, draws and pulls.
  Effects = 1,
  /// The third: the second auto-fire source.
  AltFiring = 2,
};

/// A sound the weapon plays: once now, or scheduled on the audio clock.
struct WeaponSound {
  AssetRef clip;
  WeaponAudio source = WeaponAudio::Effects;
  float volume = 1;
  /// Audio-clock time it starts at; below 0: at once. [Units: real seconds]
  double scheduledAt = -1;
};

class WeaponBehavior : public Component {
 public:
  // ---- identity and ownership ----
  int weaponNumber = 0;
  bool haveWeapon = false;
  bool cycleSelect = true;
  bool droppable = true, addsToTotalWeaps = true, dropWillDupe = false;
  bool unarmed = false;
  /// A vertical weapon (a bow) lowers further for a switch.
  bool verticalWeapon = false;
  /// Sprints with "PistolSprinting" (a one-handed weapon) instead of "RifleSprinting".
  bool PistolSprintAnim = false;
  /// What a drop leaves in the level. [opt]
  GameObject* weaponDropObj = nullptr;

  // ---- ammunition ----
  int ammo = 150;
  int bulletsLeft = 0;
  int bulletsPerClip = 30;
  int bulletsToReload = 50;
  int maxAmmo = 999;
  bool doReload = true;
  bool nonReloadWeapon = false;

  // ---- damage and reach (read by shot resolution) ----
  int damage = 10;
  float damageAmt = 0;
  int force = 200;
  float range = 100;
  float rangeAmt = 0;
  LayerMask bulletMask = LayerMask::Of({0, 1, 10, 13, 18});
  LayerMask liquidMask = LayerMask::Of({0, 1, 10, 13});
  /// The spray direction of the pellet being resolved (world space).
  Vec3 direction{0, 0, 1};
  /// Unit vector from the camera toward the point 20 units along the pivot's forward axis.
  Vec3 weaponLookDirection{0, 0, 1};
  /// Third-person aiming direction. [opt]
  Vec3 lookDirection{0, 0, 1};

  // ---- rate and firing modes ----
  float fireRate = 0.097f;
  bool semiAuto = false, semiState = false;
  bool burstFire = false;
  int burstShots = 3;
  bool burstAndAuto = false, burstState = false;
  int burstShotsFired = 0;
  bool burstHold = false;
  bool fireModeSelectable = false, fireModeState = false;
  int projectileCount = 1;
  float shotSpread = 0, shotSpreadAmt = 0;
  bool useRecoilIncrease = false;
  int shotsBeforeRecoil = 4;
  float aimDirRecoilIncrease = 2;
  int bulletsJustFired = 0;

  // ---- melee ----
  float meleeSwingDelay = 0;
  bool swingSide = false;
  bool offhandMeleeAttack = false, meleeActive = false;
  float meleeAttackTime = 0.3f, lastMeleeTime = -16;
  bool meleeBlendState = false;
  float offhandMeleeDelay = 0.15f, offhandMeleeRange = 1.5f, offhandMeleeDamage = 100;
  bool allowDownwardMelee = true, meleeIfNoAmmo = false;

  // ---- projectiles and draw-and-release ----
  int projectilePoolIndex = 0;
  float projectileForce = 0;
  bool pullProjectileForce = false;
  float minimumProjForce = 1.5f, projectileForceAmt = 0, projSpawnForward = 0.5f, projRotUp = 0, projRotSide = 0;
  float fuseTime = 2;
  bool fireOnRelease = false;
  float pullTime = 0.5f, pullTimer = -16, releaseTime = 0.5f, releaseTimer = -16;
  float maxHoldTime = 3, fireHoldTimer = 0, fireHoldMult = 0;
  bool pullAnimState = false, releaseAnimState = false, fireOnReleaseState = false, doReleaseFire = false;
  bool isOffhandThrow = false;
  float offhandThrowReadyMod = 0.4f;
  /// The launched object and its body, for shot resolution. [opt]
  GameObject* projectile = nullptr;
  Component* projBody = nullptr;

  // ---- timing state ----
  float readyTime = 0.6f, readyTimeAmt = 0, startTime = -16;
  float recoveryTimeAmt = 0.4f, recoveryTime = -16;
  float reloadTime = 1.75f, reloadLastTime = 1.2f;
  float reloadStartTime = -16, reloadEndTime = -16, reloadLastStartTime = -16;
  int bulletsNeeded = 0, bulletsReloaded = 0;
  bool lastReload = false, sprintReloadState = false;
  float shootStartTime = -16;
  bool shooting = false;
  bool canShoot = true, sprintState = false, sprintAnimState = false, hideAnimState = false;
  bool cantFireState = true, waterFireState = false;
  bool silentShots = false, initialSilentShots = false;
  /// [Units: real seconds on the audio clock]
  double lastFireTime = 0, nextFireTime = 0, schedulingTime = 0.1, firingPauseMinimumTime = 0.05;
  float firePitch = 1;
  int hitCount = 0;
  bool fireableUnderwater = true;

  // ---- aiming and blocking (read by the player and the aiming component) ----
  bool canZoom = true, canJumpZoom = false;
  /// Field of view while aiming. [Units: degrees]
  float zoomFOV = 50;
  /// Look sensitivity factor while aiming.
  float zoomSensitivity = 0.3f;
  /// Where the weapon pivot moves while aiming, from its rest. [Units: world units]
  Vec3 zoomPosition{-0.12f, 0.04f, 0};
  /// Aiming looks through a scope: the weapon's model is not drawn once the view has
  /// narrowed most of the way to `zoomFOV`.
  bool scopedZoom = false;
  /// Aiming blocks instead (a shield, a katana).
  bool zoomIsBlock = false, onlyBlockMelee = false, hitCancelsBlock = false;
  float blockDefenseAmt = 0, blockCoverage = 0.5f;
  AssetRef blockSound;

  // ---- animation ----
  float fireAnimSpeed = 1, readyAnimSpeed = 1, reloadAnimSpeed = 1, shellRldAnimSpeed = 1, PullAnimSpeed = 1,
        meleeAnimSpeed = 1;
  /// Cross-fade of the "Fire" clip. [Units: seconds]
  float fireAnimFadeSpeed = 0.05f;
  bool useWeaponKick = true;
  /// View kick of one shot. [Units: degrees]
  float kickUp = 0.6f, kickSide = 0.25f;
  /// Time for most of a view kick to wear off. [Units: scaled seconds]
  float recoilRecoveryTime = 0.15f;
  /// The model whose Animation has "Fire", "Reload", "Ready", ...; the child "Model" when unset.
  GameObject* weaponMesh = nullptr;

  // ---- presentation ----
  /// Shown briefly with each shot (first person). [opt]
  GameObject* muzzleFlash = nullptr;
  /// How long a muzzle flash shows. [Units: scaled seconds]
  float muzzleFlashTime = 0.05f;
  /// The light a shot throws on its surroundings from the muzzle flash: a short warm
  /// flash at the flash's place, none for a silent shot or a weapon without a flash.
  /// An intensity of 0 turns it off. [Units: world units for the range, scaled seconds]
  Color muzzleLightColor{1, 0.72f, 0.38f, 1};
  float muzzleLightIntensity = 3;
  float muzzleLightRange = 7;
  float muzzleLightTime = 0.08f;
  bool spawnShell = false;
  /// The pool slot of the ejected shell.
  int shellPoolIndex = 1;
  /// Where shells leave the weapon: the ejection port of its model when set [opt], else
  /// `shellEjectPosition` in the weapon's local space; their push is in the weapon's
  /// local axes. [Units: world units, units / s]
  GameObject* shellEjectPoint = nullptr;
  Vec3 shellEjectPosition{0.05f, 0.02f, 0.25f};
  Vec3 shellEjectVelocity{1.6f, 1.4f, 0.2f};
  /// How long a shell lies before it goes back to the pool. [Units: scaled seconds]
  float shellLifeTime = 3;
  /// The weapon light and whether it is on. [opt]
  GameObject* weaponLightObj = nullptr;
  bool lightOnState = false;
  /// Gun angles ease toward their target over this time. [Units: seconds]
  float gunSmoothTime = 0.14f;

  // ---- audio ----
  AssetRef fireSnd, meleeSnd, reloadSnd, reloadLastSnd, noammoSnd, readySnd, pullSnd;
  float fireVol = 0.9f;
  /// Which auto-fire source plays the next scheduled shot: false the first, true the third.
  bool curAutofireAsource = false;

  // ---- other components, cached when first activated ----
  InputControl* InputComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  FPSPlayer* FPSPlayerComponent = nullptr;
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  Ironsights* IronsightsComponent = nullptr;
  CameraControl* CameraControlComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  /// The two ammunition texts of the HUD (the text and its shadow). [opt]
  AmmoText* AmmoText1 = nullptr;
  AmmoText* AmmoText2 = nullptr;

  // ---- seams ----
  /// What shots are resolved by; found on the weapon, its parents or the player when
  /// unset. None: a shot touches nothing.
  ShotResolver* shotResolver = nullptr;
  /// Plays the weapon's sounds; unset: on the weapon's audio sources.
  std::function<void(const WeaponSound&)> playSound;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  /// The inventory calls it each time this weapon becomes the one in hand.
  void InitializeWeapon();
  /// One trigger decision; by this component's per-frame logic.
  void Fire();
  /// The attack of one shot: pellets, a swing or a launch.
  Sequence FireOneShot();
  /// One reload step.
  Sequence Reload();
  /// The manual reload test; starts a reload and returns true when it did. The movement
  /// controller asks it when reload is pressed during a sprint.
  virtual bool CheckForReload();
  /// Clears the draw of a draw-and-release weapon (animation events).
  void CancelWeaponPull();
  /// The recoil kick of a shot (the view).
  void WeaponKick();
  /// Shows the muzzle flash.
  void MuzzFlash();
  /// Throws out a shell from the pool and puts it back after `shellLifeTime`.
  Sequence SpawnShell();
  /// Schedules `fireSnd` at `playTime` on the auto-fire source whose turn it is.
  void PlayerAltAutoFireSources(double playTime);

  // ---- shot resolution (WeaponShots.cpp) ----
  /// The direction of the next pellet or swing, in world space: spread by stance, aim and
  /// fire mode, grown by the recoil of the volley so far (`bulletsJustFired`).
  Vec3 SprayDirection();
  /// Delivers one hit of this weapon: pushes the body, damages by layer, stamps the hit
  /// marker and asks for effects. `isSecondCast`: the hit below a water surface, which
  /// deals damage and makes no effects.
  void HitObject(const RaycastHit& hit, Vec3 directionArg, bool isSecondCast);
  /// HitObject on `object`'s collider at `point` facing `normal`: its registered form.
  void HitObjectAt(GameObject* object, Vec3 point, Vec3 normal, Vec3 directionArg, bool isSecondCast);
  /// Where the shots start: the main camera's position. [Units: world units]
  Vec3 CameraPosition() const;

  // ---- what the inventory does to the weapon ----
  /// A switch away ends a running reload (a shell reload returns to "Neutral").
  void StopReloadForSwitch();
  /// Puts the sprint clip at the end of its way back (raised), for the next weapon.
  void SetSprintClipToEnd();
  /// Places the model 0.3 below its rest, so that it rises into view.
  void LowerForDraw();
  /// The weapon's audio source for `which`; null when it has none.
  AudioSource* AudioSourceFor(WeaponAudio which) const { return Source(which); }
  /// Hides (empty hands, an empty grenade) only because it has nothing to draw.
  bool HidesWhenEmpty() const { return !unarmed && !doReload && !nonReloadWeapon && ammo < 1; }

  // ---- what the weapon is ----
  bool IsMelee() const { return meleeSwingDelay > 0; }
  bool IsGun() const { return meleeSwingDelay <= 0 && projectilePoolIndex == 0; }
  /// Reloads shell by shell (a pump shotgun).
  bool ShellByShell() const { return doReload && bulletsToReload < bulletsPerClip; }
  /// The game clock. [Units: scaled seconds]
  float Now() const;

  static void Describe(ComponentType<WeaponBehavior>& type);

 private:
  // WeaponBehavior.cpp
  void FirstActivation();
  void CacheComponents();
  void AssignAudioSources();
  void SetClipSpeeds();
  void ClearDrawState();
  void UpdateLookDirection();
  void HideWhenEmpty();
  void UpdateAmmoHud();
  void Raise();
  void UpdateRaisedOrLowered();
  bool WantsSprintLowering() const;
  void SetSprintLowered(bool lowered);
  void UpdateNoAmmoClick();
  void UpdateFireModeButton();
  void UpdateDeadWeapon();
  void UpdatePresentation();
  // WeaponFiring.cpp
  void UpdateDrawAndRelease();
  void UpdateQuickMelee();
  void UpdateTrigger();
  void UpdateBurst();
  bool FireAllowed();
  bool ShotScheduled();
  void TakeShot();
  void PlayShotSound();
  void ResolveShot(int pellet, int pellets);
  void SwingAnimation();
  // WeaponReload.cpp
  void UpdateReloadDecisions();
  void UpdateManualReload();
  bool ManualReloadAllowed() const;
  /// Fire held during a shell reload may take over: two shells of it are in and the next is due.
  bool ShellReloadGivesWay() const;
  void StartReload();
  bool ReloadRefused() const;
  void CancelReload();
  void ReloadMagazineNow();
  void InsertShells();
  void FinishShellStep();
  void ResetShellReload();

  // Shared helpers
  bool Reloading() const;
  bool Switching() const;
  bool Ready() const;
  bool Alive() const;
  bool FireHeld() const;
  float SinceLevelLoad() const;
  void SetReloading(bool on);
  void PlaySound(WeaponAudio source, const AssetRef& clip, float volume, float pitch = -1);
  void StopEffectsSound();
  AudioSource* Source(WeaponAudio which) const;
  Animation* MeshAnimation();
  Animation* SprintAnimation() const;
  Animation* CameraAnimation() const;
  AnimationState* MeshState(const char* clip);
  /// Plays a clip of the model from its start; a missing clip is skipped.
  void PlayMeshClip(const char* clip, float speed, float fade, int layer = 0);
  void PlayCameraClip(const char* clip, float speed, float fade);
  void SetClipToEnd(Animation* animation, const char* clip);
  float SprintClipFraction() const;
  const char* SprintClip() const;

  bool activated_ = false;
  // The reload step just started got past its refusals.
  bool reloadStepAccepted_ = false;
  bool muzzleShown_ = false;
  float muzzleShownAt_ = -16;
  Vec3 restLocalPosition_{0};
  Animation* meshAnimation_ = nullptr;
  std::vector<AudioSource*> sources_;
};

}  // namespace hw
