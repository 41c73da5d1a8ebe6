/*
 * Runs the weapon in hand around its firing and reloading: sets it up, draws it, raises or lowers
 * it, and drives its clips, sounds, muzzle flash and view kick. FirstActivation prepares the
 * starting values, and InitializeWeapon repeats what each draw needs. Update then fixes the order
 * of a frame: look direction and visibility, reload decisions, the raised or lowered state that
 * sets canShoot, the trigger steps, and last the presentation. Much of the state is shared through
 * other components: the reload flag on Ironsights, hideWeapon on the walker and the recoil angles
 * on the mouse look.
 */
#include "player/WeaponBehavior.h"

#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/AmmoText.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerRig.h"
#include "player/PlayerWeapons.h"
#include "player/ShotResolver.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponPivot.h"

#include <algorithm>

namespace hw {

namespace {
// Water: a shot's second cast below a surface ignores it.
constexpr int kWaterLayer = 18;
constexpr float kClipFade = 0.35f;
}  // namespace

float WeaponBehavior::Now() const { return static_cast<float>(time().time); }
float WeaponBehavior::SinceLevelLoad() const { return static_cast<float>(time().timeSinceLevelLoad); }
// The reload flag is kept on Ironsights, so without that component this is false and SetReloading
// has no effect.
bool WeaponBehavior::Reloading() const { return IronsightsComponent && IronsightsComponent->reloading; }
bool WeaponBehavior::Switching() const { return PlayerWeaponsComponent && PlayerWeaponsComponent->switching; }
bool WeaponBehavior::Ready() const { return Now() > startTime + readyTimeAmt; }
bool WeaponBehavior::Alive() const { return !FPSPlayerComponent || FPSPlayerComponent->hitPoints >= 1; }
bool WeaponBehavior::FireHeld() const { return InputComponent && InputComponent->fireHold; }

void WeaponBehavior::SetReloading(bool on) {
  if (IronsightsComponent) IronsightsComponent->reloading = on;
}

// ---- activation -------------------------------------------------------------------------

void WeaponBehavior::Awake() {
  // UpdatePresentation eases the model back to this position after LowerForDraw. Reading it while
  // the model is lowered would make the weapon settle too low.
  restLocalPosition_ = transform().localPosition();
  FirstActivation();
}

void WeaponBehavior::OnEnable() {
  // A weapon put away mid-draw starts its next draw clean.
  muzzleShown_ = false;
  // The flash timer runs in Update, so a weapon disabled during a flash would otherwise come back
  // with the flash still showing.
  if (muzzleFlash) muzzleFlash->SetActive(false);
}

// Awake runs this unconditionally; InitializeWeapon runs it just when the inventory gets there
// first. Empty hands stop after the component lookup and keep their other fields as they were set.
void WeaponBehavior::FirstActivation() {
  activated_ = true;
  CacheComponents();
  if (unarmed) return;
  if (FPSPlayerComponent && !FPSPlayerComponent->showAmmo) {
    for (AmmoText* text : {AmmoText1, AmmoText2}) {
      if (text) text->gameObject().SetActive(false);
    }
  }
  if (!IsMelee()) {
    if (muzzleFlash) muzzleFlash->SetActive(false);
    // The inner max keeps the clamp's bounds in order for a negative magazine size. A stored 40
    // rounds in a magazine of 30 becomes 30.
    bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
  } else {
    bulletsLeft = bulletsPerClip;
  }
  // Derived from bulletMask, so a value set on liquidMask beforehand is replaced.
  liquidMask = bulletMask.Without(kWaterLayer);
  shootStartTime = -1;
  shotSpreadAmt = shotSpread;
  initialSilentShots = silentShots;
  ammo = std::clamp(ammo, 0, std::max(maxAmmo, 0));
  bulletsToReload = std::clamp(bulletsToReload, 0, std::max(bulletsPerClip, 0));
  recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
  SetClipSpeeds();
}

// Fills what is still unset, so references assigned beforehand win and the method can be called
// again. A lookup that found nothing is tried again on the next call, which InitializeWeapon makes
// on each draw and MeshAnimation makes while it has no animation.
void WeaponBehavior::CacheComponents() {
  PlayerRig::Around(*this).FillUnset(PlayerWeaponsComponent, FPSPlayerComponent, InputComponent, FPSWalkerComponent,
                                     IronsightsComponent, CameraControlComponent, MouseLookComponent);
  PlayerWeapons* pw = PlayerWeaponsComponent;
  if (pw && pw->ammoGuiObjInstance && !AmmoText1) {
    // The text named "Ammo" is the text, another one its shadow.
    const auto texts = pw->ammoGuiObjInstance->GetComponentsInChildren<AmmoText>(true);
    for (AmmoText* text : texts) {
      if (!AmmoText1 && text->gameObject().name() == "Ammo") AmmoText1 = text;
    }
    // Without a text of that name the first one found stands in, and the loop below takes the next
    // different one as the shadow. A single text leaves AmmoText2 null.
    if (!AmmoText1 && !texts.empty()) AmmoText1 = texts.front();
    for (AmmoText* text : texts) {
      if (!AmmoText2 && text != AmmoText1) AmmoText2 = text;
    }
  }
  if (!shotResolver) shotResolver = gameObject().GetComponentInParent<ShotResolver>(true);
  // The player is asked last, so a resolver on the weapon or its parents takes precedence.
  if (!shotResolver && FPSPlayerComponent) shotResolver = FPSPlayerComponent->gameObject().GetComponent<ShotResolver>();
  if (!weaponMesh) weaponMesh = gameObject().FindChild("Model");
  if (!meshAnimation_) {
    meshAnimation_ = weaponMesh ? weaponMesh->GetComponentInChildren<Animation>(true) : nullptr;
    if (!meshAnimation_) meshAnimation_ = gameObject().GetComponent<Animation>();
  }
}

// The order of the audio sources on the object decides their roles, because WeaponAudio values are
// used as indices into this list. A spatial blend of 0 plays them without distance or direction.
void WeaponBehavior::AssignAudioSources() {
  sources_ = gameObject().GetComponents<AudioSource>();
  for (AudioSource* s : sources_) {
    s->spatialBlend = 0;
    s->playOnAwake = false;
  }
}

void WeaponBehavior::SetClipSpeeds() {
  if (AnimationState* s = MeshState("Fire")) s->speed = fireAnimSpeed;
  if (AnimationState* s = MeshState("Ready")) s->speed = readyAnimSpeed;
  if (AnimationState* s = MeshState("Reload")) s->speed = reloadAnimSpeed;
  if (ShellByShell()) {
    if (AnimationState* s = MeshState("Neutral")) s->speed = 1.5f;
  }
  if (Animation* sprint = SprintAnimation()) {
    for (const char* clip : {"RifleSprinting", "PistolSprinting"}) {
      // A negative speed runs the clip backward, toward its raised start. SetSprintLowered sets
      // the sign again at each change.
      if (AnimationState* s = sprint->GetState(clip)) s->speed = -1.5f;
    }
  }
}

// Leaves doReleaseFire, pullTimer and releaseTimer as they are.
void WeaponBehavior::ClearDrawState() {
  pullAnimState = releaseAnimState = fireOnReleaseState = false;
  fireHoldTimer = fireHoldMult = 0;
}

void WeaponBehavior::CancelWeaponPull() { ClearDrawState(); }

// ---- drawing ----------------------------------------------------------------------------

void WeaponBehavior::InitializeWeapon() {
  if (!activated_) FirstActivation();
  CacheComponents();
  AssignAudioSources();
  ClearDrawState();
  firingPauseMinimumTime = fireRate;
  HideWhenEmpty();
  if (weaponLightObj) weaponLightObj->SetActive(lightOnState);

  PlayerWeapons* pw = PlayerWeaponsComponent;
  const bool hasSomethingToDraw = ammo > 0 || doReload || IsMelee();
  // The setup above happens on every call, the draw below only during a switch and after the
  // level's first two seconds. A magazine weapon with no reserve still counts as drawable, since
  // doReload is enough. When the draw is skipped, startTime keeps its old value and Ready() goes
  // by that.
  if (unarmed || !hasSomethingToDraw || SinceLevelLoad() <= 2.0f || !pw || !pw->switching) return;
  StopSequence("Reload");
  SetReloading(false);
  startTime = Now();
  if (fireOnRelease || ShellByShell()) {
    SetClipToEnd(MeshAnimation(), "Ready");
    SetClipToEnd(MeshAnimation(), "Fire");
  }
  // An offhand throw uses up its flag here, so the next draw is an ordinary one. It skips the
  // ready sound and clip and shortens the wait: 0.6 s × 0.4 gives 0.24 s with the default values.
  if (!isOffhandThrow) {
    readyTimeAmt = readyTime;
    PlaySound(WeaponAudio::Effects, readySnd, 1);
    if (!pw->offhandThrowActive) PlayMeshClip("Ready", readyAnimSpeed, kClipFade);
  } else {
    isOffhandThrow = false;
    readyTimeAmt = readyTime * offhandThrowReadyMod;
  }
}

// ---- put away and drawn by the inventory ---------------------------------------------------

void WeaponBehavior::StopReloadForSwitch() {
  // Tests the reload flag but does not clear it; InitializeWeapon does that when it carries out a
  // draw.
  if (ShellByShell() && Reloading()) {
    PlayMeshClip("Neutral", 1.5f, 0.35f);
    bulletsReloaded = 0;
  }
  StopSequence("Reload");
}

void WeaponBehavior::SetSprintClipToEnd() {
  // The end of the way back: raised, held there, so the next weapon starts from rest.
  sprintAnimState = false;
  Animation* sprint = SprintAnimation();
  AnimationState* s = sprint ? sprint->GetState(SprintClip()) : nullptr;
  if (!s) return;
  s->speed = PistolSprintAnim ? -4.0f : -2.0f;
  // With a negative speed, time 0 is where the clip finishes, so the weapon is raised at once
  // instead of travelling there.
  s->time = 0;
  sprint->Play(SprintClip());
}

void WeaponBehavior::LowerForDraw() {
  // Starts from the rest position and not the current one, so repeated calls do not sink the model
  // further.
  Vec3 p = restLocalPosition_;
  p.y -= 0.3f;
  transform().SetLocalPosition(p);
}

// ---- every frame ------------------------------------------------------------------------

void WeaponBehavior::Update() {
  const Time& t = time();
  // While the clock stands still the whole frame is skipped, including the ammunition texts, the
  // light button and the flash timer.
  if (!(t.timeScale > 0) || !(t.deltaTime > 0)) return;
  UpdateLookDirection();
  HideWhenEmpty();
  UpdateAmmoHud();
  if (!unarmed) {
    if (Alive()) {
      // The order matters: the lowering test reads the reload flag, and the click and the mode
      // button read the canShoot that the raised or lowered state has just set.
      UpdateReloadDecisions();
      UpdateRaisedOrLowered();
      UpdateNoAmmoClick();
      UpdateFireModeButton();
      // Ends the volley that widens the spray once firing has paused. At a fireRate of 0.097 that
      // is about 0.3 s after shootStartTime.
      if (Now() - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
    }
    if (!FPSPlayerComponent || FPSPlayerComponent->hitPoints > 0) {
      UpdateManualReload();
      UpdateDrawAndRelease();
      UpdateQuickMelee();
      UpdateTrigger();
      UpdateBurst();
    } else {
      UpdateDeadWeapon();
    }
  }
  // Stands outside the tests above so that the kick wears off and the flash is hidden for a dead
  // player or empty hands too.
  UpdatePresentation();
}

// Uses the forward axis of the aiming pivot, else of the weapon's parent, else of the weapon
// itself. An axis of almost no length leaves the previous direction in place, which avoids a
// division by zero.
void WeaponBehavior::UpdateLookDirection() {
  const GameObject* pivot = IronsightsComponent && IronsightsComponent->WeaponPivotComponent
                                ? &IronsightsComponent->WeaponPivotComponent->gameObject()
                                : gameObject().parent();
  const Vec3 forward = pivot ? pivot->transform.forward() : transform().forward();
  const float length = glm::length(forward);
  if (length > 1e-6f) weaponLookDirection = forward / length;
}

// Sets the flag but does not clear it. Update calls this before UpdateRaisedOrLowered, so the
// hiding takes effect in the same frame.
void WeaponBehavior::HideWhenEmpty() {
  // A grenade without grenades stays lowered; a weapon with magazines never hides.
  if (HidesWhenEmpty() && FPSWalkerComponent) FPSWalkerComponent->hideWeapon = true;
}

void WeaponBehavior::UpdateAmmoHud() {
  for (AmmoText* text : {AmmoText1, AmmoText2}) {
    if (!text) continue;
    // Nothing to count in empty hands or for a blade: no numbers left from the last weapon.
    if (unarmed || IsMelee()) {
      text->Clear();
    } else {
      // A bow or a grenade counts only what is left: it has no magazine to show.
      text->Show(bulletsLeft, ammo, doReload);
    }
  }
}

void WeaponBehavior::Raise() {
  // The recovery time is stamped just on the change from lowered to raised. Stamping it on each
  // call would restart the recovery every frame.
  if (!sprintState) {
    recoveryTime = Now();
    sprintState = true;
  }
  canShoot = true;
  // A reload started by the button keeps its mark until it ends (see CancelReload).
  if (!Reloading()) sprintReloadState = false;
}

void WeaponBehavior::UpdateRaisedOrLowered() {
  FPSRigidBodyWalker* walker = FPSWalkerComponent;
  if (walker && walker->hideWeapon) {
    ClearDrawState();
    hideAnimState = true;
    // A hidden weapon is barred from shooting here only during a climb that lowers it. Hidden for
    // another reason, it goes through Raise and canShoot becomes true.
    if (walker->climbing && walker->lowerGunForClimb) {
      if (IronsightsComponent) IronsightsComponent->climbMove = IsMelee() ? -1.4f : -0.4f;
      canShoot = false;
      sprintState = false;
    } else {
      Raise();
    }
    return;
  }
  // hideAnimState remembers that the weapon was hidden, so the "Ready" clip plays once when it
  // comes back.
  if (hideAnimState) {
    PlayMeshClip("Ready", readyAnimSpeed, kClipFade);
    hideAnimState = false;
  }
  if (IronsightsComponent) IronsightsComponent->climbMove = 0;
  const bool lower = WantsSprintLowering();
  // Acts on a change only; otherwise the cross-fade and sprintSwitchTime would start over every
  // frame.
  if (lower != sprintAnimState) SetSprintLowered(lower);
  if (lower) {
    sprintState = false;
    canShoot = false;
  } else {
    Raise();
  }
}

// Sprinting or lying prone is the precondition, and any one of the tests after it keeps the weapon
// raised. Prone is a special case: held fire does not raise the weapon, and inputX alone decides,
// so moving with inputY only leaves it up.
bool WeaponBehavior::WantsSprintLowering() const {
  const FPSRigidBodyWalker* w = FPSWalkerComponent;
  if (!w || !(w->sprintActive || w->prone)) return false;
  if (Reloading() && !w->sprintReload) return false;
  if (w->crouched || w->cancelSprint) return false;
  if (FPSPlayerComponent && FPSPlayerComponent->zoomed && IsGun()) return false;
  if (w->jumping && !w->grounded) return false;
  if (w->fallingDistance > 0.75f) return false;
  if (FireHeld() && !w->prone) return false;
  if (w->prone) return w->inputX != 0;
  return w->forwardSprintOnly ? w->inputY > 0 : w->moving;
}

const char* WeaponBehavior::SprintClip() const { return PistolSprintAnim ? "PistolSprinting" : "RifleSprinting"; }

// One clip serves both ways: forward lowers, backward raises. It is not rewound, so a change of
// mind partway turns back from the current pose.
void WeaponBehavior::SetSprintLowered(bool lowered) {
  sprintAnimState = lowered;
  if (Animation* sprint = SprintAnimation()) {
    if (AnimationState* s = sprint->GetState(SprintClip())) {
      const float speed = PistolSprintAnim ? 4.0f : 2.0f;
      s->speed = lowered ? speed : -speed;
      sprint->CrossFade(SprintClip(), kClipFade);
    }
  }
  if (PlayerWeaponsComponent) PlayerWeaponsComponent->sprintSwitchTime = Now();
}

// 0 is fully raised and 1 fully lowered. A missing clip gives 0, so weapons without sprint
// animation pass the 0.35 tests in the click and the fire mode button.
float WeaponBehavior::SprintClipFraction() const {
  Animation* sprint = SprintAnimation();
  const AnimationState* s = sprint ? sprint->GetState(SprintClip()) : nullptr;
  return s ? std::clamp(s->normalizedTime(), 0.0f, 1.0f) : 0.0f;
}

// Clicks once per press, because cantFireState is set again only when fire is released. Magazine
// and reserve must both be empty, and a weapon that turns to melee without ammunition stays
// silent.
void WeaponBehavior::UpdateNoAmmoClick() {
  if (!FireHeld()) {
    cantFireState = true;
    waterFireState = false;
    return;
  }
  if (cantFireState && canShoot && bulletsLeft < 1 && doReload && ammo < 1 && !meleeIfNoAmmo &&
      SprintClipFraction() < 0.35f) {
    PlaySound(WeaponAudio::Effects, noammoSnd, 1);
    shooting = false;
    cantFireState = false;
  }
}

void WeaponBehavior::UpdateFireModeButton() {
  if (!InputComponent || !InputComponent->fireModePress) {
    fireModeState = true;
    return;
  }
  if (!fireModeState || !canShoot || Reloading() || SprintClipFraction() >= 0.35f) return;
  // A burst in progress is dropped before the selectable test, so this happens even on a weapon
  // whose mode cannot be changed.
  burstState = false;
  burstShotsFired = 0;
  doReleaseFire = false;
  if (!fireModeSelectable) return;
  // With burstAndAuto, presses go from semi-automatic to burst, to automatic and back to
  // semi-automatic. Without it burstFire is left alone, so semiAuto simply flips and a burst
  // weapon alternates between semi-automatic and burst.
  if (!semiAuto) {
    // Burst → automatic, or the other mode → semi-automatic.
    if (burstAndAuto && burstFire) {
      burstFire = false;
    } else {
      semiAuto = true;
    }
  } else {
    semiAuto = false;
    if (burstAndAuto) burstFire = true;
  }
  // Blocks further changes until a frame without the button sets it again.
  fireModeState = false;
  PlaySound(WeaponAudio::Effects, noammoSnd, 1);
}

void WeaponBehavior::UpdateDeadWeapon() {
  Animation* mesh = MeshAnimation();
  if (mesh) {
    mesh->Stop("Fire");
    if (doReleaseFire || pullAnimState) mesh->Stop("Pull");
  }
  // InitializeWeapon holds back the "Ready" clip while this flag is set, so a throw cut short by
  // death must not leave it on.
  if (PlayerWeaponsComponent) PlayerWeaponsComponent->offhandThrowActive = false;
}

void WeaponBehavior::UpdatePresentation() {
  const float dt = time().deltaTime;
  const Vec3 now = transform().localPosition();
  // Covers a share of the remaining distance each frame, so the weapon slows as it nears rest.
  // From 0.3 below, a share of 0.25 leaves 0.225.
  transform().SetLocalPosition(now + (restLocalPosition_ - now) * EaseFraction(dt, gunSmoothTime * 2));
  // The view kick of the shots wears off, so held fire does not climb without end.
  if (MouseLookComponent) {
    // Both angles shrink by the same factor, so the kick fades straight back toward zero. With a
    // share of 0.25, a kick of 0.6 degrees becomes 0.45 and then 0.3375.
    const float keep = 1 - EaseFraction(dt, recoilRecoveryTime);
    MouseLookComponent->recoilX *= keep;
    MouseLookComponent->recoilY *= keep;
  }
  if (muzzleShown_ && Now() - muzzleShownAt_ > muzzleFlashTime) {
    muzzleShown_ = false;
    if (muzzleFlash) muzzleFlash->SetActive(false);
  }
  if (weaponLightObj && InputComponent && InputComponent->flashlightPress) {
    lightOnState = !lightOnState;
    weaponLightObj->SetActive(lightOnState);
    PlaySound(WeaponAudio::Effects, noammoSnd, 1);
  }
  const float scale = time().timeScale;
  if (AudioSource* fx = Source(WeaponAudio::Effects)) fx->pitch = scale;
  for (WeaponAudio which : {WeaponAudio::Firing, WeaponAudio::AltFiring}) {
    AudioSource* s = Source(which);
    // Pitch follows the time scale, so slow motion deepens the sounds. On a weapon with one or two
    // sources a firing slot can be the effects source itself, and the test above keeps firePitch
    // off it.
    if (s && s != Source(WeaponAudio::Effects)) s->pitch = firePitch * scale;
  }
}

void WeaponBehavior::MuzzFlash() {
  if (!muzzleFlash) return;
  // The light reaches the scene in either view; a silent shot gives none away.
  if (!silentShots && muzzleLightIntensity > 0) {
    FlashLight(world(), LightFlash{muzzleFlash->transform.position(), muzzleLightColor, muzzleLightIntensity,
                                   muzzleLightRange, muzzleLightTime});
  }
  if (CameraControlComponent && CameraControlComponent->thirdPersonActive) return;
  // A new roll each shot keeps the flash from looking stamped on.
  Vec3 angles = muzzleFlash->transform.localEulerAngles();
  angles.z = random().Range(0.0f, 90.0f);
  muzzleFlash->transform.SetLocalEulerAngles(angles);
  muzzleFlash->SetActive(true);
  muzzleShown_ = true;
  muzzleShownAt_ = Now();
}

void WeaponBehavior::WeaponKick() {
  if (!MouseLookComponent) return;
  // Adds to the kick still pending, so quick shots pile up until UpdatePresentation wears them
  // off. The upward part is fixed, the sideways part random to either side.
  MouseLookComponent->recoilY += kickUp;
  MouseLookComponent->recoilX += random().Range(-kickSide, kickSide);
}

// ---- sounds and clips -------------------------------------------------------------------

AudioSource* WeaponBehavior::Source(WeaponAudio which) const {
  if (sources_.empty()) return nullptr;
  // A weapon with fewer than three sources shares its last one: with two, AltFiring (2) becomes
  // index 1, the effects source.
  const size_t index = std::min(static_cast<size_t>(which), sources_.size() - 1);
  return sources_[index];
}

void WeaponBehavior::PlaySound(WeaponAudio source, const AssetRef& clip, float volume, float pitch) {
  if (clip.empty()) return;
  // The hook replaces the audio sources entirely and is not given the pitch.
  if (playSound) {
    playSound(WeaponSound{clip, source, volume, -1});
    return;
  }
  AudioSource* s = Source(source);
  if (!s) return;
  // A pitch of 0 or below, the default, leaves the one set by UpdatePresentation. Another value
  // affects the whole source and lasts until that method next sets it.
  if (pitch > 0) s->pitch = pitch;
  s->PlayOneShot(AudioClip::Load(world().contentRoot(), clip), volume);
}

void WeaponBehavior::StopEffectsSound() {
  if (playSound) return;
  if (AudioSource* fx = Source(WeaponAudio::Effects)) {
    fx->Stop();
    fx->clip = AudioClip();
  }
}

void WeaponBehavior::PlayerAltAutoFireSources(double playTime) {
  const WeaponAudio which = curAutofireAsource ? WeaponAudio::AltFiring : WeaponAudio::Firing;
  // The turn passes on with each call, even when there is no sound to play. Alternating lets the
  // next shot be scheduled on one source while the last still rings out on the other.
  curAutofireAsource = !curAutofireAsource;
  if (fireSnd.empty()) return;
  if (playSound) {
    playSound(WeaponSound{fireSnd, which, fireVol, playTime});
    return;
  }
  if (AudioSource* s = Source(which)) {
    s->clip = AudioClip::Load(world().contentRoot(), fireSnd);
    s->volume = fireVol;
    s->PlayScheduled(playTime);
  }
}

Animation* WeaponBehavior::MeshAnimation() {
  if (!meshAnimation_) CacheComponents();
  return meshAnimation_;
}

// The sprint clips are looked up on the weapon's parent, apart from the model's own, so lowering
// the weapon does not displace a reload or fire clip.
Animation* WeaponBehavior::SprintAnimation() const {
  GameObject* parent = gameObject().parent();
  return parent ? parent->GetComponent<Animation>() : nullptr;
}

Animation* WeaponBehavior::CameraAnimation() const {
  if (PlayerWeaponsComponent && PlayerWeaponsComponent->CameraAnimationComponent)
    return PlayerWeaponsComponent->CameraAnimationComponent;
  GameObject* animated = CameraControlComponent ? CameraControlComponent->AnimationObject() : nullptr;
  return animated ? animated->GetComponent<Animation>() : nullptr;
}

AnimationState* WeaponBehavior::MeshState(const char* clip) {
  Animation* mesh = MeshAnimation();
  return mesh ? mesh->GetState(clip) : nullptr;
}

namespace {
// The rewind makes a clip that is already running start over; a cross-fade alone would carry on
// from its current time, and a quick second shot would not show. Speed and layer stay on the state
// after the clip ends.
void PlayFromStart(Animation* animation, const char* clip, float speed, float fade, int layer) {
  AnimationState* s = animation ? animation->GetState(clip) : nullptr;
  if (!s) return;
  s->speed = speed;
  s->layer = layer;
  animation->Rewind(clip);
  animation->CrossFade(clip, fade);
}
}  // namespace

void WeaponBehavior::PlayMeshClip(const char* clip, float speed, float fade, int layer) {
  PlayFromStart(MeshAnimation(), clip, speed, fade, layer);
}

void WeaponBehavior::PlayCameraClip(const char* clip, float speed, float fade) {
  PlayFromStart(CameraAnimation(), clip, speed, fade, 0);
}

void WeaponBehavior::SetClipToEnd(Animation* animation, const char* clip) {
  // Moves the clip's time only; this neither starts nor stops it, and a missing clip is skipped.
  if (AnimationState* s = animation ? animation->GetState(clip) : nullptr) s->time = s->length();
}

}  // namespace hw
