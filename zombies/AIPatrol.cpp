// The behaviour's quiet loops: the watch at a post and the patrol over a waypoint
// group, ticking every 0.3 s, and the following of the player that both share.
#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "zombies/AI.h"
#include "zombies/NPCRegistry.h"
#include "zombies/WaypointGroup.h"

#include <algorithm>

namespace hw {

namespace {
constexpr double kTick = 0.3;
constexpr float kAlertSeconds = 6;
constexpr float kAlertRangeFactor = 6;
}  // namespace

// For 6 s after a hit the reach is six times attackRange: with attackRange 20 and a hit at 10 s,
// attackRangeAmt is 120 until the clock reaches 16 s, then 20 again. CanSeeTarget and the registry
// search both read attackRangeAmt, so this has to run before them.
void AI::UpdateAlertRange() {
  attackRangeAmt = attackedTime + kAlertSeconds > Now() ? attackRange * kAlertRangeFactor : attackRange;
  // Once per activation, while the player is about: the player's capsule passes through
  // the character's own colliders instead of being stopped by them.
  if (!collisionState && playerObj && playerObj->activeInHierarchy()) {
    if (Collider* capsule = PlayerCapsule()) {
      Physics& physics = PhysicsOf(world());
      for (Collider* c : colliders) {
        if (c) physics.IgnoreCollision(*c, *capsule);
      }
      // Set only once a capsule was found, so a player whose capsule is not there yet is tried
      // again on the next pass.
      collisionState = true;
    }
  }
}

// True means there is something to attack now. The registry is asked only when sight and hearing
// gave nothing, and the answer is still false on that pass; a target it sets is judged by
// CanSeeTarget on the next one.
bool AI::LookForTarget() {
  UpdateAlertRange();
  CanSeeTarget();
  if ((target && targetVisible) || heardPlayer || heardTarget) return true;
  if (NPCRegistryComponent) {
    NPCRegistryComponent->FindClosestTarget(&gameObject(), this, transform().position(), attackRangeAmt, factionNum);
  }
  return false;
}

void AI::Idle() {
  speedAmt = 0;
  StopAgent();
  SetSpeed(0);
  if (useMecanim) {
    if (AnimatorComponent) {
      // The idle pose waits until the attack has finished and attackTime has passed, while the
      // walk and run flags drop at once.
      if (attackFinished && attackTime < Now()) AnimatorComponent->SetBool("Idle", true);
      AnimatorComponent->SetBool("Walk", false);
      AnimatorComponent->SetBool("Run", false);
    }
  } else {
    CrossFadeClip("idle");
  }
}

// True means this step has taken charge of the movement, and the caller must not send the
// character elsewhere. With pickNextDestDist 2, the character runs beyond 4 units, closes in
// between 2 and 4, and idles within 2.
bool AI::FollowPlayerStep() {
  if (!followPlayer || orderedMove || !playerObj) return false;
  const Vec3 player = playerObj->transform.position();
  const float d = glm::length(player - transform().position());
  if (d > 2 * pickNextDestDist) {
    speedAmt = runSpeed;
    lastRunTime = Now();
    TravelToPoint(player);
  } else if (d > pickNextDestDist) {
    // The running speed is kept for 2 s after the last running tick, so a player hovering around
    // the outer distance does not make the gait flicker.
    if (lastRunTime + 2 < Now()) speedAmt = walkSpeed;
    TravelToPoint(player);
  } else {
    Idle();
  }
  return true;
}

Sequence AI::StandWatch() {
  for (;;) {
    if (huntPlayer) {
      SpawnNPC();
      co_return;
    }
    if (LookForTarget()) {
      co_await AttackTarget();
    } else if (attackTime < Now() && !FollowPlayerStep()) {
      if (glm::length(transform().position() - startPosition) > pickNextDestDist) {
        speedAmt = orderedMove ? runSpeed : walkSpeed;
        TravelToPoint(startPosition);
      } else {
        // Arriving ends the order, and from the next pass FollowPlayerStep may act again.
        if (orderedMove) orderedMove = false;
        Idle();
      }
    }
    co_await Wait{kTick};
  }
}

Sequence AI::Patrol() {
  for (;;) {
    if (huntPlayer) {
      SpawnNPC();
      co_return;
    }
    const std::vector<GameObject*>* points = waypointGroup ? &waypointGroup->wayPoints : nullptr;
    // Looked up afresh on each pass, as the group or the waypoint may have changed. Without a
    // group the iterator is an empty one, and the test of points below must come before the
    // comparison that uses it.
    const auto found = points ? std::find(points->begin(), points->end(), curWayPoint) : std::vector<GameObject*>::const_iterator{};
    if (!curWayPoint || !points || found == points->end()) {
      StartSequence("StandWatch", StandWatch());
      co_return;
    }
    const int i = static_cast<int>(found - points->begin());
    const int last = static_cast<int>(points->size()) - 1;
    const float d = glm::length(curWayPoint->transform.position() - transform().position());
    if (d < pickNextDestDist && ((patrolOnce && i == last) || points->size() == 1)) {
      speedAmt = 0;
      // The watch returns to startPosition, so it is moved to the final waypoint; otherwise the
      // character would walk back to its old post.
      startPosition = curWayPoint->transform.position();
      StartSequence("StandWatch", StandWatch());
      co_return;
    }
    if (d < pickNextDestDist) {
      // The next waypoint is chosen before the search for a target, so after a fight the patrol
      // goes on to the new one.
      curWayPoint = PickNextWaypoint(curWayPoint, i);
      if (spawned) walkOnPatrol = true;
    }

    if (LookForTarget()) {
      co_await AttackTarget();
      co_await Wait{kTick};
      continue;
    }
    if (attackTime < Now()) {
      if (orderedMove && !followPlayer) {
        if (glm::length(transform().position() - startPosition) > pickNextDestDist) {
          speedAmt = walkSpeed;
          TravelToPoint(startPosition);
        } else {
          Idle();
          StartSequence("StandWatch", StandWatch());
          co_return;
        }
      } else if (!FollowPlayerStep() && curWayPoint) {
        speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
        TravelToPoint(curWayPoint->transform.position());
      }
    }
    co_await Wait{kTick};
  }
}

// Walks the group to and fro, with countBackwards holding the direction between calls. Three
// points give 0, 1, 2, 1, 0, 1: at index 2 the direction flips and point 1 is returned, at index 0
// it flips back. The single-point case is settled first, because the turn at the start reads
// points[1].
GameObject* AI::PickNextWaypoint(GameObject* current, int index) {
  if (!waypointGroup || waypointGroup->wayPoints.empty()) return current;
  const auto& points = waypointGroup->wayPoints;
  const int count = static_cast<int>(points.size());
  if (count == 1) return points[0];
  if (countBackwards) {
    if (index <= 0) {
      countBackwards = false;
      return points[1];
    }
    return points[std::min(index - 1, count - 1)];
  }
  if (index < count - 1) return points[index + 1];
  countBackwards = true;
  return points[std::max(index - 1, 0)];
}

}  // namespace hw
