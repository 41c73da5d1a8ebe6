#pragma once
// The player's health component, one per level: hit points and what follows from them
// (blocking, healing and regeneration, hunger and thirst, the pain flash and the
// low-health overlay, the health text, death with its fade and the lose screen), and the
// player-wide states that other components read: aiming (`zoomed`), slow motion, the
// pause toggle, the hit marker, the crosshair and the use action.
//
// Times are on the scaled game clock (Time::time) unless a comment says otherwise.
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Sequence.h"
#include "platform/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace hw {

class InputControl;
class FPSRigidBodyWalker;
class SmoothMouseLook;
class CameraControl;
class Text;
class AudioSource;
class HealthTextDisplay;

/// `hitPoints` rounded to the nearest whole number, halves to the even one (98.5 → 98,
/// 99.5 → 100). Values beyond the int range saturate.
int RoundHalfToEven(float value);
/// The health text: "Health : N"; a negative N shows as 0 unless `showNegative`.
std::string HealthLabel(float hitPoints, bool showNegative);
/// Red at or below 25 hit points, yellow at or below 40, otherwise `own`.
Color HealthColor(float hitPoints, Color own);
/// Hunger and thirst texts: `own` up to 65 points, yellow up to 85, red above.
Color NeedColor(float points, Color own);
/// The hit points left after a hit of `damage`: a hit larger than the hit points of a
/// player above 24 leaves exactly 24; otherwise the damage is taken in full.
float HitPointsAfterHit(float hitPoints, float damage);

/// What the use ray found: the object whose collider it met, and where.
struct UseRayHit {
  GameObject* object = nullptr;
  Vec3 point{0};
};

class FPSPlayer : public Component {
 public:
  // ---- components found when the scene starts ----
  Component* IronsightsComponent = nullptr;
  InputControl* InputComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  Component* PlayerWeaponsComponent = nullptr;
  Component* WorldRecenterComponent = nullptr;
  /// The current weapon's component; set by the inventory.
  Component* WeaponBehaviorComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  Component* WeaponEffectsComponent = nullptr;
  Component* WeaponPivotComponent = nullptr;
  CameraControl* CameraControlComponent = nullptr;
  Component* NPCRegistryComponent = nullptr;
  GameObject* NPCMgrObj = nullptr;
  Component* MainMenuComponent = nullptr;

  // ---- HUD: templates and the instances made from them ----
  GameObject* painFadeObj = nullptr;
  GameObject* levelLoadFadeObj = nullptr;
  GameObject* healthGuiObj = nullptr;
  GameObject* healthGuiObjInstance = nullptr;
  GameObject* ammoGuiObj = nullptr;
  GameObject* hungerGuiObj = nullptr;
  GameObject* hungerGuiObjInstance = nullptr;
  GameObject* thirstGuiObj = nullptr;
  GameObject* thirstGuiObjInstance = nullptr;
  GameObject* helpGuiObj = nullptr;
  GameObject* helpGuiObjInstance = nullptr;
  GameObject* CrosshairGuiObj = nullptr;
  GameObject* CrosshairGuiObjInstance = nullptr;
  GameObject* hitmarkerGuiObj = nullptr;
  GameObject* hitmarkerGuiObjInstance = nullptr;
  /// The health text (the display on the HUD instance's object named "Health") and its
  /// second copy (another display there, a shadow).
  HealthTextDisplay* HealthText = nullptr;
  HealthTextDisplay* HealthText2 = nullptr;
  Text* HungerText = nullptr;
  Text* ThirstText = nullptr;

  // ---- hit points ----
  float hitPoints = 100;
  float maximumHitPoints = 200;
  bool showHealth = true, showAmmo = true, showHpUnderZero = true, invulnerable = false;
  bool showHelpText = false;
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  /// [Units: seconds]
  float healthRegenDelay = 7;
  /// [Units: hit points per second]
  float healthRegenRate = 25;
  float timeLastDamaged = 0;

  // ---- hunger and thirst: the counts rise toward their maximum (starving, parched) ----
  bool usePlayerHunger = false;
  float maxHungerPoints = 100, hungerInterval = 7, hungerPoints = 0;
  float lastHungerTime = 0, lastStarveTime = 0, starveInterval = 3, starveDmgAmt = -5;
  bool usePlayerThirst = false;
  float maxThirstPoints = 100, thirstInterval = 7, thirstPoints = 0;
  float lastThirstTime = 0, lastThirstDmgTime = 0, thirstDmgInterval = 3, thirstDmgAmt = -5;

  // ---- pain ----
  bool lowlife = false;
  /// The earliest time of the next pain sound.
  float gotHitTimer = -1;
  Color PainColor{0.8f, 0, 0, 1};
  AssetRef painTexture;
  Color painFadeColor{1, 1, 1, 1};
  float painScreenKickAmt = 0.016f;

  // ---- slow motion ----
  bool allowBulletTime = true;
  float bulletTimeSpeed = 0.35f;
  float sloMoMoveSpeed = 2;
  bool bulletTimeActive = false, bullettimefxstate = false;
  float initialFixedTime = 0.02f;
  float backstabBtTime = 0;
  bool backstabBtState = false;

  // ---- aiming and blocking ----
  bool zoomed = false;
  bool zoomBtnState = true;
  float zoomStopTime = 0, zoomStart = -2;
  bool zoomStartState = false;
  float zoomEnd = 0;
  bool zoomEndState = false;
  float zoomDelay = 0.4f;
  bool dzAiming = false;
  /// The last hit was blocked.
  bool blockState = false;
  float blockAngle = 0;
  GameObject* blockParticles = nullptr;
  /// Where block particles appear, in the camera's local space.
  Vec3 blockParticlesPos{0, 0, 0.6f};
  /// The player faces the back of an unaware zombie with a melee weapon.
  bool canBackstab = false;

  // ---- use ----
  float usePressTime = 0, useReleaseTime = -8;
  bool useState = false, pressButtonUpState = false;
  GameObject* objToPickup = nullptr;
  bool pickUpBtnState = true;
  float reachDistance = 2.1f;
  /// Layers the use ray meets: scenery, usable objects, characters.
  LayerMask rayMask = LayerMask::Of({0, 1, 10, 13});
  float moveCommandedTime = 0;

  // ---- hit marker and crosshair ----
  float hitTime = -10;
  bool hitMarkerState = false;
  bool crosshairEnabled = true, crosshairVisibleState = true, crosshairTextureState = false;
  bool useSwapReticle = true;
  /// The crosshair's pictures: aiming, and facing something usable; the hit marker's.
  /// Each is shown on the first Image of its HUD object, which keeps its own picture
  /// when the texture is not set.
  Texture aimingReticle, pickupReticle, hitmarkerReticle;
  Color pickupReticleColor{1, 1, 1, 0.44f}, reticleColor{1, 1, 1, 0.44f}, hitmarkerColor{1, 1, 1, 0.44f};

  // ---- sounds ----
  AssetRef painLittle, painBig, painDrown, gasp, catchBreath, die, dieDrown, jumpfx, enterBulletTimeFx,
      exitBulletTimeFx, hitMarker;

  // ---- pause ----
  bool menuDisplayed = false;
  float menuTime = 0, pauseTime = 1;
  bool paused = false;

  // ---- scene objects ----
  GameObject* pausemenu = nullptr;
  GameObject* lose = nullptr;
  GameObject* GoldText = nullptr;
  GameObject* Soldier = nullptr;

  bool restarting = false;
  /// The rig leaves its parent object at level start and the parent goes.
  bool removePrefabRoot = true;

  // ---- seams to services that are wired by the engine ----
  /// Plays a clip on the player's non-spatial sources at a volume. Unset: silent.
  std::function<void(const AssetRef& clip, float volume)> playSound;
  /// The use ray: the nearest collider along a ray within a distance on a layer mask.
  /// Unset: the player faces nothing.
  std::function<std::optional<UseRayHit>(const Ray& ray, float maxDistance, LayerMask mask)> useRayCast;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// Takes a hit of `damage` hit points from `attacker` (absent for falls, drowning and
  /// explosions).
  void ApplyDamage(float damage, GameObject* attacker, bool isMeleeAttack);
  /// Adds hit points; negative amounts are hunger or thirst damage when
  /// `isHungryThirsty`, which bypasses blocking, the 24 rule and every hit effect.
  void HealPlayer(float healAmt, bool isHungryThirsty);
  void UpdateHunger(float amount);
  void UpdateThirst(float amount);
  /// Start of death (also reached by the message "Die").
  void Die();
  /// The death sequence: the lose screen 2 s after death.
  Sequence Dead();
  /// Reloads the level with a fade.
  void RestartMap();
  /// Slow motion for `duration` scaled seconds; nothing when it is already on.
  void ActivateBulletTime(float duration);
  void UpdateHitTime();
  void UpdateHitmarker();
  void UpdateReticle(bool pickup);
  /// Shows or hides the help text (the help key).
  void ToggleHelp();

  /// Writes the hit points into the health texts (rounded, coloured).
  void UpdateHealthHud();

  static void Describe(ComponentType<FPSPlayer>& type);

 private:
  void SetUpServices();
  void LeavePrefabRoot();
  void FindComponents();
  void MakeHud();
  void UpdatePause();
  void UpdateSlowMotion();
  void UpdateRegeneration();
  void UpdateNeeds();
  void UpdateAiming();
  void UpdateUse();
  void ScreenKick(float damage, bool blocked);
  void PainFlash(float alpha);
  void ShowLowHealth();
  void StopPlayerMotion();
  void Play(const AssetRef& clip, float volume = 1);
  float Now() const;
  GameObject* Camera() const;
  GameObject* MakeHudObject(GameObject* hudTemplate);
  Sequence FadeAlpha(GameObject* object, float from, float to, float seconds, bool destroyAfter);
  Sequence BulletTimeFor(float duration);
  Sequence LowHealthOverlay();
  Sequence FadeOutAndReload();

  Color hungerOwnColor_{1, 1, 1, 1};
  Color thirstOwnColor_{1, 1, 1, 1};
  bool dying_ = false;
  bool fixedTimeTaken_ = false;
  AudioSource* otherfx_ = nullptr;
  AudioSource* hitmarkfx_ = nullptr;
};

}  // namespace hw
