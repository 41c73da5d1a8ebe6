/*
 * Runs a charge from damage to blast. ApplyDamage lowers the hit points and hands over to Ignite,
 * which starts one Detonate sequence per activation; that waits out the delay, shows the effect
 * and calls Blast. Blast finds the colliders in reach, drops the charge's own and the shielded
 * ones, and deals the others their damage by layer before throwing their bodies. The end depends
 * on objectPoolIndex: a level prop stays with its colliders off, a pooled charge goes back and is
 * made ready again by OnEnable.
 */
#include "player/ExplosiveObject.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "player/FPSPlayer.h"
#include "player/WeaponEffects.h"
#include "props/PropDamage.h"
#include "zombies/CharacterDamage.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/LocationDamage.h"
#include "zombies/PlayAudioAtPos.h"

#include <algorithm>
#include <vector>

namespace hw {

namespace {
constexpr int kPlayerLayer = 11, kCharacterLayer = 13, kSceneLayer = 0;
// The blast lifts what it throws: its centre counts this far below the charge.
constexpr float kUpwardsModifier = 3;
// A pooled charge goes back to its pool this long after its blast, once its sound is over.
constexpr double kPooledLinger = 2.0;
}  // namespace

float BlastDamage(float explosionDamage, float distance, float radius) {
  if (!(radius > 0)) return 0;
  return explosionDamage * std::clamp(1 - distance / radius, 0.0f, 1.0f);
}

// Undoes what Detonate changed, so a pooled charge can go off again: without this it would come
// back hidden and with detonated still set.
void ExplosiveObject::OnEnable() {
  hitPoints = initialHitPoints;
  detonated = false;
  audioPlayed = false;
  ShowMesh(true);
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(true);
}

void ExplosiveObject::ApplyDamage(float damage) {
  hitPoints -= damage;
  if (hitPoints <= 0) Ignite();
}

void ExplosiveObject::Ignite() {
  if (detonated) return;
  // Set before any blast, so that two charges within each other's reach do not set each other off
  // without end.
  detonated = true;
  StartSequence("Detonate", Detonate());
}

bool ExplosiveObject::Owns(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    if (o == &gameObject()) return true;
  }
  return false;
}

void ExplosiveObject::ShowMesh(bool shown) {
  GameObject& root = explosiveMesh ? *explosiveMesh : gameObject();
  for (Renderer* r : root.GetComponentsInChildren<Renderer>(true)) r->SetEnabled(shown);
}

Sequence ExplosiveObject::Detonate() {
  // Set here too, since Detonate can be started without Ignite; a later ApplyDamage then finds the
  // charge spent.
  detonated = true;
  if (damageDelay > 0) co_await Wait{damageDelay};
  // Read after the delay, so a charge still moving goes off where it is by then.
  const Vec3 centre = (myTransform ? *myTransform : gameObject()).transform.position();

  if (!WeaponEffectsComponent) WeaponEffectsComponent = LevelWeaponEffects(nullptr, world());
  if (WeaponEffectsComponent) WeaponEffectsComponent->ExplosionEffect(centre);
  ShowMesh(false);
  const float scale = time().timeScale;
  // Slow motion deepens the sound: at a time scale of 0.5 the pitch lies between 0.375 and 0.5.
  const float pitch = random().Range(0.75f * scale, scale);
  if (explosionSound) {
    if (aSource) {
      aSource->pitch = pitch;
      aSource->PlayOneShot(explosionSound, 1);
    } else {
      PlayAudioAtPos::PlayClipAt(explosionSound, centre, 1, 1, pitch, 5, 500);
    }
  }
  audioPlayed = true;

  Blast(centre);

  if (objectPoolIndex == 0) {
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    co_return;
  }
  co_await Wait{kPooledLinger};
  if (KeloObjectPool* pool = KeloObjectPool::instance) pool->RecyclePooledObj(objectPoolIndex, &gameObject());
}

bool ExplosiveObject::Shielded(const Collider& target, Vec3 from, Vec3 centre) const {
  const Vec3 line = centre - from;
  const float length = glm::length(line);
  if (!(length > 0)) return false;
  // Every hit on the line is checked, not just the nearest, because the nearest may be the target
  // or the charge itself with a wall behind it.
  for (const RaycastHit& hit :
       PhysicsOf(world()).RaycastAll(Ray(from, line), length, obstructionMask, QueryTriggerInteraction::Ignore)) {
    // Neither the charge itself nor the thing reached stands in the way.
    if (!Owns(*hit.collider) && hit.collider != &target) return true;
  }
  return false;
}

void ExplosiveObject::Blast(Vec3 centre) {
  Physics& physics = PhysicsOf(world());
  // Damage may switch colliders off or set off other charges; the list stays valid
  // until the end of the frame.
  for (Collider* target : physics.OverlapSphere(centre, radius, blastMask, QueryTriggerInteraction::Ignore)) {
    if (Owns(*target)) continue;
    hitCollider = target;
    const Vec3 from = target->transform().position();
    if (Shielded(*target, from, centre)) continue;
    explosionDamageAmt = BlastDamage(explosionDamage, glm::length(from - centre), radius);
    if (explosionDamageAmt >= 1) DamageCollider(*target, explosionDamageAmt, centre);
    hitBody = target->attachedRigidbody();
    if (hitBody && !hitBody->isKinematic) {
      // The force is multiplied by the mass because an impulse is divided by it again: with a
      // blastForce of 10, bodies of mass 1 and 50 start equally fast at the same distance.
      hitBody->AddExplosionForce(blastForce * hitBody->mass, centre, radius, kUpwardsModifier, ForceMode::Impulse);
    }
  }
  // Cleared so that neither field points at something destroyed after the blast.
  hitCollider = nullptr;
  hitBody = nullptr;
}

void ExplosiveObject::DamageCollider(Collider& target, float amount, Vec3 centre) {
  GameObject& object = target.gameObject();
  switch (object.layer()) {
    case kSceneLayer:
      DamageFirstProp(object, amount, true);
      break;
    case kPlayerLayer:
      // With no attacker given, FPSPlayer skips its block test, so a raised weapon does not soften
      // a blast.
      if (auto* player = object.GetComponent<FPSPlayer>()) player->ApplyDamage(amount, nullptr, false);
      break;
    case kCharacterLayer:
      if (auto* character = object.GetComponent<CharacterDamage>()) {
        character->ApplyDamage(amount, Vec3(0), centre, &gameObject(), false, true, nullptr, 0);
      }
      if (auto* part = object.GetComponent<LocationDamage>()) {
        part->ApplyDamage(amount, Vec3(0), centre, &gameObject(), false, true);
      }
      break;
    // Other layers in blastMask, such as 1 by default, take no damage here, but their bodies are
    // still thrown.
    default:
      break;
  }
}

void ExplosiveObject::Describe(ComponentType<ExplosiveObject>& type) {
  type.Field("WeaponEffectsComponent", &ExplosiveObject::WeaponEffectsComponent)
      .Field("hitPoints", &ExplosiveObject::hitPoints)
      .Field("initialHitPoints", &ExplosiveObject::initialHitPoints)
      .Field("explosionDamage", &ExplosiveObject::explosionDamage)
      .Field("damageDelay", &ExplosiveObject::damageDelay)
      .Field("explosionDamageAmt", &ExplosiveObject::explosionDamageAmt)
      .Field("blastForce", &ExplosiveObject::blastForce)
      .Field("radius", &ExplosiveObject::radius)
      .Field("blastMask", &ExplosiveObject::blastMask)
      .Field("obstructionMask", &ExplosiveObject::obstructionMask)
      .Field("myTransform", &ExplosiveObject::myTransform)
      .Field("detonated", &ExplosiveObject::detonated)
      .Field("audioPlayed", &ExplosiveObject::audioPlayed)
      .Field("objectPoolIndex", &ExplosiveObject::objectPoolIndex)
      .Field("aSource", &ExplosiveObject::aSource)
      .Field("explosionSound", &ExplosiveObject::explosionSound)
      .Field("explosiveMesh", &ExplosiveObject::explosiveMesh)
      .Field("hitCollider", &ExplosiveObject::hitCollider)
      .Field("hitBody", &ExplosiveObject::hitBody)
      .Op("ApplyDamage", &ExplosiveObject::ApplyDamage)
      .Op("Detonate", &ExplosiveObject::Detonate);
}

HW_REGISTER_COMPONENT(ExplosiveObject);

}  // namespace hw
