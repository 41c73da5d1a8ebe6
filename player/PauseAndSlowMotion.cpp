#include "player/PauseAndSlowMotion.h"

#include "platform/Audio.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"

#include <algorithm>

namespace hw {

namespace {
// How fast the time scale eases in and out of slow motion. [Units: per real second]
constexpr float kEaseRate = 3;
// Leaving slow motion, the time scale snaps to 1 this close to it.
constexpr float kSnapToNormal = 0.05f;
// The shortest physics step slow motion makes. [Units: seconds]
constexpr float kShortestStep = 1e-4f;
// How often a timed slow motion checks its end. [Units: scaled seconds]
constexpr double kDurationCheck = 0.1;
}  // namespace

void PauseAndSlowMotion::Start() {
  Time& t = player_.world().time;
  t.timeScale = 1;
  player_.initialFixedTime = t.fixedDeltaTime;
  fixedTimeTaken_ = true;
  player_.pauseTime = 1;
}

void PauseAndSlowMotion::End() {
  // The clock outlives the level: a level left in slow motion (paused, restarted or won
  // with it on) must not hand its shortened physics step to the next one as the normal one.
  if (fixedTimeTaken_) player_.world().time.fixedDeltaTime = player_.initialFixedTime;
}

void PauseAndSlowMotion::Update() {
  if (player_.InputComponent) {
    TogglePause();
    ToggleMenu();
  }
  if (!player_.allowBulletTime) return;
  ToggleSlowMotion();
  FollowTimeScaleWithPitch();
  EaseTimeScale();
}

void PauseAndSlowMotion::StopClock(bool stop) {
  Time& t = player_.world().time;
  if (stop) {
    player_.pauseTime = t.timeScale;
    t.timeScale = 0;
  } else {
    t.timeScale = player_.pauseTime;
  }
}

void PauseAndSlowMotion::TogglePause() {
  if (!player_.InputComponent->pausePress) return;
  SetPaused(player_.world().time.timeScale != 0);
}

void PauseAndSlowMotion::SetPaused(bool paused) {
  FPSPlayer& p = player_;
  if (p.menuDisplayed || paused == (p.world().time.timeScale == 0)) return;
  p.paused = paused;
  StopClock(p.paused);
  if (p.pausemenu) p.pausemenu->SetActive(p.paused);
}

void PauseAndSlowMotion::ToggleMenu() {
  FPSPlayer& p = player_;
  if (!p.InputComponent->menuPress || p.paused) return;
  p.menuTime = p.Now();
  p.menuDisplayed = !p.menuDisplayed;
  StopClock(p.menuDisplayed);
  if (p.MainMenuComponent) p.MainMenuComponent->gameObject().SetActive(p.menuDisplayed);
}

void PauseAndSlowMotion::ToggleSlowMotion() {
  FPSPlayer& p = player_;
  if (!(p.InputComponent && p.InputComponent->bulletTimePress && p.hitPoints >= 1)) return;
  p.bulletTimeActive = !p.bulletTimeActive;
  if (p.FPSWalkerComponent) p.FPSWalkerComponent->moveSpeedMult = p.bulletTimeActive ? std::max(1.0f, p.sloMoMoveSpeed) : 1;
}

void PauseAndSlowMotion::FollowTimeScaleWithPitch() {
  const float scale = player_.world().time.timeScale;
  if (!(scale > 0)) return;
  for (AudioSource* s : {player_.otherfx_, player_.hitmarkfx_}) {
    if (s) s->pitch = scale;
  }
}

void PauseAndSlowMotion::EaseTimeScale() {
  FPSPlayer& p = player_;
  Time& t = p.world().time;
  if (!(t.timeScale > 0) || p.restarting) return;
  const float ease = kEaseRate * t.deltaTime;
  if (p.bulletTimeActive) {
    if (!p.bullettimefxstate) {
      p.Play(p.enterBulletTimeFx);
      p.bullettimefxstate = true;
    }
    t.timeScale = t.timeScale > p.bulletTimeSpeed ? std::max(p.bulletTimeSpeed, t.timeScale - ease)
                                                  : std::min(p.bulletTimeSpeed, t.timeScale + ease);
  } else {
    if (p.bullettimefxstate) {
      p.Play(p.exitBulletTimeFx);
      p.bullettimefxstate = false;
      if (p.FPSWalkerComponent) p.FPSWalkerComponent->moveSpeedMult = 1;
    }
    if (t.timeScale < 1) {
      t.timeScale = std::min(1.0f, t.timeScale + ease);
      if (t.timeScale > 1 - kSnapToNormal) t.timeScale = 1;
    }
  }
  // Physics keeps its steps per real second in slow motion. The step never reaches 0
  // because the time scale here is above 0.
  t.fixedDeltaTime = std::max(p.initialFixedTime * t.timeScale, kShortestStep);
}

void PauseAndSlowMotion::Activate(float duration) {
  if (player_.bulletTimeActive) return;
  player_.bulletTimeActive = true;
  player_.StartSequence("ActivateBulletTime", SlowMotionFor(duration));
}

Sequence PauseAndSlowMotion::SlowMotionFor(float duration) {
  const double start = player_.time().time;
  while (player_.bulletTimeActive) {
    co_await Wait{kDurationCheck};
    if (player_.time().time - start > duration) {
      player_.bulletTimeActive = false;
      break;
    }
  }
}

}  // namespace hw
