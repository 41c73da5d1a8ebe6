#pragma once
// The player's health component, one per level: hit points and what follows from them
// (blocking, healing and regeneration, hunger and thirst, the pain flash and the
// low-health overlay, the health text, death with its fade and the lose screen), and the
// player-wide states that other components read: aiming (`zoomed`), slow motion, the
// pause toggle, the hit marker, the crosshair and the use action.
//
// Its fields are registered under the game's names, so scenes and scripts reach all of
// them; the work is split by concern into parts that live inside the component:
// PlayerHud (player/PlayerHud.h) makes and draws the HUD copies, PlayerNeeds
// (player/PlayerNeeds.h) runs hunger and thirst, PauseAndSlowMotion
// (player/PauseAndSlowMotion.h) holds the clock, and WeaponLink (player/WeaponLink.h) is
// everything read of the weapon in hand, the aiming component and the inventory.
//
// Fields marked "read by X" are kept for the component X of another subsystem: nothing in
// the player reads them.
//
// Times are on the scaled game clock (Time::time) unless a comment says otherwise.
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/NamedField.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/Sequence.h"
#include "platform/Value.h"
#include "player/PauseAndSlowMotion.h"
#include "player/PlayerHud.h"
#include "player/PlayerNeeds.h"
#include "player/WeaponLink.h"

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
class Ironsights;
class PlayerWeapons;
class WeaponBehavior;
class WeaponPivot;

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
  // ---- components found when the scene starts (player/PlayerRig.h) ----
  // The impact effects, the world recentring and the options overlay are found by their
  // registered type names, as they do not exist yet.
  /// The aiming component; its `zoomMode` and `reloading` are read through `weapons()`.
  Ironsights* IronsightsComponent = nullptr;
  InputControl* InputComponent = nullptr;
  FPSRigidBodyWalker* FPSWalkerComponent = nullptr;
  /// The inventory; its current weapon is read at start through `weapons()`.
  PlayerWeapons* PlayerWeaponsComponent = nullptr;
  /// Read by WorldRecenter's users (a rig extra, not built yet).
  Component* WorldRecenterComponent = nullptr;
  /// The current weapon's component; set by the inventory.
  WeaponBehavior* WeaponBehaviorComponent = nullptr;
  SmoothMouseLook* MouseLookComponent = nullptr;
  /// The level's impact effects; read by WeaponBehavior (its shots' effects).
  Component* WeaponEffectsComponent = nullptr;
  /// The pivot the weapon models hang from.
  WeaponPivot* WeaponPivotComponent = nullptr;
  CameraControl* CameraControlComponent = nullptr;
  /// "NPC Manager"'s registry; read by the orders to following characters (CommandNPC,
  /// MoveFolowingNpcs of the zombies' registry), not built yet.
  Component* NPCRegistryComponent = nullptr;
  GameObject* NPCMgrObj = nullptr;
  /// The options overlay; shown and hidden with "Main Menu".
  Component* MainMenuComponent = nullptr;

  // ---- HUD: templates and the instances made from them (player/PlayerHud.h) ----
  GameObject* painFadeObj = nullptr;
  GameObject* levelLoadFadeObj = nullptr;
  GameObject* healthGuiObj = nullptr;
  GameObject* healthGuiObjInstance = nullptr;
  /// Read by PlayerWeapons (it makes the ammunition HUD from it).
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
  bool showHealth = true;
  /// Read by WeaponBehavior (it hides its ammunition texts when off).
  bool showAmmo = true;
  bool showHpUnderZero = true, invulnerable = false;
  bool showHelpText = false;
  bool regenerateHealth = false;
  float maxRegenHealth = 100;
  /// [Units: seconds]
  float healthRegenDelay = 7;
  /// [Units: hit points per second]
  float healthRegenRate = 25;
  float timeLastDamaged = 0;

  // ---- hunger and thirst (player/PlayerNeeds.h): the counts rise toward their maximum ----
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
  /// The pain flash's hue; the flash's opacity is damage / 5 (at most 1), not this alpha.
  Color PainColor{0.8f, 0, 0, 1};
  /// [opt] The picture of the pain flash and the low-health overlay, shown on the first
  /// Image of their copies; unset, the template's own picture stays.
  Texture painTexture;
  /// The low-health overlay's colour: `painTexture` as it is, at full opacity. A scene may
  /// soften the overlay here (a lower alpha, a darker tint).
  Color painFadeColor{1, 1, 1, 1};
  float painScreenKickAmt = 0.016f;

  // ---- slow motion (player/PauseAndSlowMotion.h) ----
  bool allowBulletTime = true;
  float bulletTimeSpeed = 0.35f;
  float sloMoMoveSpeed = 2;
  bool bulletTimeActive = false, bullettimefxstate = false;
  float initialFixedTime = 0.02f;
  /// Read by CharacterDamage (the slow motion of a backstab), not built yet.
  float backstabBtTime = 0;
  bool backstabBtState = false;

  // ---- aiming and blocking ----
  bool zoomed = false;
  /// Record when aiming last stopped (written here); read by Ironsights.
  bool zoomBtnState = true;
  float zoomStopTime = 0;
  float zoomStart = -2;
  bool zoomStartState = false;
  float zoomEnd = 0;
  bool zoomEndState = false;
  float zoomDelay = 0.4f;
  /// Deadzone aiming (the look input moves the weapon, not the view); set and read by the
  /// aiming component Ironsights ("Toggle Deadzone Aiming"), not built yet. The look keeps
  /// its own `dzAiming`.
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
  bool useState = false;
  /// Read by the orders to following characters (CommandNPC), not built yet.
  bool pressButtonUpState = false;
  GameObject* objToPickup = nullptr;
  bool pickUpBtnState = true;
  float reachDistance = 2.1f;
  /// Layers the use ray meets: scenery, usable objects, characters.
  LayerMask rayMask = LayerMask::Of({0, 1, 10, 13});
  /// Read by the orders to following characters (CommandNPC, MoveFolowingNpcs), not built yet.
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

  // ---- sounds (`gasp`, `catchBreath` and `jumpfx` are played by the movement controller) ----
  AssetRef painLittle, painBig, painDrown, gasp, catchBreath, die, dieDrown, jumpfx, enterBulletTimeFx,
      exitBulletTimeFx, hitMarker;

  // ---- pause ----
  bool menuDisplayed = false;
  /// When the options overlay was last toggled (written here); read by MainMenu.
  float menuTime = 0;
  float pauseTime = 1;
  bool paused = false;

  // ---- scene objects ----
  GameObject* pausemenu = nullptr;
  GameObject* lose = nullptr;
  /// The in-level gold counter; read by the kill rewards' popups.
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
  /// Whether the centre of the view is on a character that is not friendly and still
  /// alive, within `reach` world units and not behind a wall (the touch auto-fire).
  bool ViewOnEnemy(float reach) const;
  /// Leaves the pause as the pause button does (the pause panel's Resume); nothing when
  /// the level is not paused.
  void Resume();
  /// The application lost the player's attention (its window the focus, or the gamepad in
  /// use was unplugged): `pause` true pauses the level as the pause button does, unless it
  /// is paused already, the options overlay is shown or the player is dead. False does
  /// nothing: the player resumes by hand.
  void OnApplicationPause(bool pause);
  void UpdateHitTime();
  void UpdateHitmarker();
  void UpdateReticle(bool pickup);
  /// Shows or hides the help text (the help key).
  void ToggleHelp();

  /// Writes the hit points into the health texts (rounded, coloured).
  void UpdateHealthHud();

  /// Plays `clip` on the player's sounds at `volume`; nothing for an empty clip.
  void Play(const AssetRef& clip, float volume = 1);
  /// The weapon in hand, the aiming component and the inventory, as far as the player
  /// reads them.
  const WeaponLink& weapons() const { return weapons_; }

  static void Describe(ComponentType<FPSPlayer>& type);

 private:
  // The parts of this component, split by concern; they work on its fields.
  friend class PlayerHud;
  friend class PlayerNeeds;
  friend class PauseAndSlowMotion;

  void SetUpServices();
  void LeavePrefabRoot();
  void FindComponents();
  void UpdateZoomMode();
  void UpdateRegeneration();
  void UpdateAiming();
  void UpdateUse();
  /// The character on layer 13 the use ray met shows its back to the player, who holds a
  /// melee weapon, and is alive.
  bool CanBackstab(GameObject* faced) const;
  void ScreenKick(float damage, bool blocked);
  void StopPlayerMotion();
  float Now() const;
  GameObject* Camera() const;
  Sequence FadeOutAndReload();

  PlayerHud hud_{*this};
  PlayerNeeds needs_{*this};
  PauseAndSlowMotion clock_{*this};
  WeaponLink weapons_{*this};
  // The zombies' components, read by name until they exist.
  NamedField<bool> playerIsBehind_{"playerIsBehind"};
  NamedField<float> characterHitPoints_{"hitPoints"};
  NamedField<int> characterFaction_{"factionNum"};
  bool dying_ = false;
  AudioSource* otherfx_ = nullptr;
  AudioSource* hitmarkfx_ = nullptr;
};

}  // namespace hw
