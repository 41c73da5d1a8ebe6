// The behaviour's senses: hearing the player's gunfire, seeing the target along a cast
// against the scene, and the blind spot behind an unalerted character.
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "zombies/AI.h"
#include "zombies/PlayerRefs.h"
#include "zombies/PlayerWeaponSense.h"

namespace hw {

namespace {
constexpr float kSpawnBlindSeconds = 1;
constexpr double kHearShotSeconds = 2;
constexpr float kPursueSeconds = 6;
/// Below this dot product of the facing and the way to the player, he is behind.
constexpr float kBehindDot = -0.45f;

// An object counts as under itself, and a null root gives false because the walk stops before
// comparing a null parent.
bool IsUnder(const GameObject& object, const GameObject* root) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (o == root) return true;
  }
  return false;
}
}  // namespace

// Leaves its findings in fields: targetVisible, heardPlayer and heardTarget steer LookForTarget,
// and playerIsBehind is read when a melee hit lands. The cheap tests come first, and the cast runs
// only for a live target within attackRangeAmt.
void AI::CanSeeTarget() {
  const float now = Now();
  if (now < spawnTime + kSpawnBlindSeconds) return;
  // RagDollDie disables the AI of a killed character, which makes those hunting it let go here,
  // before the target is used below.
  if ((TargetAIComponent && !TargetAIComponent->isActiveAndEnabled()) || (target && !target->activeInHierarchy())) {
    target = nullptr;
    TargetAIComponent = nullptr;
    targetVisible = false;
    heardTarget = false;
    return;
  }

  const Vec3 eye = EyePosition();
  Collider* capsule = PlayerCapsule();
  // Faction 1 takes no notice of the player until playerAttacked is set, which Retaliate does when
  // his hit turns the character against him.
  if ((factionNum != 1 || playerAttacked) && capsule && playerObj) {
    const float capsuleHeight = PlayerCapsuleHeight();
    const Vec3 p = playerObj->transform.position() + upVec * (0.25f * capsuleHeight);
    const float d = glm::length(eye - p);
    if (huntPlayer) {
      target = playerObj;
      targetEyeHeight = 0.25f * capsuleHeight;
    } else if (!heardPlayer) {
      // The weapon in hand is looked up afresh: the player may have switched.
      const FPSPlayer* player = playerObj->GetComponent<FPSPlayer>();
      WeaponBehaviorComponent = player ? player->WeaponBehaviorComponent : nullptr;
      const WeaponSense weapon = SenseWeapon(WeaponBehaviorComponent);
      // A shot fired at 40 s can be heard until 42 s, within listenRange, and only while no other
      // target is held. Hearing ends the pass without a look; the timeout then keeps the character
      // alerted for 6 s, which also lifts the blind spot.
      if (d < listenRange && (!target || target == playerObj) && weapon.present && !weapon.silentShots &&
          weapon.shootStartTime + kHearShotSeconds > time().time) {
        target = playerObj;
        TargetAIComponent = nullptr;
        targetEyeHeight = 0.25f * capsuleHeight;
        pursueTarget = false;
        timeout = now + kPursueSeconds;
        heardPlayer = true;
        return;
      }
    }
  }

  if (!target || !(TargetIsPlayer() || TargetIsLiveCharacter())) {
    targetVisible = false;
    return;
  }
  targetPos = target->transform.position() + target->transform.up() * targetEyeHeight;
  targetDistance = glm::length(eye - targetPos);
  // At distance zero there is no direction to divide out, so a zero vector stands in.
  targetDirection = targetDistance > 0 ? (targetPos - eye) / targetDistance : Vec3(0);
  if (targetDistance > attackRangeAmt) {
    sightBlocked = true;
    targetVisible = false;
    return;
  }
  Physics& physics = PhysicsOf(world());
  hits_.clear();
  if (TargetIsPlayer()) {
    // The player is sought with a thin sphere, 0.175 wide in radius for an agent radius of 0.5;
    // other characters get a plain ray.
    const float radius = 0.35f * (agent ? agent->radius : 0.5f);
    hits_ = physics.SphereCastAll(eye, radius, targetDirection, targetDistance, searchMask);
  } else {
    hits_ = physics.RaycastAll(Ray(eye, targetDirection), targetDistance, searchMask);
  }

  const bool alerted = huntPlayer || timeout > now || attackedTime + kPursueSeconds > now || heardPlayer;
  const bool sprinting = FPSWalker && FPSWalker->sprintActive;
  if (!alerted && TargetIsPlayer() && !sprinting) {
    // A dot product of -0.45 lies about 117 degrees off the facing, so the blind spot is a cone at
    // the back. A sprinting player or an alerted character never gets this far.
    if (glm::dot(targetDirection, transform().forward()) < kBehindDot) {
      sightBlocked = true;
      playerIsBehind = true;
      targetVisible = false;
      return;
    }
  }
  playerIsBehind = false;

  const bool friendlyWatching = factionNum == 1 && !playerAttacked && !TargetIsPlayer();
  bool visible = false;
  // The first collider that is not the character's own decides: part of the target means seen,
  // anything else blocks the view. The result therefore depends on the order in which the cast
  // lists its hits.
  for (const RaycastHit& hit : hits_) {
    if (!hit.collider) continue;
    const GameObject& struck = hit.collider->gameObject();
    if (IsOwnPart(struck)) continue;
    if (IsUnder(struck, target) && !(friendlyWatching && playerObj && IsUnder(struck, playerObj))) {
      visible = true;
    }
    break;
  }
  sightBlocked = !visible;
  if (visible) {
    targetVisible = true;
    pursueTarget = false;
    return;
  }
  // An unseen target whose attackTime still lies ahead gives itself away within listenRange, and
  // is pursued for 6 s.
  if (TargetAIComponent && TargetAIComponent->attackTime > now && !huntPlayer && targetDistance < listenRange) {
    timeout = now + kPursueSeconds;
    heardTarget = true;
  }
  targetVisible = false;
}

}  // namespace hw
