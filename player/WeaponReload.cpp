// WeaponBehavior: reloading. A magazine weapon refills a whole magazine after
// `reloadTime`; a shell-by-shell weapon puts `bulletsToReload` shells in at once and
// then one step every `reloadTime`. The frame's decisions (cancel, automatic reload)
// come first, then the reload button; `Reload` is one step.
#include "platform/Animation.h"
#include "platform/Time.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/Ironsights.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
constexpr float kClipFade = 0.35f;
// Nothing reloads this soon after the level loaded. [Units: scaled seconds]
constexpr float kNoReloadAfterLoad = 2.0f;
// A sprint with more stick than this stops a reload from starting.
constexpr float kSprintAxis = 0.75f;
constexpr const char* kCameraReloadClips[] = {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol",
                                              "CameraReloadSingle", "CameraSwitch"};
}  // namespace

// ---- decisions of the frame ----------------------------------------------------------------

void WeaponBehavior::UpdateReloadDecisions() {
  const float now = Now();
  lastReload = now < reloadLastStartTime + reloadLastTime;
  if (!doReload || meleeActive) return;
  const FPSRigidBodyWalker* w = FPSWalkerComponent;
  if (Reloading()) {
    const bool sprintedAway = w && w->sprintActive && !w->sprintReload && !FireHeld() && !w->cancelSprint && w->moving;
    // Fire held during a shell reload wins once two shells of it are in: the reload ends
    // just before the next shell would go in.
    const bool fireWins = FireHeld() && ShellByShell() && ShellReloadGivesWay();
    if (sprintedAway || fireWins || (w && w->hideWeapon)) CancelReload();
    return;
  }
  if (bulletsLeft < 1 && now - shootStartTime > fireRate && (canShoot || (w && w->sprintReload)) && ammo > 0 &&
      !Switching() && Ready()) {
    if (!ShellByShell()) {
      if (AnimationState* s = MeshState("Reload")) s->speed = reloadAnimSpeed;
    }
    if (AnimationState* s = MeshState("Ready")) s->speed = readyAnimSpeed;
    StartReload();
  }
}

bool WeaponBehavior::ShellReloadGivesWay() const {
  // Compared as the next step's own wait will be (to a fraction of a frame), so that the
  // reload ends in the frame that shell would have gone in, before it does.
  constexpr float kSameFrame = 1e-4f;
  return bulletsReloaded >= 2 * std::max(bulletsToReload, 1) && Now() + kSameFrame >= reloadEndTime + reloadTime;
}

bool WeaponBehavior::ManualReloadAllowed() const {
  return !Reloading() && ammo > 0 && doReload && bulletsLeft < bulletsPerClip && Now() - shootStartTime > fireRate &&
         !FireHeld();
}

void WeaponBehavior::UpdateManualReload() {
  if (InputComponent && InputComponent->reloadPress && ManualReloadAllowed()) {
    sprintReloadState = true;
    StartReload();
  }
}

bool WeaponBehavior::CheckForReload() {
  if (!ManualReloadAllowed()) return false;
  sprintReloadState = true;
  StartReload();
  return Reloading();
}

void WeaponBehavior::StartReload() { StartSequence("Reload", Reload()); }

// ---- one reload step --------------------------------------------------------------------------

bool WeaponBehavior::ReloadRefused() const {
  if (meleeActive || SinceLevelLoad() <= kNoReloadAfterLoad || ammo < 1) return true;
  const FPSRigidBodyWalker* w = FPSWalkerComponent;
  if (!w) return false;
  if (w->hideWeapon) return true;
  const bool pushing = std::abs(w->inputX) > kSprintAxis || std::abs(w->inputY) > kSprintAxis;
  return w->sprintActive && pushing && !w->cancelSprint && !w->sprintReload;
}

Sequence WeaponBehavior::Reload() {
  if (ReloadRefused()) co_return;
  reloadStepAccepted_ = true;
  if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
  const bool magazine = !ShellByShell();
  if (magazine) {
    PlaySound(WeaponAudio::Effects, reloadSnd, 1);
    const char* camera = PistolSprintAnim                                         ? "CameraReloadPistol"
                         : (weaponNumber >= 5 && weaponNumber <= 7) ? "CameraReloadAK47"
                                                                                  : "CameraReloadMP5";
    PlayCameraClip(camera, 1, kClipFade);
    PlayMeshClip("Reload", reloadAnimSpeed, kClipFade);
  }
  SetReloading(true);
  reloadStartTime = Now();
  burstState = false;
  burstShotsFired = 0;
  // The first shell of a shell reload goes in at once.
  if (magazine || bulletsReloaded > 0) co_await Wait{reloadTime};

  bulletsNeeded = bulletsPerClip - bulletsLeft;
  if (magazine) {
    SetReloading(false);
    ReloadMagazineNow();
    co_return;
  }
  InsertShells();
  FinishShellStep();
}

void WeaponBehavior::ReloadMagazineNow() {
  bulletsNeeded = std::max(bulletsPerClip - bulletsLeft, 0);
  if (ammo >= bulletsNeeded) {
    ammo -= bulletsNeeded;
    bulletsLeft = bulletsPerClip;
  } else {
    bulletsLeft += ammo;
    ammo = 0;
  }
}

void WeaponBehavior::InsertShells() {
  const int n = std::max(bulletsToReload, 1);
  const int needed = std::max(bulletsNeeded, 0);
  const int moved = std::min(needed < n ? needed : n, ammo);
  const bool wholeStep = ammo >= (needed < n ? needed : n);
  ammo -= moved;
  bulletsLeft += moved;
  if (wholeStep) bulletsReloaded += n;
}

void WeaponBehavior::FinishShellStep() {
  if (bulletsNeeded < 1) {
    SetReloading(false);
    bulletsReloaded = 0;
    return;
  }
  // The next step waits `reloadTime` in its own start; a refused one (out of ammunition,
  // lowered) ends the reload here.
  reloadStepAccepted_ = false;
  StartSequence("Reload", Reload());
  const bool more = reloadStepAccepted_ && std::max(bulletsToReload, 1) < bulletsNeeded && ammo > 0;
  const float now = Now();
  if (!more) {
    reloadLastStartTime = now;
    SetReloading(false);
  }
  const float scale = time().timeScale;
  PlaySound(WeaponAudio::Effects, more ? reloadSnd : reloadLastSnd, 1, random().Range(0.95f * scale, scale));
  PlayMeshClip("Reload", more ? shellRldAnimSpeed : 1.0f, kClipFade);
  PlayCameraClip("CameraReloadSingle", 1, kClipFade);
  reloadEndTime = now;
}

// ---- cancelling -------------------------------------------------------------------------------

void WeaponBehavior::ResetShellReload() {
  bulletsReloaded = 0;
  reloadStartTime = reloadEndTime = reloadLastStartTime = -16;
  PlayMeshClip("Neutral", 1.5f, kClipFade);
}

void WeaponBehavior::CancelReload() {
  const float startedAt = reloadStartTime;
  SetReloading(false);
  StopSequence("Reload");
  if (ShellByShell()) ResetShellReload();
  if (Animation* camera = CameraAnimation()) {
    for (const char* clip : kCameraReloadClips) SetClipToEnd(camera, clip);
  }
  const bool early = Now() - startedAt <= reloadTime / 2;
  if (ShellByShell() || early || sprintReloadState) {
    // Abandoned: the bullets stay as they were.
    StopEffectsSound();
    if (!ShellByShell()) {
      if (AnimationState* s = MeshState("Reload")) {
        s->speed = -1.5f * reloadAnimSpeed;
        MeshAnimation()->CrossFade("Reload", kClipFade);
      }
    }
    return;
  }
  // An automatic reload past its half counts as done.
  ReloadMagazineNow();
  sprintReloadState = true;
}

}  // namespace hw
