// WeaponBehavior: the trigger (firing modes, bursts, draw and release, the quick melee
// attack), the decision to fire (Fire), its timing on the audio clock, and the attack
// of one shot (FireOneShot).
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/ShotResolver.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "zombies/KeloObjectPool.h"

#include <algorithm>

namespace hw {

namespace {
constexpr float kClipFade = 0.35f;
// The view may not look further down than this for a quick attack without
// `allowDownwardMelee`. [Units: degrees]
constexpr float kLowestMeleePitch = -70;
// A shot keeps `shooting` set this long. [Units: scaled seconds]
constexpr float kShootingTime = 0.2f;
}  // namespace

// ---- draw and release (bow, grenade) -------------------------------------------------------

void WeaponBehavior::UpdateDrawAndRelease() {
  PlayerWeapons* pw = PlayerWeaponsComponent;
  if (!fireOnRelease || ammo <= 0 || meleeActive) return;
  if ((pw && pw->displayingGrenade) || (FPSWalkerComponent && FPSWalkerComponent->holdingObject)) return;
  const float now = Now();
  const bool offhand = pw && pw->offhandThrowActive;
  const bool quickThrowGrenade = pw && pw->grenadeWeapon == weaponNumber && offhand;
  const bool held = (FireHeld() && !offhand) || (pw && pw->grenadeWeapon == weaponNumber && pw->pullGrenadeState);

  if (held && now - shootStartTime > fireRate && now - releaseTimer > releaseTime) {
    if (fireHoldTimer < maxHoldTime) fireHoldTimer = std::min(fireHoldTimer + time().deltaTime, maxHoldTime);
    fireHoldMult = maxHoldTime > 0 ? fireHoldTimer / maxHoldTime : 1.0f;
    if (!pullAnimState && !releaseAnimState) {
      PlayMeshClip("Pull", PullAnimSpeed * (offhand ? 1.25f : 1.0f), kClipFade, 1);
      PlaySound(WeaponAudio::Effects, pullSnd, 1);
      pullTimer = now;
      pullAnimState = releaseAnimState = fireOnReleaseState = true;
      doReleaseFire = false;
    }
    if (quickThrowGrenade && InputComponent && !InputComponent->grenadeHold) pw->pullGrenadeState = false;
  } else if (fireOnReleaseState && now - pullTimer > pullTime && Ready()) {
    pullAnimState = false;
    releaseTimer = now;
    if (!(Reloading() && !ShellByShell())) PlayMeshClip("Fire", fireAnimSpeed, 0.15f, 1);
    fireOnReleaseState = false;
  }

  if (!fireOnReleaseState && now - releaseTimer > releaseTime && releaseAnimState) {
    doReleaseFire = true;
    if (!(Reloading() && !ShellByShell())) StopEffectsSound();
    releaseAnimState = false;
    if (quickThrowGrenade) pw->grenadeThrownState = true;
  }
}

// ---- the quick melee attack ------------------------------------------------------------------

void WeaponBehavior::UpdateQuickMelee() {
  const float now = Now();
  if (meleeActive && now - lastMeleeTime > meleeAttackTime) {
    meleeActive = false;
    if (ShellByShell() && meleeBlendState) {
      SetClipToEnd(MeshAnimation(), "Ready");
      if (Animation* mesh = MeshAnimation(); mesh && mesh->GetState("Ready")) mesh->CrossFade("Ready", kClipFade);
      meleeBlendState = false;
    }
  }
  if (!offhandMeleeAttack || !InputComponent) return;
  if (FPSWalkerComponent && FPSWalkerComponent->holdingObject) return;
  const float pitch = MouseLookComponent ? MouseLookComponent->inputY : 0;
  if (!(pitch > kLowestMeleePitch || allowDownwardMelee)) return;
  const bool emptyGun = meleeIfNoAmmo && IsGun() && ammo == 0 && bulletsLeft == 0;
  if (!(InputComponent->meleePress || (InputComponent->firePress && emptyGun))) return;

  PlayerWeapons* pw = PlayerWeaponsComponent;
  if (meleeActive || now - shootStartTime <= fireRate || now - lastMeleeTime <= meleeAttackTime) return;
  if ((pw && pw->offhandThrowActive) || fireHoldMult != 0 || !Ready() || burstState) return;
  if (FPSWalkerComponent && FPSWalkerComponent->proneMove) return;

  meleeActive = true;
  lastMeleeTime = now;
  meleeBlendState = true;
  lastFireTime = nextFireTime = 0;
  StopSequence("Reload");
  SetReloading(false);
  StopEffectsSound();
  SetClipToEnd(MeshAnimation(), "Reload");
  SetClipToEnd(MeshAnimation(), "Fire");
  if (Animation* camera = CameraAnimation()) {
    for (const char* clip : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle"}) {
      if (camera->GetState(clip)) camera->Rewind(clip);
    }
  }
  Fire();
}

// ---- the trigger and bursts ------------------------------------------------------------------

void WeaponBehavior::UpdateTrigger() {
  const bool pendingRelease = fireOnRelease && doReleaseFire;
  const bool suspended = fireOnRelease ? waterFireState : meleeActive;
  if ((!FireHeld() && !pendingRelease) || suspended) {
    semiState = false;
    burstHold = false;
    return;
  }
  // A bow or a grenade is let go, not pulled: only its pending release is a shot.
  if (fireOnRelease && !pendingRelease) return;
  if (semiAuto) {
    Fire();
    semiState = true;
  } else if (burstFire) {
    if (!burstState && !burstHold) burstState = true;
    if (burstShotsFired < burstShots) burstHold = true;
  } else {
    Fire();
  }
}

void WeaponBehavior::UpdateBurst() {
  if (burstState && burstFire) {
    if (!canShoot || Reloading() || Switching() || SprintClipFraction() > 0.35f || !Ready()) {
      burstState = false;
      burstShotsFired = 0;
    } else if (burstShotsFired < burstShots) {
      Fire();
    } else {
      burstState = false;
      burstShotsFired = 0;
    }
  }
  if (Now() - shootStartTime > kShootingTime) shooting = false;
}

// ---- Fire: one trigger decision --------------------------------------------------------------

void WeaponBehavior::Fire() {
  if (FireAllowed() && ShotScheduled()) TakeShot();
}

bool WeaponBehavior::FireAllowed() {
  const bool quick = meleeActive;
  if (!quick) {
    if (doReload ? bulletsLeft < 1 : ammo < 1) return false;
    if (semiAuto && semiState) return false;
  }
  if (CameraControlComponent && CameraControlComponent->rotating) return false;
  const FPSRigidBodyWalker* walker = FPSWalkerComponent;
  if (walker && walker->holdingBreath && !quick && (!fireableUnderwater || walker->lowerGunForSwim)) {
    if (cantFireState) {
      PlaySound(WeaponAudio::Effects, noammoSnd, 1);
      cantFireState = false;
      waterFireState = true;
    }
    return false;
  }
  if (!quick && !(!doReload && ammo > 0) && Reloading()) {
    // A magazine reload runs to its end. A shell reload gives way once two shells of it
    // are in and the next one is due (counting the shells put in during this reload, as
    // the reload's own cancel rule does).
    if (!ShellByShell()) return false;
    if (!ShellReloadGivesWay()) return false;
  }
  if (!canShoot || Switching()) {
    if (!(doReleaseFire || quick)) return false;
  }
  const float now = Now();
  return (now > recoveryTime + recoveryTimeAmt || doReleaseFire || quick) && now > startTime + readyTimeAmt;
}

bool WeaponBehavior::ShotScheduled() {
  const double t = time().audioTime;
  if (!(lastFireTime + 0.8 * fireRate <= t)) return false;
  // The trigger was let go long enough: the schedule starts again from now.
  if (lastFireTime + firingPauseMinimumTime < t) nextFireTime = t;
  if (!(nextFireTime - schedulingTime < t)) return false;
  // In slow motion the game clock paces the shots too, so they slow down with it.
  if (time().timeScale < 1 && Now() < shootStartTime + fireRate) return false;
  return true;
}

void WeaponBehavior::TakeShot() {
  const bool quick = meleeActive;
  firePitch = random().Range(0.96f, 1.0f);
  if (!quick) {
    PlayShotSound();
    silentShots = initialSilentShots;
  } else {
    PlaySound(WeaponAudio::Firing, meleeSnd, fireVol);
    silentShots = true;
  }
  lastFireTime = nextFireTime;
  nextFireTime += fireRate;
  if (ShellByShell()) {
    bulletsReloaded = 0;
    reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
  }
  StopSequence("FireOneShot");
  StartSequence("FireOneShot", FireOneShot());
  StopSequence("Reload");
  SetReloading(false);
  StopEffectsSound();
  if (!IsMelee() && !quick) {
    MuzzFlash();
    if (spawnShell) StartSequence("SpawnShell", SpawnShell());
    ++bulletsJustFired;
  }
  if (!(FPSWalkerComponent && FPSWalkerComponent->holdingObject)) {
    shootStartTime = Now();
    shooting = true;
    doReleaseFire = false;
  }
}

void WeaponBehavior::PlayShotSound() {
  // At normal speed the shot is put on the audio clock to the sample, alternating two
  // sources so one shot's tail is not cut by the next; slowed or sped up, it plays now.
  if (time().timeScale == 1) {
    PlayerAltAutoFireSources(nextFireTime);
  } else {
    PlaySound(WeaponAudio::Firing, fireSnd, fireVol);
  }
}

// ---- FireOneShot: the attack of one shot -----------------------------------------------------

Sequence WeaponBehavior::FireOneShot() {
  const bool quick = meleeActive;
  if (quick && FPSWalkerComponent && FPSWalkerComponent->sprintActive) co_await Wait{0.15};
  hitCount = 0;
  if (!IsMelee() && !quick) {
    if (useWeaponKick) {
      PlayMeshClip("Fire", fireAnimSpeed, fireAnimFadeSpeed);
      WeaponKick();
    }
    if (doReload) {
      bulletsLeft = std::max(bulletsLeft - 1, 0);
    } else {
      ammo = std::max(ammo - 1, 0);
    }
    if (burstFire) ++burstShotsFired;
  } else {
    SwingAnimation();
    co_await Wait{quick ? offhandMeleeDelay : meleeSwingDelay};
  }
  const int pellets = quick ? 1 : std::max(projectileCount, 0);
  for (int i = 0; i < pellets; ++i) ResolveShot(i, pellets);
}

void WeaponBehavior::SwingAnimation() {
  const bool quick = meleeActive;
  const bool backstab = FPSPlayerComponent && FPSPlayerComponent->canBackstab;
  if ((swingSide || backstab) && !quick) {
    PlayCameraClip("CameraMeleeSwingRight", 1.7f, kClipFade);
    PlayMeshClip("MeleeSwingRight", fireAnimSpeed, 0.1f);
    swingSide = false;
    return;
  }
  PlayCameraClip("CameraMeleeSwingLeft", 1.6f, kClipFade);
  if (!quick) {
    PlayMeshClip("MeleeSwingLeft", fireAnimSpeed, 0.1f);
    swingSide = true;
  } else {
    PlayMeshClip("Melee", meleeAnimSpeed, 0.1f);
  }
}

void WeaponBehavior::ResolveShot(int pellet, int pellets) {
  const bool quick = meleeActive;
  ShotRequest shot;
  shot.weapon = this;
  shot.pellet = pellet;
  shot.pellets = pellets;
  shot.quickAttack = quick;
  shot.kind = quick || IsMelee() ? ShotKind::MeleeSweep
                                 : (projectilePoolIndex != 0 ? ShotKind::Launch : ShotKind::Pellet);
  if (shotResolver) shotResolver->ResolveShot(shot);
  // A launch uses the draw up; the next draw starts from nothing.
  if (shot.kind == ShotKind::Launch) fireHoldTimer = fireHoldMult = 0;
}

// ---- ejected shells ---------------------------------------------------------------------------

Sequence WeaponBehavior::SpawnShell() {
  KeloObjectPool* pool = KeloObjectPool::instance;
  if (!pool) co_return;
  const Vec3 at = shellEjectPoint ? shellEjectPoint->transform.position() : transform().TransformPoint(shellEjectPosition);
  GameObject* shell = pool->SpawnPooledObj(shellPoolIndex, at, transform().rotation());
  if (!shell) co_return;
  if (auto* body = shell->GetComponent<Rigidbody>()) {
    Vec3 carried(0);
    if (FPSWalkerComponent) {
      if (auto* playerBody = FPSWalkerComponent->gameObject().GetComponent<Rigidbody>()) carried = playerBody->velocity();
    }
    const Vec3 jitter(random().Range(-0.3f, 0.3f), random().Range(-0.3f, 0.3f), 0);
    body->SetVelocity(transform().TransformDirection(shellEjectVelocity + jitter) + carried);
    body->SetAngularVelocity(Vec3(random().Range(-20.0f, 20.0f), random().Range(-20.0f, 20.0f), 0));
  }
  co_await Wait{shellLifeTime};
  if (!shell->destroyed()) pool->RecyclePooledObj(shellPoolIndex, shell);
}

}  // namespace hw
