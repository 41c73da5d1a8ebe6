/*
 * Holds the player's health, aiming, use key and death, and joins up the other player parts. Start
 * finds the components and sets up ray casts and sounds; after that Update runs each concern in a
 * fixed order. Hits come in through ApplyDamage, which settles a block, takes the hit points,
 * shows and sounds the pain, and sends Die once less than 1 is left. Blocking ties in with aiming:
 * ApplyDamage reads zoomed and sets blockState, and UpdateAiming reads blockState and changes
 * zoomed. The clock, HUD and needs are worked through clock_, hud_ and needs_, and the held weapon
 * is read through weapons_.
 */
#include "player/FPSPlayer.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HealthTextDisplay.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerRig.h"
#include "player/PlayerWeapons.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponPivot.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// A use press acts only when released this soon after it began. [Units: seconds]
constexpr double kUseTapTime = 0.4;
constexpr double kLoseDelay = 2.0;
// Zombies' colliders.
constexpr int kCharacterLayer = 13;
// The player's capsule and its small trigger sphere.
constexpr int kPlayerLayer = 11;
constexpr int kPlayerTriggerLayer = 20;

// The components of other subsystems the player holds references to, by their registered
// type names: they may not be in a level, and they do not exist yet.
struct OtherSubsystem {
  Component* FPSPlayer::*ref;
  const char* typeName;
};
constexpr OtherSubsystem kOtherSubsystems[] = {
    {&FPSPlayer::WorldRecenterComponent, "WorldRecenter"},
    {&FPSPlayer::WeaponEffectsComponent, "WeaponEffects"},
    {&FPSPlayer::MainMenuComponent, "MainMenu"},
};

// The first of `object`'s components, or its parents', of the registered type.
Component* InSelfOrParents(GameObject* object, std::string_view typeName) {
  for (GameObject* o = object; o; o = o->parent()) {
    if (Component* c = o->GetComponent(typeName)) return c;
  }
  return nullptr;
}
}  // namespace

// A hit larger than the hit points left cannot kill a player who has more than 24: 100 hit by 150
// leaves 24, and the next hit of 30 gives 24 - 30 = -6. A smaller hit is simply taken off, so 100
// hit by 90 leaves 10.
float HitPointsAfterHit(float hitPoints, float damage) {
  if (hitPoints > 24 && damage > hitPoints) return 24;
  return hitPoints - damage;
}

float FPSPlayer::Now() const { return static_cast<float>(time().time); }

GameObject* FPSPlayer::Camera() const {
  if (CameraControlComponent) return &CameraControlComponent->gameObject();
  if (MouseLookComponent) return &MouseLookComponent->gameObject();
  return nullptr;
}

void FPSPlayer::Play(const AssetRef& clip, float volume) {
  if (!clip.empty() && playSound) playSound(clip, volume);
}

// ---- level start -------------------------------------------------------------------------

void FPSPlayer::Start() {
  if (removePrefabRoot) LeavePrefabRoot();
  if (Soldier && Prefs().GetInt("Soldier") == 1) Soldier->SetActive(true);
  lowlife = false;
  FindComponents();
  clock_.Start();
  SetUpServices();
  usePressTime = 0;
  useReleaseTime = -8;
  hud_.Start();
  needs_.Start();
  hud_.ShowHealth();
}

void FPSPlayer::SetUpServices() {
  // The player's layers (11, 20), its weapons (8) and the characters (13) are kept
  // from colliding where they would push each other; queries are not affected.
  Physics& physics = PhysicsOf(world());
  physics.IgnoreLayerCollision(11, 12);
  physics.IgnoreLayerCollision(12, 12);
  for (int layer : {2, 13, 12, 11, 10}) physics.IgnoreLayerCollision(8, layer);

  // Set only when still empty, so a ray cast supplied before Start is kept; playSound below
  // follows the same rule.
  if (!useRayCast) {
    useRayCast = [this](const Ray& ray, float distance, LayerMask mask) -> std::optional<UseRayHit> {
      auto hit = PhysicsOf(world()).Raycast(ray, distance, mask, QueryTriggerInteraction::Ignore);
      if (!hit) return std::nullopt;
      return UseRayHit{&hit->gameObject(), hit->point};
    };
  }
  // Sounds play on the player's first audio source (set non-spatial here).
  auto sources = gameObject().GetComponents<AudioSource>();
  otherfx_ = sources.empty() ? nullptr : sources[0];
  // The hit marker gets its own source when the player has a second one; otherwise both fields
  // share the first, or are null and no default playSound is made.
  hitmarkfx_ = sources.size() > 1 ? sources[1] : otherfx_;
  for (AudioSource* s : sources) s->spatialBlend = 0;
  if (!playSound && otherfx_) {
    playSound = [this](const AssetRef& clip, float volume) {
      AudioSource* source = clip == hitMarker ? hitmarkfx_ : otherfx_;
      if (source) source->PlayOneShot(AudioClip::Load(world().contentRoot(), clip), volume);
    };
  }
}

void FPSPlayer::LeavePrefabRoot() {
  GameObject* parent = gameObject().parent();
  if (!parent) return;
  // The list is copied first because SetParent takes each child out of the list being walked. The
  // player is one of these children, so it has to be moved out before the parent is destroyed.
  std::vector<GameObject*> children;
  for (const auto& c : parent->children()) children.push_back(c.get());
  for (GameObject* c : children) c->SetParent(nullptr);
  world().Destroy(*parent);
}

void FPSPlayer::FindComponents() {
  const PlayerRig rig = PlayerRig::Around(*this);
  rig.FillUnset(InputComponent, FPSWalkerComponent, MouseLookComponent, CameraControlComponent, IronsightsComponent,
                PlayerWeaponsComponent, WeaponPivotComponent);
  for (const OtherSubsystem& other : kOtherSubsystems) {
    if (!(this->*other.ref)) this->*other.ref = rig.Named(other.typeName);
  }
  if (!WeaponBehaviorComponent) WeaponBehaviorComponent = weapons_.currentWeapon();
  if (!NPCMgrObj) NPCMgrObj = world().Find("NPC Manager", true);
  if (NPCMgrObj && !NPCRegistryComponent) NPCRegistryComponent = NPCMgrObj->GetComponent("NPCRegistry");
}

// ---- damage and healing -------------------------------------------------------------------

void FPSPlayer::ApplyDamage(float damage, GameObject* attacker, bool isMeleeAttack) {
  // A damage that is not finite would end up in hitPoints, and with NaN there the test for death
  // below would never be true.
  if (!std::isfinite(damage)) {
    log::Error("{}: FPSPlayer.ApplyDamage: damage {} is not a number; the hit is ignored", gameObject().Path(), damage);
    return;
  }
  // Below 1 counts as dead, so 0.5 left is dead too. Returning here keeps further hits from
  // sounding pain or sending Die again.
  if (hitPoints < 1) {
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  const WeaponLink& weapon = weapons_;
  const bool blockingWeapon = weapon.zoomIsBlock();
  bool blocked = false;
  // A block needs a known attacker, a weapon whose zoom is a block, that weapon raised, and, if it
  // blocks melee alone, a melee hit. Damage without an attacker, such as that of an
  // ExplosiveObject, gets through in full.
  if (attacker && WeaponBehaviorComponent && blockingWeapon && weapon.blockDefenseAmt() > 0 && zoomed &&
      !(weapon.onlyBlockMelee() && !isMeleeAttack)) {
    // A weapon still in its swing cannot block.
    if (Now() - weapon.shootStartTime() > weapon.fireRate()) {
      const Vec3 toAttacker = Ray::Normalised(attacker->transform.position() - transform().position());
      // The dot product of two unit vectors is the cosine of the angle between them: 1 is straight
      // ahead, 0 is to the side. A blockCoverage of 0.5 therefore blocks attackers within 60
      // degrees of forward on either side.
      blockAngle = glm::dot(toAttacker, transform().forward());
      if (blockAngle > weapon.blockCoverage()) {
        blocked = true;
        Play(weapon.blockSound(), 1);
        if (blockParticles) {
          if (GameObject* cam = Camera()) blockParticles->transform.SetPosition(cam->transform.TransformPoint(blockParticlesPos));
          blockParticles->SetActive(true);
        }
        // A blockDefenseAmt of 0.75 lets a quarter through: 40 becomes 10, and the steps below
        // work with the 10.
        damage *= 1 - weapon.blockDefenseAmt();
        blockState = true;
      }
    }
  }

  // Set for blocked and invulnerable hits too, so these also put off regeneration.
  timeLastDamaged = Now();
  if (!invulnerable) hitPoints = HitPointsAfterHit(hitPoints, damage);
  hud_.ShowHealth();

  if (!blocked) {
    hud_.PainFlash(std::clamp(damage / 5, 0.0f, 1.0f));
    // The hit points are tested after the hit. lowlife makes the warning show once;
    // UpdateRegeneration clears it above 75, so health moving around 25 does not repeat it.
    if (hitPoints > 0 && hitPoints <= 25 && !lowlife) {
      lowlife = true;
      hud_.ShowLowHealth();
    }
  }

  // Spaces the pain sounds by 0.5 to 0.75 s, so quick hits in a row do not pile up their voices.
  // The timer is renewed even when no clip was played, as after a block.
  if (Now() > gotHitTimer) {
    if (FPSWalkerComponent && FPSWalkerComponent->holdingBreath) {
      Play(painDrown);
    } else if (!blocked && !painBig.empty() && !painLittle.empty()) {
      Play(damage > 30 || hitPoints < 40 ? painBig : painLittle);
    }
    gotHitTimer = Now() + random().Range(0.5f, 0.75f);
  }

  ScreenKick(damage, blocked);

  if (blockingWeapon) {
    // If hits leave the block up, blockState is cleared and the aim goes on. If they end it,
    // zoomed drops at once, and blockState, left set by a blocked hit, keeps UpdateAiming from
    // raising the weapon again until the zoom button is let go.
    if (!weapon.hitCancelsBlock()) {
      blockState = false;
    } else {
      zoomed = false;
    }
  }
  if (hitPoints < 1) gameObject().SendMessage("Die");
}

void FPSPlayer::ScreenKick(float damage, bool blocked) {
  if (CameraControlComponent && CameraControlComponent->thirdPersonActive) return;
  GameObject* cam = Camera();
  if (!cam) return;
  // Picks a turn in degrees and pushes small ones out to 50, so that a turn other than 0 is never
  // slight: 20 becomes 50 and -7 becomes -50, while 0 stays 0.
  auto kick = [this] {
    int v = random().Range(-100, 101);
    if (v >= 1 && v <= 49) v = 50;
    if (v <= -1 && v >= -50) v = -50;
    return static_cast<float>(v);
  };
  const float first = kick();
  const float second = kick();
  // painScreenKickAmt divides, so a larger value gives a weaker kick. With 10, a damage of 5 gives
  // 5 / 100 = 0.05, and from 15 on the share stays at 0.15.
  float fraction = std::clamp(damage / (painScreenKickAmt * 10), 0.0f, 0.15f);
  if (std::isnan(fraction)) fraction = 0;  // no damage with a kick amount of 0
  if (blocked) {
    fraction = 0.025f;
  } else if (zoomed && !weapons_.zoomIsBlock()) {
    fraction /= 3;
  }
  const Quat from = cam->transform.localRotation();
  const Quat to = EulerToQuat(cam->transform.localEulerAngles() - Vec3(first, second, 0));
  // Turns the camera only that share of the way: with 0.05 a kick of 60 degrees on one axis moves
  // the view by 3 degrees.
  cam->transform.SetLocalRotation(glm::slerp(from, to, fraction));
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (!std::isfinite(healAmt)) {
    log::Error("{}: FPSPlayer.HealPlayer: amount {} is not a number; ignored", gameObject().Path(), healAmt);
    return;
  }
  if (hitPoints < 1) return;
  // The sum stops at the maximum: 95 healed by 10 with a maximum of 100 gives 100. A negative
  // amount takes hit points away only when isHungryThirsty is set; otherwise it changes nothing.
  if (hitPoints + healAmt > maximumHitPoints) {
    hitPoints = maximumHitPoints;
  } else if (healAmt >= 0 || isHungryThirsty) {
    hitPoints += healAmt;
  }
  hud_.ShowHealth();
}

void FPSPlayer::UpdateHunger(float amount) { needs_.Change(Need::Hunger, amount); }
void FPSPlayer::UpdateThirst(float amount) { needs_.Change(Need::Thirst, amount); }
void FPSPlayer::UpdateHealthHud() { hud_.ShowHealth(); }
void FPSPlayer::UpdateHitmarker() { hud_.UpdateHitmarker(); }
void FPSPlayer::UpdateReticle(bool pickup) { hud_.UpdateReticle(pickup); }
void FPSPlayer::ToggleHelp() { hud_.ToggleHelp(); }
void FPSPlayer::ActivateBulletTime(float duration) { clock_.Activate(duration); }
void FPSPlayer::Resume() {
  if (paused) clock_.SetPaused(false);  // a clock stopped by the results screen stays stopped
}
void FPSPlayer::OnApplicationPause(bool pause) {
  // Coming back to the game does not start the clock again here; Resume does that. A dead player
  // is left out because the wait in Dead would stand still with the clock stopped.
  if (pause && hitPoints >= 1 && !restarting) clock_.SetPaused(true);
}

void FPSPlayer::UpdateHitTime() {
  hitTime = Now();
  hitMarkerState = false;
}

// ---- death and restart --------------------------------------------------------------------

void FPSPlayer::Die() {
  // Die can be reached by name as well as from ApplyDamage, so a second call must not start the
  // sound and the sequences again.
  if (dying_) return;
  dying_ = true;
  bulletTimeActive = false;
  Play(FPSWalkerComponent && FPSWalkerComponent->drowning ? dieDrown : die);
  StopPlayerMotion();
  StartSequence("Dead", Dead());
  StartSequence("DeathFade", hud_.FadeToBlack());
}

Sequence FPSPlayer::Dead() {
  co_await Wait{kLoseDelay};
  if (lose) lose->SetActive(true);
}

void FPSPlayer::StopPlayerMotion() {
  if (InputComponent) InputComponent->ClearInput();
  if (FPSWalkerComponent) {
    FPSWalkerComponent->StopMovementInput();
    FPSWalkerComponent->CancelSprint();
  }
}

void FPSPlayer::RestartMap() {
  if (restarting) return;
  world().time.timeScale = 1;
  // Besides stopping a second restart, this makes OnApplicationPause leave the clock alone while
  // the fade runs.
  restarting = true;
  StopPlayerMotion();
  weapons_.StopShooting();
  StartSequence("RestartMap", FadeOutAndReload());
}

Sequence FPSPlayer::FadeOutAndReload() {
  co_await hud_.FadeToBlack();
  Scenes().LoadScene(Scenes().ActiveScene());
}

// ---- every frame ---------------------------------------------------------------------------

void FPSPlayer::OnDestroy() { clock_.End(); }

void FPSPlayer::Update() {
  clock_.Update();
  UpdateZoomMode();
  UpdateRegeneration();
  needs_.Update();
  UpdateAiming();
  hud_.UpdateHitmarker();
  UpdateUse();
  // Renewed after UpdateUse, so there it still tells whether the button was up in the frame
  // before. That makes a press count only in its first frame; renewed earlier, useHold and
  // pickUpBtnState could never both be true.
  if (InputComponent) pickUpBtnState = !InputComponent->useHold;
  if (InputComponent && InputComponent->helpPress) hud_.ToggleHelp();
}

void FPSPlayer::UpdateZoomMode() {
  if (!IronsightsComponent) return;
  // Hold, toggle, or both (a tap toggles, a long press aims while held).
  switch (weapons_.zoomMode(2)) {
    case 0: zoomDelay = 0; break;
    case 1: zoomDelay = 999; break;
    case 2: zoomDelay = 0.4f; break;
    default: break;
  }
}

void FPSPlayer::UpdateRegeneration() {
  if (!regenerateHealth) return;
  // Regeneration waits healthRegenDelay after the last hit, then adds the rate times the frame
  // time: 10 per second at 0.02 s a frame adds 0.2.
  if (hitPoints < maxRegenHealth && Now() - timeLastDamaged > healthRegenDelay)
    HealPlayer(healthRegenRate * time().deltaTime, false);
  if (hitPoints > 75) lowlife = false;
}

void FPSPlayer::UpdateAiming() {
  if (!InputComponent) return;
  const float now = Now();
  const bool wasZoomed = zoomed;
  const bool proneMove = FPSWalkerComponent && FPSWalkerComponent->proneMove;
  const bool hidden = FPSWalkerComponent && FPSWalkerComponent->hideWeapon;
  // A reload, a prone move or a hidden weapon counts as letting go of the button, so once it is
  // over a button still held counts as a new press.
  if (InputComponent->zoomHold && weapons_.canZoom() && !blockState && !weapons_.reloading() && !proneMove && !hidden) {
    // zoomStartState lets one press act once. Each press flips zoomed, so with a zoomDelay of 0.4
    // a tap of 0.2 s starts the aim and leaves it on, a second tap turns it off, and a hold of 1 s
    // aims until the release.
    if (!zoomStartState) {
      zoomStart = now;
      zoomStartState = true;
      zoomEndState = false;
      zoomed = !zoomed;
    }
  } else {
    if (!InputComponent->zoomHold) blockState = false;
    if (!zoomEndState) {
      zoomEnd = now;
      zoomEndState = true;
      zoomStartState = false;
      // Both times run on the scaled clock, so the delay is scaled to match: at a time scale of
      // 0.5 it becomes 0.2, which is still 0.4 s for the player's finger.
      if (zoomEnd - zoomStart > zoomDelay * time().timeScale) zoomed = false;
    }
  }
  // Needed besides the test above, because with a toggled aim the release does not clear zoomed.
  if (proneMove) zoomed = false;
  if (wasZoomed && !zoomed) {
    zoomBtnState = true;
    zoomStopTime = now;
  }
}

bool FPSPlayer::ViewOnEnemy(float reach) const {
  GameObject* cam = Camera();
  if (!cam || !useRayCast) return false;
  // Everything but the player's own colliders, so a wall in between hides the character.
  const LayerMask mask = LayerMask::DefaultRaycastLayers().Without(kPlayerLayer).Without(kPlayerTriggerLayer);
  const std::optional<UseRayHit> hit = useRayCast(Ray(cam->transform.position(), cam->transform.forward()), reach, mask);
  if (!hit || !hit->object || hit->object->layer() != kCharacterLayer) return false;
  // The character's components may sit on a parent of the collider. One that is missing counts in
  // favour of a target: without AI it is not friendly, without CharacterDamage it is not dead.
  Component* ai = InSelfOrParents(hit->object, "AI");
  Component* damage = InSelfOrParents(hit->object, "CharacterDamage");
  const bool friendly = ai && characterFaction_.Get(ai) == 1;
  const bool dead = damage && !(characterHitPoints_.Get(damage) > 0);
  return !friendly && !dead;
}

bool FPSPlayer::CanBackstab(GameObject* faced) const {
  if (!faced || faced->layer() != kCharacterLayer || !(weapons_.meleeSwingDelay() > 0)) return false;
  // The zombies' behaviour and damage components sit on the character's root, above the
  // collider that was met.
  Component* ai = InSelfOrParents(faced, "AI");
  Component* damage = InSelfOrParents(faced, "CharacterDamage");
  // Here a missing component means no, the other way round from ViewOnEnemy: the character must be
  // known to have the player behind it and to have hit points left.
  return ai && playerIsBehind_.Get(ai) && damage && characterHitPoints_.Get(damage) > 0;
}

void FPSPlayer::UpdateUse() {
  // In third person nothing is faced or used; canBackstab is cleared because the early return
  // would otherwise leave the last frame's answer standing.
  if (CameraControlComponent && CameraControlComponent->thirdPersonActive) {
    canBackstab = false;
    return;
  }
  GameObject* cam = Camera();
  std::optional<UseRayHit> hit;
  if (cam && useRayCast) {
    const Vec3 weaponDirection = weapons_.weaponLookDirection();
    const Vec3 direction = weaponDirection != Vec3(0) ? weaponDirection : cam->transform.forward();
    const float length = reachDistance + (FPSWalkerComponent ? FPSWalkerComponent->playerHeightMod : 0);
    hit = useRayCast(Ray(cam->transform.position(), direction), length, rayMask);
  }
  GameObject* faced = hit ? hit->object : nullptr;
  canBackstab = CanBackstab(faced);

  const bool usable = faced && faced->CompareTag("Usable");
  hud_.UpdateReticle(usable);
  if (!InputComponent) return;
  const float now = Now();
  // The object faced at the press is remembered, and the release acts only if the same one is
  // still faced. Pressing on one thing and letting go on another does nothing.
  if (usable && InputComponent->useHold && pickUpBtnState) {
    usePressTime = now;
    objToPickup = faced;
    useState = true;
  }
  if (!InputComponent->useHold && useState) {
    useState = false;
    useReleaseTime = now;
    // A press at 10.0 released at 10.3 acts; one released at 10.5 has lasted longer than 0.4 s and
    // is dropped.
    if (usable && faced == objToPickup && now - usePressTime <= kUseTapTime) {
      faced->SendMessage("PickUpItem", Value(&gameObject()));
      faced->SendMessage("ActivateObject");
      if (FPSWalkerComponent) FPSWalkerComponent->CancelSprint();
      pickUpBtnState = false;
      usePressTime = -8;
      // The use is spent, and a pickup takes itself away: nothing may keep pointing at it.
      objToPickup = nullptr;
    }
  }
}

// ApplyDamage sends Die as text, so the operation must keep that name here; a new field or
// operation has to be added to this list to be reachable by name.
void FPSPlayer::Describe(ComponentType<FPSPlayer>& t) {
  t.Field("IronsightsComponent", &FPSPlayer::IronsightsComponent)
      .Field("InputComponent", &FPSPlayer::InputComponent)
      .Field("FPSWalkerComponent", &FPSPlayer::FPSWalkerComponent)
      .Field("PlayerWeaponsComponent", &FPSPlayer::PlayerWeaponsComponent)
      .Field("WorldRecenterComponent", &FPSPlayer::WorldRecenterComponent)
      .Field("WeaponBehaviorComponent", &FPSPlayer::WeaponBehaviorComponent)
      .Field("MouseLookComponent", &FPSPlayer::MouseLookComponent)
      .Field("WeaponEffectsComponent", &FPSPlayer::WeaponEffectsComponent)
      .Field("WeaponPivotComponent", &FPSPlayer::WeaponPivotComponent)
      .Field("CameraControlComponent", &FPSPlayer::CameraControlComponent)
      .Field("NPCRegistryComponent", &FPSPlayer::NPCRegistryComponent)
      .Field("NPCMgrObj", &FPSPlayer::NPCMgrObj)
      .Field("MainMenuComponent", &FPSPlayer::MainMenuComponent)
      .Field("painFadeObj", &FPSPlayer::painFadeObj)
      .Field("levelLoadFadeObj", &FPSPlayer::levelLoadFadeObj)
      .Field("healthGuiObj", &FPSPlayer::healthGuiObj)
      .Field("healthGuiObjInstance", &FPSPlayer::healthGuiObjInstance)
      .Field("ammoGuiObj", &FPSPlayer::ammoGuiObj)
      .Field("hungerGuiObj", &FPSPlayer::hungerGuiObj)
      .Field("hungerGuiObjInstance", &FPSPlayer::hungerGuiObjInstance)
      .Field("thirstGuiObj", &FPSPlayer::thirstGuiObj)
      .Field("thirstGuiObjInstance", &FPSPlayer::thirstGuiObjInstance)
      .Field("helpGuiObj", &FPSPlayer::helpGuiObj)
      .Field("helpGuiObjInstance", &FPSPlayer::helpGuiObjInstance)
      .Field("CrosshairGuiObj", &FPSPlayer::CrosshairGuiObj)
      .Field("CrosshairGuiObjInstance", &FPSPlayer::CrosshairGuiObjInstance)
      .Field("hitmarkerGuiObj", &FPSPlayer::hitmarkerGuiObj)
      .Field("hitmarkerGuiObjInstance", &FPSPlayer::hitmarkerGuiObjInstance)
      .Field("HealthText", &FPSPlayer::HealthText)
      .Field("HealthText2", &FPSPlayer::HealthText2)
      .Field("HungerText", &FPSPlayer::HungerText)
      .Field("ThirstText", &FPSPlayer::ThirstText)
      .Field("hitPoints", &FPSPlayer::hitPoints)
      .Field("maximumHitPoints", &FPSPlayer::maximumHitPoints)
      .Field("showHealth", &FPSPlayer::showHealth)
      .Field("showAmmo", &FPSPlayer::showAmmo)
      .Field("showHpUnderZero", &FPSPlayer::showHpUnderZero)
      .Field("invulnerable", &FPSPlayer::invulnerable)
      .Field("showHelpText", &FPSPlayer::showHelpText)
      .Field("regenerateHealth", &FPSPlayer::regenerateHealth)
      .Field("maxRegenHealth", &FPSPlayer::maxRegenHealth)
      .Field("healthRegenDelay", &FPSPlayer::healthRegenDelay)
      .Field("healthRegenRate", &FPSPlayer::healthRegenRate)
      .Field("timeLastDamaged", &FPSPlayer::timeLastDamaged)
      .Field("usePlayerHunger", &FPSPlayer::usePlayerHunger)
      .Field("maxHungerPoints", &FPSPlayer::maxHungerPoints)
      .Field("hungerInterval", &FPSPlayer::hungerInterval)
      .Field("hungerPoints", &FPSPlayer::hungerPoints)
      .Field("lastHungerTime", &FPSPlayer::lastHungerTime)
      .Field("lastStarveTime", &FPSPlayer::lastStarveTime)
      .Field("starveInterval", &FPSPlayer::starveInterval)
      .Field("starveDmgAmt", &FPSPlayer::starveDmgAmt)
      .Field("usePlayerThirst", &FPSPlayer::usePlayerThirst)
      .Field("maxThirstPoints", &FPSPlayer::maxThirstPoints)
      .Field("thirstInterval", &FPSPlayer::thirstInterval)
      .Field("thirstPoints", &FPSPlayer::thirstPoints)
      .Field("lastThirstTime", &FPSPlayer::lastThirstTime)
      .Field("lastThirstDmgTime", &FPSPlayer::lastThirstDmgTime)
      .Field("thirstDmgInterval", &FPSPlayer::thirstDmgInterval)
      .Field("thirstDmgAmt", &FPSPlayer::thirstDmgAmt)
      .Field("lowlife", &FPSPlayer::lowlife)
      .Field("gotHitTimer", &FPSPlayer::gotHitTimer)
      .Field("PainColor", &FPSPlayer::PainColor)
      .Field("painTexture", &FPSPlayer::painTexture)
      .Field("painFadeColor", &FPSPlayer::painFadeColor)
      .Field("painScreenKickAmt", &FPSPlayer::painScreenKickAmt)
      .Field("allowBulletTime", &FPSPlayer::allowBulletTime)
      .Field("bulletTimeSpeed", &FPSPlayer::bulletTimeSpeed)
      .Field("sloMoMoveSpeed", &FPSPlayer::sloMoMoveSpeed)
      .Field("bulletTimeActive", &FPSPlayer::bulletTimeActive)
      .Field("bullettimefxstate", &FPSPlayer::bullettimefxstate)
      .Field("initialFixedTime", &FPSPlayer::initialFixedTime)
      .Field("backstabBtTime", &FPSPlayer::backstabBtTime)
      .Field("backstabBtState", &FPSPlayer::backstabBtState)
      .Field("zoomed", &FPSPlayer::zoomed)
      .Field("zoomBtnState", &FPSPlayer::zoomBtnState)
      .Field("zoomStopTime", &FPSPlayer::zoomStopTime)
      .Field("zoomStart", &FPSPlayer::zoomStart)
      .Field("zoomStartState", &FPSPlayer::zoomStartState)
      .Field("zoomEnd", &FPSPlayer::zoomEnd)
      .Field("zoomEndState", &FPSPlayer::zoomEndState)
      .Field("zoomDelay", &FPSPlayer::zoomDelay)
      .Field("dzAiming", &FPSPlayer::dzAiming)
      .Field("blockState", &FPSPlayer::blockState)
      .Field("blockAngle", &FPSPlayer::blockAngle)
      .Field("blockParticles", &FPSPlayer::blockParticles)
      .Field("blockParticlesPos", &FPSPlayer::blockParticlesPos)
      .Field("canBackstab", &FPSPlayer::canBackstab)
      .Field("usePressTime", &FPSPlayer::usePressTime)
      .Field("useReleaseTime", &FPSPlayer::useReleaseTime)
      .Field("useState", &FPSPlayer::useState)
      .Field("pressButtonUpState", &FPSPlayer::pressButtonUpState)
      .Field("objToPickup", &FPSPlayer::objToPickup)
      .Field("pickUpBtnState", &FPSPlayer::pickUpBtnState)
      .Field("reachDistance", &FPSPlayer::reachDistance)
      .Field("rayMask", &FPSPlayer::rayMask)
      .Field("moveCommandedTime", &FPSPlayer::moveCommandedTime)
      .Field("hitTime", &FPSPlayer::hitTime)
      .Field("hitMarkerState", &FPSPlayer::hitMarkerState)
      .Field("crosshairEnabled", &FPSPlayer::crosshairEnabled)
      .Field("crosshairVisibleState", &FPSPlayer::crosshairVisibleState)
      .Field("crosshairTextureState", &FPSPlayer::crosshairTextureState)
      .Field("useSwapReticle", &FPSPlayer::useSwapReticle)
      .Field("aimingReticle", &FPSPlayer::aimingReticle)
      .Field("pickupReticle", &FPSPlayer::pickupReticle)
      .Field("hitmarkerReticle", &FPSPlayer::hitmarkerReticle)
      .Field("pickupReticleColor", &FPSPlayer::pickupReticleColor)
      .Field("reticleColor", &FPSPlayer::reticleColor)
      .Field("hitmarkerColor", &FPSPlayer::hitmarkerColor)
      .Field("painLittle", &FPSPlayer::painLittle)
      .Field("painBig", &FPSPlayer::painBig)
      .Field("painDrown", &FPSPlayer::painDrown)
      .Field("gasp", &FPSPlayer::gasp)
      .Field("catchBreath", &FPSPlayer::catchBreath)
      .Field("die", &FPSPlayer::die)
      .Field("dieDrown", &FPSPlayer::dieDrown)
      .Field("jumpfx", &FPSPlayer::jumpfx)
      .Field("enterBulletTimeFx", &FPSPlayer::enterBulletTimeFx)
      .Field("exitBulletTimeFx", &FPSPlayer::exitBulletTimeFx)
      .Field("hitMarker", &FPSPlayer::hitMarker)
      .Field("menuDisplayed", &FPSPlayer::menuDisplayed)
      .Field("menuTime", &FPSPlayer::menuTime)
      .Field("pauseTime", &FPSPlayer::pauseTime)
      .Field("paused", &FPSPlayer::paused)
      .Field("pausemenu", &FPSPlayer::pausemenu)
      .Field("lose", &FPSPlayer::lose)
      .Field("GoldText", &FPSPlayer::GoldText)
      .Field("Soldier", &FPSPlayer::Soldier)
      .Field("restarting", &FPSPlayer::restarting)
      .Field("removePrefabRoot", &FPSPlayer::removePrefabRoot)
      .Op("ApplyDamage", &FPSPlayer::ApplyDamage)
      .Op("HealPlayer", &FPSPlayer::HealPlayer)
      .Op("UpdateHunger", &FPSPlayer::UpdateHunger)
      .Op("UpdateThirst", &FPSPlayer::UpdateThirst)
      .Op("Die", &FPSPlayer::Die)
      .Op("RestartMap", &FPSPlayer::RestartMap)
      .Op("ActivateBulletTime", &FPSPlayer::ActivateBulletTime)
      .Op("Resume", &FPSPlayer::Resume)
      .Op("OnApplicationPause", &FPSPlayer::OnApplicationPause)
      .Op("UpdateHitTime", &FPSPlayer::UpdateHitTime)
      .Op("UpdateHitmarker", &FPSPlayer::UpdateHitmarker)
      .Op("UpdateReticle", &FPSPlayer::UpdateReticle)
      .Op("ToggleHelp", &FPSPlayer::ToggleHelp);
}

HW_REGISTER_COMPONENT(FPSPlayer);

}  // namespace hw
