/*
 * Passes a hit on one collider to the CharacterDamage reached through AIComponent, then looks at
 * the hit points left to tell whether it was a killing headshot. OnEnable finds the rigidbody that
 * goes along with each forwarded hit, so that body is null until it has run. Contact between a
 * living character's part and a dead one's is switched off one collider pair at a time.
 */
#include "zombies/LocationDamage.h"

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/PlayAudioAtPos.h"

namespace hw {

void LocationDamage::OnEnable() {
  myTransform = &gameObject();
  headShotState = false;
  // A part's collider may sit below the bone that carries its body.
  const Collider* collider = gameObject().GetComponent<Collider>();
  thisRigidBody = collider ? collider->attachedRigidbody() : gameObject().GetComponent<Rigidbody>();
}

void LocationDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                                 bool isExplosion) {
  CharacterDamage* character = AIComponent ? AIComponent->CharacterDamageComponent : nullptr;
  if (!character) {
    log::Error(
        "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI script component, "
        "please set reference in inspector. ({})",
        gameObject().Path());
    return;
  }
  // Damage not dealt by the player skips the multiplier: at a multiplier of 3, a hit of 10 is
  // forwarded as 10 here and as 30 from the player.
  if (!isPlayer) {
    character->ApplyDamage(damage, attackDir, attackerPos, attacker, false, isExplosion, thisRigidBody, damageForce);
    return;
  }
  character->ApplyDamage(damage * damageMultiplier, attackDir, attackerPos, attacker, true, isExplosion, thisRigidBody,
                         damageForce);
  // Must follow the forwarded damage, so that hitPoints already includes this hit. headShotState
  // stays set until the next OnEnable, which keeps further hits on the corpse from repeating the
  // sound.
  if (headShot && !headShotState && character->hitPoints <= 0 && !isExplosion) {
    PlayAudioAtPos::PlayClipAt(headShot, transform().position(), 0.6f, 0, 1, 1, 500);
    headShotState = true;
  }
}

void LocationDamage::OnCollisionEnter(const Collision& collision) {
  // A live character walking into a corpse's limbs passes through them from then on.
  if (!collision.collider || !AIComponent || !AIComponent->isActiveAndEnabled()) return;
  Collider* own = gameObject().GetComponent<Collider>();
  const LocationDamage* other = collision.collider->gameObject().GetComponent<LocationDamage>();
  // A disabled AI is what marks the other character as dead.
  if (own && other && other->AIComponent && !other->AIComponent->enabled()) {
    PhysicsOf(world()).IgnoreCollision(*collision.collider, *own);
  }
}

void LocationDamage::Describe(ComponentType<LocationDamage>& t) {
  t.Field("AIComponent", &LocationDamage::AIComponent)
      .Field("damageMultiplier", &LocationDamage::damageMultiplier)
      .Field("damageForce", &LocationDamage::damageForce)
      .Field("headShot", &LocationDamage::headShot)
      .Field("headShotState", &LocationDamage::headShotState)
      .Field("myTransform", &LocationDamage::myTransform)
      .Field("thisRigidBody", &LocationDamage::thisRigidBody)
      .Op("ApplyDamage", &LocationDamage::ApplyDamage);
}

HW_REGISTER_COMPONENT(LocationDamage);

}  // namespace hw
