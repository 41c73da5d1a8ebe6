// The behaviour's attack: the loop that chases a seen or heard target and strikes it
// within range and the 3° cone, the strike itself, and the turn toward the target.
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Navigation.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "zombies/AI.h"
#include "zombies/NPCAttack.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
constexpr double kTick = 0.3;
// The time is renewed whenever the target is seen: last seen at 20 s, it is pursued until 26 s.
constexpr float kPursueSeconds = 6;
/// A strike counts as attacking for this long after it lands.
constexpr float kAttackingSeconds = 2;

/// The yaw of a horizontal direction. [Units: degrees]
float YawOf(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }
}  // namespace

// Compares headings and ignores height. The fold keeps the result between 0 and 180: headings of
// 170 and -170 differ by 340, which becomes 20.
float AI::HorizontalAngleTo(Vec3 point) const {
  const Vec3 to = point - EyePosition();
  const Vec3 facing = transform().forward();
  // A point straight above or below has no heading, so it counts as straight ahead.
  if (glm::length(Vec2(to.x, to.z)) < 1e-6f) return 0;
  float delta = std::fabs(YawOf(to) - YawOf(facing));
  if (delta > 180) delta = 360 - delta;
  return delta;
}

// The first call of a chase plays an alert when there are alert clips; later calls may taunt. The
// taunt is tested first, while alertTaunt is still false, so one call does not play both.
void AI::Taunt() {
  const float now = Now();
  if (lastTauntTime + tauntDelay < now && random().Value() < tauntChance && !tauntSnds.empty() &&
      (alertTaunt || alertSnds.empty())) {
    PlayVoice(tauntSnds[random().Range(0, static_cast<int>(tauntSnds.size()))], tauntVol);
  }
  if (!alertTaunt && !alertSnds.empty()) {
    PlayVoice(alertSnds[random().Range(0, static_cast<int>(alertSnds.size()))], alertVol);
    alertTaunt = true;
  }
}

// A target without an AI component, such as the player, counts as available. A character whose
// behaviour is disabled does not, except to a hunter.
bool AI::TargetAvailable() const {
  if (!target) return false;
  return !(TargetAIComponent && !TargetAIComponent->isActiveAndEnabled() && !huntPlayer);
}

// One round checks the target, moves, looks, and then turns, strikes or gives up. The loop ends
// when the target is unavailable, out of range or lost for too long; the last two do not apply to
// a hunter.
Sequence AI::AttackTarget() {
  for (;;) {
    if (time().timeSinceLevelLoad < 1) co_await Wait{1};
    if (!TargetAvailable()) {
      damaged = false;
      heardPlayer = heardTarget = false;
      timeout = 0;
      TargetAIComponent = nullptr;
      co_return;
    }
    Taunt();
    float d = glm::length(target->transform.position() - transform().position());
    if (huntPlayer) {
      if (playerObj) target = playerObj;
      d = glm::length(target->transform.position() - transform().position());
      speedAmt = walkSpeed;
      TravelToPoint(target->transform.position());
    } else {
      // A heard target is approached even before it is seen.
      if ((heardPlayer && TargetIsPlayer()) || heardTarget) {
        speedAmt = walkSpeed;
        SearchTarget(target->transform.position());
      }
      if (d > attackRangeAmt) {
        target = nullptr;
        speedAmt = walkSpeed;
        co_return;
      }
    }

    lastVisibleTargetPosition = target->transform.position() + target->transform.up() * targetEyeHeight;
    CanSeeTarget();
    const float now = Now();
    // The target is tested again because it may no longer be set after the look. A hunter that
    // sees nothing skips both branches and simply keeps travelling.
    if (target && targetVisible) {
      timeout = now + kPursueSeconds;
      if (d > shootRange) {
        if (!huntPlayer) SearchTarget(target->transform.position());
      } else {
        // One turn at a time: while turning is set, the running one follows the target by itself.
        if (!turning && !IsDown()) {
          StopSequence("RotateTowards");
          StartSequence("RotateTowards", RotateTowards(lastVisibleTargetPosition, 20, 2, true));
        }
        speedAmt = 0;
        SetSpeed(0);
        SetAgentSpeed(0);
      }
      // Restores the pace after the stop above, so the next journey does not start with speed 0.
      speedAmt = walkSpeed;
      // At 2 degrees off the strike starts; at 5 it waits for a later round, when the turn has
      // come closer.
      if (d < shootRange && HorizontalAngleTo(lastVisibleTargetPosition) < shootAngle) {
        if (attackFinished) {
          // Waiting for the whole strike holds back the next round until attackFinished is true
          // again.
          co_await Shoot();
        } else {
          speedAmt = 0;
          SetSpeed(0);
          StopAgent();
        }
      }
    } else if (!huntPlayer && attackFinished) {
      if (timeout > now) {
        speedAmt = walkSpeed;
        SetSpeed(speedAmt);
        SearchTarget(target ? target->transform.position() : Vec3(0));
      } else {
        heardPlayer = heardTarget = false;
        // Lets the next chase open with an alert sound again.
        alertTaunt = false;
        speedAmt = 0;
        SetSpeed(0);
        StopAgent();
        target = nullptr;
        co_return;
      }
    }
    co_await Wait{kTick};
  }
}

// Plays the wind-up, lands the hit after delayShootTime, then waits out the recovery.
// attackFinished is cleared first so that TravelToPoint refuses to move the character, and so that
// SetSpeed(0) leaves the Attacking flag on.
Sequence AI::Shoot() {
  attackFinished = false;
  if (useMecanim) {
    if (AnimatorComponent) {
      SetAnimatorBools(false, false, false);
      AnimatorComponent->SetBool("Attacking", true);
    }
  } else {
    if (!IsDown() && AnimationComponent) {
      if (IsCrawling()) {
        if (AnimationComponent->GetState("crawlingattack")) AnimationComponent->Play("crawlingattack");
      } else {
        CrossFadeClip("shoot");
      }
    }
    if (auto* own = gameObject().GetComponent<Animator>()) own->SetBool("Shoot", true);
  }
  speedAmt = 0;
  SetSpeed(0);
  StopAgent();
  co_await Wait{delayShootTime};

  if (NPCAttackComponent) NPCAttackComponent->Fire();
  if (cancelAttackTaunt && vocalFx) vocalFx->Stop();
  attackTime = Now() + kAttackingSeconds;

  if (useMecanim) {
    co_await Wait{delayShootTime + random().Range(shotDuration, shotDuration + 0.75f)};
    if (AnimatorComponent) AnimatorComponent->SetBool("Attacking", false);
  } else {
    const AnimationState* shoot = AnimationComponent ? AnimationComponent->GetState("shoot") : nullptr;
    const float clipLength = shoot ? shoot->length() : 0;
    // With a clip of 1 s, delayShootTime 0.35, shotDuration 0 and randShotDelay 0.75, the recovery
    // lasts between 1.35 and 2.1 s.
    co_await Wait{clipLength + delayShootTime + random().Range(shotDuration, shotDuration + randShotDelay)};
    if (auto* own = gameObject().GetComponent<Animator>()) own->SetBool("Shoot", false);
  }
  attackFinished = true;
}

// Turns on the spot until the time runs out, the turn is cancelled or the character goes down;
// reaching the goal does not end it. When attacking, it follows a moving target, otherwise it
// faces the fixed position.
Sequence AI::RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  const float start = Now();
  SetSpeed(0);
  StopAgent();
  while (Now() - start < turnTimer && !cancelRotate && !IsDown()) {
    turning = true;
    Vec3 look = position;
    if (attacking && (TargetIsPlayer() || TargetIsLiveCharacter())) {
      look = target->transform.position() + target->transform.up() * targetEyeHeight;
    }
    lastVisibleTargetPosition = look;
    const Vec3 dir = look - transform().position();
    // Only a point straight above or below has no way to turn to; a target straight
    // along an axis (x or z exactly 0) is turned to like any other.
    if (dir.x == 0 && dir.z == 0) break;
    // Both rotations are rebuilt from yaw alone, so a higher or lower target does not tilt the
    // body.
    const Quat goal = EulerToQuat({0, YawOf(dir), 0});
    const Quat now = EulerToQuat({0, YawOf(transform().forward()), 0});
    // Covers a share of the remaining angle: speed 20 and a frame of 0.02 s give 0.4, so 90
    // degrees become 54, then 32.4. The clamp stops a long frame from overshooting.
    const Quat turned = glm::slerp(now, goal, std::clamp(rotationSpeed * time().deltaTime, 0.0f, 1.0f));
    transform().SetRotation(EulerToQuat({0, YawOf(turned * kForward), 0}));
    co_await NextFrame{};
  }
  cancelRotate = false;
  turning = false;
}

}  // namespace hw
