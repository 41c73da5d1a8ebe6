#include "player/FPSPlayer.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PrefStore.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIElements.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FieldAccess.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/HealthTextDisplay.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hw {

namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kYellow{1, 1, 0, 1};
// A use press acts only when released this soon after it began. [Units: seconds]
constexpr double kUseTapTime = 0.4;
// The hit marker stays this long after a hit. [Units: seconds]
constexpr double kHitMarkerTime = 0.3;
constexpr float kPainFadeTime = 0.75f;
constexpr float kLevelFadeTime = 2.0f;
constexpr double kLoseDelay = 2.0;
// Zombies' colliders.
constexpr int kCharacterLayer = 13;

Component* FindByType(const World& world, std::string_view typeName) {
  Component* found = nullptr;
  world.ForEachObject([&](GameObject& o) {
    if (!found) found = o.GetComponent(typeName);
  });
  return found;
}

// The colour of the first component of `object`'s tree that has a registered colour.
Component* Colored(GameObject* object) {
  if (!object) return nullptr;
  Component* found = nullptr;
  object->ForEachInTree([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (!found && fields::Find(c.get(), "color")) found = c.get();
    }
  });
  return found;
}

void SetAlpha(GameObject* object, float alpha) {
  Component* c = Colored(object);
  if (!c) return;
  Color color = fields::GetVec4(c, "color", Color(1));
  color.w = alpha;
  fields::Set(c, "color", Value(color));
}

void SetColor(GameObject* object, Color color) {
  if (Component* c = Colored(object)) fields::Set(c, "color", Value(color));
}

// Shows `picture` on the first Image of the HUD object's tree; an unset picture leaves the
// template's own.
void SetPicture(GameObject* object, const Texture& picture) {
  if (!object || picture.empty()) return;
  if (Image* image = object->GetComponentInChildren<Image>(true)) image->sprite = picture;
}

std::string NeedLabel(const char* name, float points) {
  return std::string(name) + " : " + std::to_string(RoundHalfToEven(points));
}
}  // namespace

int RoundHalfToEven(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  if (value >= kMax) return std::numeric_limits<int>::max();
  if (value <= -kMax) return std::numeric_limits<int>::min();
  const double v = value;
  const double low = std::floor(v);
  const double diff = v - low;
  double r = diff < 0.5 ? low : (diff > 0.5 ? low + 1 : (std::fmod(low, 2.0) == 0 ? low : low + 1));
  return static_cast<int>(r);
}

std::string HealthLabel(float hitPoints, bool showNegative) {
  int shown = RoundHalfToEven(hitPoints);
  if (shown < 0 && !showNegative) shown = 0;
  return "Health : " + std::to_string(shown);
}

Color HealthColor(float hitPoints, Color own) {
  if (hitPoints <= 25) return kRed;
  if (hitPoints <= 40) return kYellow;
  return own;
}

Color NeedColor(float points, Color own) {
  if (points > 85) return kRed;
  if (points > 65) return kYellow;
  return own;
}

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

  World& w = world();
  w.time.timeScale = 1;
  initialFixedTime = w.time.fixedDeltaTime;
  fixedTimeTaken_ = true;
  SetUpServices();
  usePressTime = 0;
  useReleaseTime = -8;
  pauseTime = 1;

  if (levelLoadFadeObj) {
    if (GameObject* fade = MakeHudObject(levelLoadFadeObj)) {
      SetColor(fade, Color(0, 0, 0, 1));
      StartSequence("LevelFade", FadeAlpha(fade, 1, 0, kLevelFadeTime, true));
    }
  }
  MakeHud();
}

void FPSPlayer::SetUpServices() {
  // The player's layers (11, 20), its weapons (8) and the characters (13) are kept
  // from colliding where they would push each other; queries are not affected.
  Physics& physics = PhysicsOf(world());
  physics.IgnoreLayerCollision(11, 12);
  physics.IgnoreLayerCollision(12, 12);
  for (int layer : {2, 13, 12, 11, 10}) physics.IgnoreLayerCollision(8, layer);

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
  hitmarkfx_ = sources.size() > 1 ? sources[1] : otherfx_;
  for (AudioSource* s : sources) s->spatialBlend = 0;
  if (!playSound && otherfx_) {
    playSound = [this](const AssetRef& clip, float volume) {
      AudioSource* source = clip == hitMarker ? hitmarkfx_ : otherfx_;
      if (source) source->PlayOneShot(AudioClip::Load(clip), volume);
    };
  }
}

void FPSPlayer::LeavePrefabRoot() {
  GameObject* parent = gameObject().parent();
  if (!parent) return;
  std::vector<GameObject*> children;
  for (const auto& c : parent->children()) children.push_back(c.get());
  for (GameObject* c : children) c->SetParent(nullptr);
  world().Destroy(*parent);
}

void FPSPlayer::FindComponents() {
  World& w = world();
  if (!InputComponent) InputComponent = gameObject().GetComponent<InputControl>();
  if (!InputComponent) InputComponent = w.FindComponent<InputControl>(true);
  if (!FPSWalkerComponent) FPSWalkerComponent = gameObject().GetComponent<FPSRigidBodyWalker>();
  if (!FPSWalkerComponent) FPSWalkerComponent = w.FindComponent<FPSRigidBodyWalker>(true);
  if (!MouseLookComponent) MouseLookComponent = w.FindComponent<SmoothMouseLook>(true);
  if (!CameraControlComponent) CameraControlComponent = w.FindComponent<CameraControl>(true);
  if (!IronsightsComponent) IronsightsComponent = FindByType(w, "Ironsights");
  if (!PlayerWeaponsComponent) PlayerWeaponsComponent = FindByType(w, "PlayerWeapons");
  if (!WorldRecenterComponent) WorldRecenterComponent = FindByType(w, "WorldRecenter");
  if (!WeaponEffectsComponent) WeaponEffectsComponent = FindByType(w, "WeaponEffects");
  if (!WeaponPivotComponent) WeaponPivotComponent = FindByType(w, "WeaponPivot");
  if (!MainMenuComponent) MainMenuComponent = FindByType(w, "MainMenu");
  if (!WeaponBehaviorComponent && PlayerWeaponsComponent)
    WeaponBehaviorComponent = fields::GetComponentRef(PlayerWeaponsComponent, "CurrentWeaponBehaviorComponent");
  if (!NPCMgrObj) NPCMgrObj = w.Find("NPC Manager", true);
  if (NPCMgrObj && !NPCRegistryComponent) NPCRegistryComponent = NPCMgrObj->GetComponent("NPCRegistry");
}

GameObject* FPSPlayer::MakeHudObject(GameObject* hudTemplate) {
  if (!hudTemplate) return nullptr;
  GameObject& made = world().Instantiate(*hudTemplate);
  made.SetActive(true);
  return &made;
}

void FPSPlayer::MakeHud() {
  healthGuiObjInstance = MakeHudObject(healthGuiObj);
  if (healthGuiObjInstance) {
    // The display named "Health" is the health text (the first display when none is), the
    // first other one its second copy.
    const auto displays = healthGuiObjInstance->GetComponentsInChildren<HealthTextDisplay>(true);
    for (HealthTextDisplay* display : displays) {
      display->showNegative = showHpUnderZero;
      if (!HealthText && display->gameObject().name() == "Health") HealthText = display;
    }
    if (!HealthText && !displays.empty()) HealthText = displays.front();
    for (HealthTextDisplay* display : displays) {
      if (!HealthText2 && display != HealthText) HealthText2 = display;
    }
    healthGuiObjInstance->SetActive(showHealth);
  }
  if (showHelpText) helpGuiObjInstance = MakeHudObject(helpGuiObj);
  CrosshairGuiObjInstance = MakeHudObject(CrosshairGuiObj);
  if (CrosshairGuiObjInstance) {
    SetPicture(CrosshairGuiObjInstance, aimingReticle);
    SetColor(CrosshairGuiObjInstance, reticleColor);
    CrosshairGuiObjInstance->SetActive(crosshairEnabled);
  }
  hitmarkerGuiObjInstance = MakeHudObject(hitmarkerGuiObj);
  if (hitmarkerGuiObjInstance) {
    SetPicture(hitmarkerGuiObjInstance, hitmarkerReticle);
    SetColor(hitmarkerGuiObjInstance, hitmarkerColor);
    hitmarkerGuiObjInstance->SetActive(false);
  }
  if (usePlayerHunger && (hungerGuiObjInstance = MakeHudObject(hungerGuiObj))) {
    HungerText = hungerGuiObjInstance->GetComponentInChildren<Text>(true);
    if (HungerText) {
      hungerOwnColor_ = HungerText->color;
      HungerText->text = NeedLabel("Hunger", hungerPoints);
    }
  }
  if (usePlayerThirst && (thirstGuiObjInstance = MakeHudObject(thirstGuiObj))) {
    ThirstText = thirstGuiObjInstance->GetComponentInChildren<Text>(true);
    if (ThirstText) {
      thirstOwnColor_ = ThirstText->color;
      ThirstText->text = NeedLabel("Thirst", thirstPoints);
    }
  }
  UpdateHealthHud();
}

// ---- damage and healing -------------------------------------------------------------------

void FPSPlayer::ApplyDamage(float damage, GameObject* attacker, bool isMeleeAttack) {
  if (!std::isfinite(damage)) {
    log::Error("{}: FPSPlayer.ApplyDamage: damage {} is not a number; the hit is ignored", gameObject().Path(), damage);
    return;
  }
  if (hitPoints < 1) {
    if (!showHpUnderZero) hitPoints = 0;
    return;
  }
  Component* weapon = WeaponBehaviorComponent;
  const bool blockingWeapon = fields::GetBool(weapon, "zoomIsBlock");
  bool blocked = false;
  if (attacker && weapon && blockingWeapon && fields::GetFloat(weapon, "blockDefenseAmt") > 0 && zoomed &&
      !(fields::GetBool(weapon, "onlyBlockMelee") && !isMeleeAttack)) {
    // A weapon still in its swing cannot block.
    if (Now() - fields::GetFloat(weapon, "shootStartTime") > fields::GetFloat(weapon, "fireRate")) {
      const Vec3 toAttacker = Ray::Normalised(attacker->transform.position() - transform().position());
      blockAngle = glm::dot(toAttacker, transform().forward());
      if (blockAngle > fields::GetFloat(weapon, "blockCoverage")) {
        blocked = true;
        Play(fields::GetAsset(weapon, "blockSound"), 1);
        if (blockParticles) {
          if (GameObject* cam = Camera()) blockParticles->transform.SetPosition(cam->transform.TransformPoint(blockParticlesPos));
          blockParticles->SetActive(true);
        }
        damage *= 1 - fields::GetFloat(weapon, "blockDefenseAmt");
        blockState = true;
      }
    }
  }

  timeLastDamaged = Now();
  if (!invulnerable) hitPoints = HitPointsAfterHit(hitPoints, damage);
  UpdateHealthHud();

  if (!blocked) {
    PainFlash(std::clamp(damage / 5, 0.0f, 1.0f));
    if (hitPoints > 0 && hitPoints <= 25 && !lowlife) {
      lowlife = true;
      ShowLowHealth();
    }
  }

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
    if (!fields::GetBool(weapon, "hitCancelsBlock")) {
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
  auto kick = [this] {
    int v = random().Range(-100, 101);
    if (v >= 1 && v <= 49) v = 50;
    if (v <= -1 && v >= -50) v = -50;
    return static_cast<float>(v);
  };
  const float first = kick();
  const float second = kick();
  float fraction = std::clamp(damage / (painScreenKickAmt * 10), 0.0f, 0.15f);
  if (std::isnan(fraction)) fraction = 0;  // no damage with a kick amount of 0
  if (blocked) {
    fraction = 0.025f;
  } else if (zoomed && !fields::GetBool(WeaponBehaviorComponent, "zoomIsBlock")) {
    fraction /= 3;
  }
  const Quat from = cam->transform.localRotation();
  const Quat to = EulerToQuat(cam->transform.localEulerAngles() - Vec3(first, second, 0));
  cam->transform.SetLocalRotation(glm::slerp(from, to, fraction));
}

void FPSPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  if (!std::isfinite(healAmt)) {
    log::Error("{}: FPSPlayer.HealPlayer: amount {} is not a number; ignored", gameObject().Path(), healAmt);
    return;
  }
  if (hitPoints < 1) return;
  if (hitPoints + healAmt > maximumHitPoints) {
    hitPoints = maximumHitPoints;
  } else if (healAmt >= 0 || isHungryThirsty) {
    hitPoints += healAmt;
  }
  UpdateHealthHud();
}

void FPSPlayer::UpdateHunger(float amount) {
  if (hitPoints < 1) return;
  hungerPoints = std::max(std::min(hungerPoints + amount, maxHungerPoints), 0.0f);
  if (HungerText) {
    HungerText->text = NeedLabel("Hunger", hungerPoints);
    HungerText->color = NeedColor(hungerPoints, hungerOwnColor_);
  }
  lastHungerTime = Now();
}

void FPSPlayer::UpdateThirst(float amount) {
  if (hitPoints < 1) return;
  thirstPoints = std::max(std::min(thirstPoints + amount, maxThirstPoints), 0.0f);
  if (ThirstText) {
    ThirstText->text = NeedLabel("Thirst", thirstPoints);
    ThirstText->color = NeedColor(thirstPoints, thirstOwnColor_);
  }
  lastThirstTime = Now();
}

void FPSPlayer::UpdateHealthHud() {
  // Each display redraws only when its number, its colour or the screen width changed.
  if (HealthText) HealthText->Show(hitPoints);
  if (HealthText2) HealthText2->Show(hitPoints);
}

// ---- pain overlays ------------------------------------------------------------------------

void FPSPlayer::PainFlash(float alpha) {
  GameObject* flash = MakeHudObject(painFadeObj);
  if (!flash) return;
  // The colour's own alpha caps the flash (1 by default: the flash is damage / 5).
  const float shown = alpha * PainColor.w;
  Color color = PainColor;
  color.w = shown;
  SetColor(flash, color);
  StartSequence(FadeAlpha(flash, shown, 0, kPainFadeTime, true));
}

void FPSPlayer::ShowLowHealth() {
  if (painFadeObj) StartSequence("LowHealth", LowHealthOverlay());
}

Sequence FPSPlayer::LowHealthOverlay() {
  GameObject* overlay = MakeHudObject(painFadeObj);
  if (!overlay) co_return;
  SetColor(overlay, painFadeColor);
  while (lowlife) co_await NextFrame{};
  co_await FadeAlpha(overlay, painFadeColor.w, 0, kPainFadeTime, true);
}

Sequence FPSPlayer::FadeAlpha(GameObject* object, float from, float to, float seconds, bool destroyAfter) {
  float elapsed = 0;
  SetAlpha(object, from);
  while (elapsed < seconds) {
    co_await NextFrame{};
    elapsed += time().deltaTime;
    SetAlpha(object, from + (to - from) * std::min(elapsed / seconds, 1.0f));
  }
  if (destroyAfter) world().Destroy(*object);
}

// ---- death and restart --------------------------------------------------------------------

void FPSPlayer::Die() {
  if (dying_) return;
  dying_ = true;
  bulletTimeActive = false;
  Play(FPSWalkerComponent && FPSWalkerComponent->drowning ? dieDrown : die);
  StopPlayerMotion();
  StartSequence("Dead", Dead());
  if (GameObject* fade = MakeHudObject(levelLoadFadeObj)) {
    SetColor(fade, Color(0, 0, 0, 0));
    StartSequence("DeathFade", FadeAlpha(fade, 0, 1, kLevelFadeTime, false));
  }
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
  restarting = true;
  StopPlayerMotion();
  fields::Set(WeaponBehaviorComponent, "shooting", Value(false));
  StartSequence("RestartMap", FadeOutAndReload());
}

Sequence FPSPlayer::FadeOutAndReload() {
  if (GameObject* fade = MakeHudObject(levelLoadFadeObj)) {
    SetColor(fade, Color(0, 0, 0, 0));
    co_await FadeAlpha(fade, 0, 1, kLevelFadeTime, false);
  } else {
    co_await Wait{kLevelFadeTime};
  }
  Scenes().LoadScene(Scenes().ActiveScene());
}

// ---- slow motion --------------------------------------------------------------------------

void FPSPlayer::ActivateBulletTime(float duration) {
  if (bulletTimeActive) return;
  bulletTimeActive = true;
  StartSequence("ActivateBulletTime", BulletTimeFor(duration));
}

Sequence FPSPlayer::BulletTimeFor(float duration) {
  const double start = time().time;
  while (bulletTimeActive) {
    co_await Wait{0.1};
    if (time().time - start > duration) {
      bulletTimeActive = false;
      break;
    }
  }
}

// ---- every frame ---------------------------------------------------------------------------

void FPSPlayer::OnDestroy() {
  // The clock outlives the level: a level left in slow motion (paused, restarted or won
  // with it on) must not hand its shortened physics step to the next one as the normal one.
  if (fixedTimeTaken_) world().time.fixedDeltaTime = initialFixedTime;
}

void FPSPlayer::Update() {
  UpdatePause();
  UpdateSlowMotion();
  if (IronsightsComponent) {
    // Hold, toggle, or both (a tap toggles, a long press aims while held).
    switch (fields::GetInt(IronsightsComponent, "zoomMode", 2)) {
      case 0: zoomDelay = 0; break;
      case 1: zoomDelay = 999; break;
      case 2: zoomDelay = 0.4f; break;
      default: break;
    }
  }
  UpdateRegeneration();
  UpdateNeeds();
  UpdateAiming();
  UpdateHitmarker();
  UpdateUse();
  if (InputComponent) pickUpBtnState = !InputComponent->useHold;
  if (InputComponent && InputComponent->helpPress) ToggleHelp();
}

void FPSPlayer::ToggleHelp() {
  // The help key brings the help text back even in a level that starts without it.
  if (!helpGuiObjInstance) {
    helpGuiObjInstance = MakeHudObject(helpGuiObj);
  } else {
    helpGuiObjInstance->SetActive(!helpGuiObjInstance->activeSelf());
  }
}

void FPSPlayer::UpdatePause() {
  if (!InputComponent) return;
  Time& t = world().time;
  if (InputComponent->pausePress && !menuDisplayed) {
    if (t.timeScale == 0) {
      paused = false;
      t.timeScale = pauseTime;
      if (pausemenu) pausemenu->SetActive(false);
    } else {
      paused = true;
      pauseTime = t.timeScale;
      t.timeScale = 0;
      if (pausemenu) pausemenu->SetActive(true);
    }
  }
  if (InputComponent->menuPress && !paused) {
    menuTime = Now();
    if (menuDisplayed) {
      menuDisplayed = false;
      t.timeScale = pauseTime;
    } else {
      menuDisplayed = true;
      pauseTime = t.timeScale;
      t.timeScale = 0;
    }
    if (MainMenuComponent) MainMenuComponent->gameObject().SetActive(menuDisplayed);
  }
}

void FPSPlayer::UpdateSlowMotion() {
  if (!allowBulletTime) return;
  Time& t = world().time;
  if (InputComponent && InputComponent->bulletTimePress && hitPoints >= 1) {
    bulletTimeActive = !bulletTimeActive;
    if (FPSWalkerComponent) FPSWalkerComponent->moveSpeedMult = bulletTimeActive ? std::max(1.0f, sloMoMoveSpeed) : 1;
  }
  for (AudioSource* s : {otherfx_, hitmarkfx_}) {
    if (s && t.timeScale > 0) s->pitch = t.timeScale;
  }
  if (!(t.timeScale > 0) || restarting) return;
  const float ease = 3 * t.deltaTime;
  if (bulletTimeActive) {
    if (!bullettimefxstate) {
      Play(enterBulletTimeFx);
      bullettimefxstate = true;
    }
    t.timeScale = t.timeScale > bulletTimeSpeed ? std::max(bulletTimeSpeed, t.timeScale - ease)
                                                : std::min(bulletTimeSpeed, t.timeScale + ease);
  } else {
    if (bullettimefxstate) {
      Play(exitBulletTimeFx);
      bullettimefxstate = false;
      if (FPSWalkerComponent) FPSWalkerComponent->moveSpeedMult = 1;
    }
    if (t.timeScale < 1) {
      t.timeScale = std::min(1.0f, t.timeScale + ease);
      if (t.timeScale > 1 - 0.05f) t.timeScale = 1;
    }
  }
  // Physics keeps its steps per real second in slow motion. The step never reaches 0
  // because the time scale here is above 0.
  t.fixedDeltaTime = std::max(initialFixedTime * t.timeScale, 1e-4f);
}

void FPSPlayer::UpdateRegeneration() {
  if (!regenerateHealth) return;
  if (hitPoints < maxRegenHealth && Now() - timeLastDamaged > healthRegenDelay)
    HealPlayer(healthRegenRate * time().deltaTime, false);
  if (hitPoints > 75) lowlife = false;
}

void FPSPlayer::UpdateNeeds() {
  const float now = Now();
  if (hungerGuiObjInstance) hungerGuiObjInstance->SetActive(usePlayerHunger);
  if (usePlayerHunger) {
    if (now - lastHungerTime > hungerInterval) UpdateHunger(1);
    if (hungerPoints >= maxHungerPoints && now - lastStarveTime > starveInterval && hitPoints >= 1) {
      HealPlayer(starveDmgAmt, true);
      PainFlash(std::clamp(-starveDmgAmt / 5, 0.0f, 1.0f));
      if (hitPoints < 1) gameObject().SendMessage("Die");
      timeLastDamaged = now;
      lastStarveTime = now;
    }
  }
  if (thirstGuiObjInstance) thirstGuiObjInstance->SetActive(usePlayerThirst);
  if (usePlayerThirst) {
    if (now - lastThirstTime > thirstInterval) UpdateThirst(1);
    if (thirstPoints >= maxThirstPoints && now - lastThirstDmgTime > thirstDmgInterval && hitPoints >= 1) {
      HealPlayer(thirstDmgAmt, true);
      PainFlash(std::clamp(-thirstDmgAmt / 5, 0.0f, 1.0f));
      if (hitPoints < 1) Die();
      timeLastDamaged = now;
      lastThirstDmgTime = now;
    }
  }
}

void FPSPlayer::UpdateAiming() {
  if (!InputComponent) return;
  const float now = Now();
  const bool wasZoomed = zoomed;
  const bool proneMove = FPSWalkerComponent && FPSWalkerComponent->proneMove;
  const bool hidden = FPSWalkerComponent && FPSWalkerComponent->hideWeapon;
  const bool reloading = fields::GetBool(IronsightsComponent, "reloading");
  const bool canZoom = fields::GetBool(WeaponBehaviorComponent, "canZoom");
  if (InputComponent->zoomHold && canZoom && !blockState && !reloading && !proneMove && !hidden) {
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
      if (zoomEnd - zoomStart > zoomDelay * time().timeScale) zoomed = false;
    }
  }
  if (proneMove) zoomed = false;
  if (wasZoomed && !zoomed) {
    zoomBtnState = true;
    zoomStopTime = now;
  }
}

void FPSPlayer::UpdateHitTime() {
  hitTime = Now();
  hitMarkerState = false;
}

void FPSPlayer::UpdateHitmarker() {
  const bool show = Now() - hitTime < kHitMarkerTime && hitPoints >= 1;
  if (show && !hitMarkerState) {
    Play(hitMarker);
    hitMarkerState = true;
  }
  if (hitmarkerGuiObjInstance && hitmarkerGuiObjInstance->activeSelf() != show) hitmarkerGuiObjInstance->SetActive(show);
  if (CrosshairGuiObjInstance) {
    const bool visible = crosshairEnabled && hitPoints >= 1 && !zoomed;
    if (visible != crosshairVisibleState || CrosshairGuiObjInstance->activeSelf() != visible) {
      crosshairVisibleState = visible;
      CrosshairGuiObjInstance->SetActive(visible);
    }
  }
}

void FPSPlayer::UpdateReticle(bool pickup) {
  if (!useSwapReticle || crosshairTextureState == pickup) return;
  crosshairTextureState = pickup;
  SetPicture(CrosshairGuiObjInstance, pickup ? pickupReticle : aimingReticle);
  SetColor(CrosshairGuiObjInstance, pickup ? pickupReticleColor : reticleColor);
}

void FPSPlayer::UpdateUse() {
  if (CameraControlComponent && CameraControlComponent->thirdPersonActive) {
    canBackstab = false;
    return;
  }
  GameObject* cam = Camera();
  std::optional<UseRayHit> hit;
  if (cam && useRayCast) {
    Vec3 direction = cam->transform.forward();
    if (const FieldInfo* f = fields::Find(WeaponBehaviorComponent, "weaponLookDirection")) {
      // The value is kept alive while its vector is read.
      const Value value = f->get(*WeaponBehaviorComponent);
      if (const Vec3* d = value.get<Vec3>(); d && *d != Vec3(0)) direction = *d;
    }
    const float length = reachDistance + (FPSWalkerComponent ? FPSWalkerComponent->playerHeightMod : 0);
    hit = useRayCast(Ray(cam->transform.position(), direction), length, rayMask);
  }
  GameObject* faced = hit ? hit->object : nullptr;

  canBackstab = false;
  if (faced && faced->layer() == kCharacterLayer && fields::GetFloat(WeaponBehaviorComponent, "meleeSwingDelay") > 0) {
    Component* ai = nullptr;
    for (GameObject* o = faced; o && !ai; o = o->parent()) ai = o->GetComponent("AI");
    Component* damage = nullptr;
    for (GameObject* o = faced; o && !damage; o = o->parent()) damage = o->GetComponent("CharacterDamage");
    canBackstab = ai && fields::GetBool(ai, "playerIsBehind") && damage && fields::GetFloat(damage, "hitPoints") > 0;
  }

  const bool usable = faced && faced->CompareTag("Usable");
  UpdateReticle(usable);
  if (!InputComponent) return;
  const float now = Now();
  if (usable && InputComponent->useHold && pickUpBtnState) {
    usePressTime = now;
    objToPickup = faced;
    useState = true;
  }
  if (!InputComponent->useHold && useState) {
    useState = false;
    useReleaseTime = now;
    if (usable && faced == objToPickup && now - usePressTime <= kUseTapTime) {
      faced->SendMessage("PickUpItem", Value(&gameObject()));
      faced->SendMessage("ActivateObject");
      if (FPSWalkerComponent) FPSWalkerComponent->CancelSprint();
      pickUpBtnState = false;
      usePressTime = -8;
    }
  }
}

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
      .Op("UpdateHitTime", &FPSPlayer::UpdateHitTime)
      .Op("UpdateHitmarker", &FPSPlayer::UpdateHitmarker)
      .Op("UpdateReticle", &FPSPlayer::UpdateReticle)
      .Op("ToggleHelp", &FPSPlayer::ToggleHelp);
}

HW_REGISTER_COMPONENT(FPSPlayer);

}  // namespace hw
