// A character's death: the ragdoll that goes limp and is pushed where it was hit, the
// replacement corpse of a character with a single body, the report to the registry and
// the spawner, the dropped weapon, and the switch between the animated and the limp
// set-up of the bodies.
#include "platform/Animation.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/NPCAttack.h"
#include "zombies/NPCRegistry.h"
#include "zombies/NPCSpawner.h"
#include "zombies/PlayAudioAtPos.h"
#include "zombies/RemoveBody.h"

namespace hw {

namespace {
constexpr double kPushDelay = 0.02;
/// A blast pushes from this far below its centre, so bodies are lifted.
constexpr float kBlastDrop = 2.5f;
constexpr float kProbeRadius = 0.2f;
constexpr float kProbeLength = 750;
constexpr float kCorpsePush = 10;
constexpr float kGunForward = 0.35f;

// The lowered origin tilts the push upwards: a blast at the origin and a body at (3, 0, 0) give
// (3, 2.5, 0), normalised to about (0.77, 0.64, 0).
Vec3 BlastDirection(Vec3 attackerPos, Vec3 at) { return Ray::Normalised(at - (attackerPos + Vec3(0, -kBlastDrop, 0))); }
}  // namespace

void CharacterDamage::PlayDieSound() {
  PlayAudioAtPos::PlayClipAt(dieSound, transform().position(), 1, 1, 1, 1, 500);
}

// Shared by both kinds of death. The spawner is told only about characters it spawned, and a
// missing registry or spawner is passed over.
void CharacterDamage::ReportDeath() {
  AI* ai = AIComponent;
  if (!ai) return;
  if (ai->NPCRegistryComponent) ai->NPCRegistryComponent->UnregisterNPC(ai);
  if (ai->spawned && ai->NPCSpawnerComponent) ai->NPCSpawnerComponent->UnregisterSpawnedNPC(ai);
}

// Serves the character's own body after a ragdoll death and the replacement corpse after Die. With
// removeBody off the component is disabled, and the corpse is not cleared away by it.
void CharacterDamage::StartCorpseRemoval(RemoveBody* removal) {
  if (!removal) return;
  if (removeBody) {
    removal->SetEnabled(true);
    removal->bodyStayTime = bodyStayTime;
  } else {
    removal->SetEnabled(false);
  }
}

// Silences the character and asks for the ragdoll, but does not free the bodies itself: it sets
// ragdollActive, and the next Update carries out the switch in SwitchRagdoll.
void CharacterDamage::RagDollDie(Rigidbody* hitBody, float /*bodyForce*/) {
  AI* ai = AIComponent;
  if (dieSound) {
    PlayDieSound();
    Animation* animation = OwnAnimation();
    if (animation) animation->Stop();
    if (auto* animator = gameObject().GetComponent<Animator>()) animator->SetEnabled(false);
    if (!fall) {
      if (crawling || down) PlayOnce("crawlingdead");
      // A downed character that does not crawl ends on "die".
      if (!crawling) PlayOnce("die");
    }
  }
  ReportDeath();
  if (ai && ai->useMecanim && ai->AnimatorComponent) ai->AnimatorComponent->SetEnabled(false);
  ragdollActive = true;
  if (ai) {
    if (NPCAttack* attack = ai->NPCAttackComponent) {
      if (attack->muzzleFlash) attack->muzzleFlash->SetEnabled(false);
      attack->SetEnabled(false);
    }
    // The loops are stopped before the component is disabled, so no waiting patrol or attack
    // resumes on a dead character.
    ai->StopAllSequences();
    if (ai->agent) ai->agent->SetEnabled(false);
    ai->SetEnabled(false);
  }
  // The part that was hit is handed over here; direction and kind of hit come from the fields
  // ApplyDamage stored.
  StartSequence("ApplyForce", ApplyForce(hitBody, 0));
  StartCorpseRemoval(RemoveBodyComponent);
}

// A kinematic body does not respond to an impulse, so the short wait gives Update time to release
// the bodies first.
Sequence CharacterDamage::ApplyForce(Rigidbody* body, float /*force*/) {
  co_await Wait{kPushDelay};
  if (explosionCheck) {
    for (Rigidbody* b : bodies) {
      // The direction is taken from the root and is the same for all bodies, but each draws its
      // own strength, which makes the limbs tumble apart.
      if (b) b->AddForce(BlastDirection(attackerPos2, transform().position()) * random().Range(2.5f, 4.5f), ForceMode::Impulse);
    }
  } else if (body) {
    // With the default attackForce of 2.75, a direction of length 1 gives an impulse of 2.75 on
    // the struck part alone.
    body->AddForce(attackDir2 * attackForce, ForceMode::Impulse);
  }
}

void CharacterDamage::Die() {
  AI* ai = AIComponent;
  if (dieSound) PlayDieSound();
  ReportDeath();
  if (ai) {
    if (ai->agent) ai->agent->Stop();
    ai->StopAllSequences();
  }
  // Without a replacement the character is reported dead but its object stays in the scene.
  if (!deadReplacement) return;

  // Done before the character is destroyed at the end, while whatever is attached to it still
  // exists.
  ReleaseStuckArrows(gameObject());
  dead = &world().Instantiate(*deadReplacement, transform().position(), transform().rotation());
  // The corpse takes over the pose before it is pushed, so it starts from where the character
  // stood. The source is still needed here, which is why its destruction comes last.
  CopyTransformsRecurse(&gameObject(), dead);
  if (ai) {
    if (Collider* capsule = ai->PlayerCapsule()) {
      for (Collider* c : dead->GetComponentsInChildren<Collider>(true)) PhysicsOf(world()).IgnoreCollision(*c, *capsule);
    }
  }
  PushReplacement();
  StartCorpseRemoval(dead->GetComponent<RemoveBody>());
  // With notParent set and a parent present, the parent is destroyed and takes the character with
  // it; otherwise just the character goes.
  GameObject* gone = notParent && gameObject().parent() ? gameObject().parent() : &gameObject();
  world().Destroy(*gone);
}

// The line of the attack is probed again to find the struck part of the new corpse. If that yields
// a body to push, it alone is pushed; otherwise a blast pushes all bodies, and another hit pushes
// the chest.
void CharacterDamage::PushReplacement() {
  const std::optional<RaycastHit> probe =
      PhysicsOf(world()).SphereCast(attackerPos2, kProbeRadius, attackDir2, kProbeLength, raymask);
  if (probe && probe->rigidbody && attackDir2.x != 0) {
    probe->rigidbody->AddForce(attackDir2 * kCorpsePush, ForceMode::Impulse);
    return;
  }
  const Vec3 at = transform().position();
  for (Rigidbody* body : RagdollBodies(*dead)) {
    if (explosionCheck) {
      body->AddForce(BlastDirection(attackerPos2, at) * random().Range(4.5f, 7.5f), ForceMode::Impulse);
    } else if (body->gameObject().name() == "Chest") {
      body->AddForce(Ray::Normalised(at - attackerPos2) * kCorpsePush, ForceMode::Impulse);
    }
  }
}

// A parent is posed before its children, because moving it carries them along. Children without a
// namesake in the source are left as they are, and among several of the same name the first one
// found is the model.
void CharacterDamage::CopyTransformsRecurse(GameObject* src, GameObject* dst) {
  if (!src || !dst) return;
  dst->transform.SetPosition(src->transform.position());
  dst->transform.SetRotation(src->transform.rotation());
  for (const auto& child : dst->children()) {
    for (const auto& other : src->children()) {
      if (other->name() == child->name()) {
        CopyTransformsRecurse(other.get(), child.get());
        break;
      }
    }
  }
}

// ragdollActive is the state wanted, and ragdollState is true while the animated set-up is in
// force. Both false sets up the animated body and ends with ragdollState true; both true makes it
// limp and ends with ragdollState false. The two mixed cases are settled and do nothing, so
// calling this on each Update is cheap.
void CharacterDamage::SwitchRagdoll() {
  AI* ai = AIComponent;
  if (!ragdollActive && !ragdollState) {
    for (Rigidbody* body : bodies) {
      if (body) body->isKinematic = true;
    }
    if (ai && ai->useMecanim) {
      if (ai->AnimatorComponent) ai->AnimatorComponent->SetEnabled(true);
    } else if (Animation* animation = OwnAnimation()) {
      animation->SetEnabled(true);
      if (animation->GetState("idle")) animation->Play("idle");
    }
    if (gunObj) gunObj->SetActive(true);
    // A weapon dropped earlier is removed when the character holds its own again, so there are not
    // two.
    if (gunInst) {
      world().Destroy(*gunInst);
      gunInst = nullptr;
    }
    ragdollState = true;
  } else if (ragdollActive && ragdollState) {
    if (ai && ai->useMecanim && ai->AnimatorComponent) ai->AnimatorComponent->SetEnabled(false);
    Physics& physics = PhysicsOf(world());
    if (ai) {
      // Each pair is visited once, for three colliders 0-1, 0-2 and 1-2, and its collision is
      // turned back on, so the limp limbs no longer pass through each other.
      for (size_t i = 0; i < ai->colliders.size(); ++i) {
        for (size_t j = i + 1; j < ai->colliders.size(); ++j) {
          if (ai->colliders[i] && ai->colliders[j]) physics.IgnoreCollision(*ai->colliders[i], *ai->colliders[j], false);
        }
      }
      Collider* capsule = ai->PlayerCapsule();
      if (capsule && ai->playerObj && ai->playerObj->activeInHierarchy()) {
        // The player goes on walking through the corpse instead of being stopped by it.
        for (Collider* c : ai->colliders) {
          if (c) physics.IgnoreCollision(*c, *capsule);
        }
      }
    }
    // The bodies move the bones from now on; a clip still posing them would hold the
    // body up against its own physics.
    if (Animation* animation = OwnAnimation()) animation->SetEnabled(false);
    for (Rigidbody* body : bodies) {
      if (!body) continue;
      body->isKinematic = false;
      // A sleeping body would hang in its last pose until something touched it.
      body->WakeUp();
    }
    DropGun();
    ragdollState = false;
  }
}

// The weapon in hand is hidden even when there is no gunItem to drop in its place.
void CharacterDamage::DropGun() {
  if (!gunObj) return;
  gunObj->SetActive(false);
  if (!gunItem) return;
  const Quat turned = gunObj->transform.rotation() * EulerToQuat({0, 180, 180});
  const Vec3 at = gunObj->transform.position() + transform().forward() * kGunForward;
  gunInst = &world().Instantiate(*gunItem, at, turned);
  // Zero or less, such as the default of -1, leaves the dropped weapon lying with no time limit.
  if (gunStayTime > 0) world().Destroy(*gunInst, gunStayTime);
}

}  // namespace hw
