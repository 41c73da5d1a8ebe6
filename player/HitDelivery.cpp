/*
 * Hands one hit to the components on the struck object that its layer calls for, and reports
 * whether one of them was called. Each delivery runs the stamp lambda, which sets the result and,
 * when the source names a player, updates that player's hit time. Other layers take nothing and
 * return false. HitOn builds a hit record from an object where no ray cast supplied one.
 */
#include "player/HitDelivery.h"

#include "player/FPSPlayer.h"
#include "props/AppleFall.h"
#include "props/BreakableObject.h"
#include "props/PropDamage.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/LocationDamage.h"

namespace hw {

namespace {
constexpr int kSceneLayer = 0, kBreakableLayer = 1, kCharacterLayer = 13;

// A dead character's behaviour is off, and weapons no longer hurt it.
bool Alive(const AI* ai) { return ai && ai->enabled(); }
}  // namespace

bool DeliverHit(GameObject& struck, float damage, const HitSource& source) {
  bool delivered = false;
  auto stamp = [&] {
    delivered = true;
    if (source.player) source.player->UpdateHitTime();
  };
  switch (struck.layer()) {
    case kCharacterLayer:
      if (auto* character = struck.GetComponent<CharacterDamage>(); character && Alive(character->AIComponent)) {
        character->ApplyDamage(damage, source.attackDir, source.attackerPos, source.attacker, true, false, nullptr, 0);
        stamp();
      }
      // Not an alternative to the block above: an object with both components can be hit through
      // both. The AI is tested again, so if the first call switched it off, this one is skipped.
      if (auto* part = struck.GetComponent<LocationDamage>(); part && Alive(part->AIComponent)) {
        part->ApplyDamage(damage, source.attackDir, source.attackerPos, source.attacker, true, false);
        stamp();
      }
      break;
    case kBreakableLayer:
      if (auto* breakable = struck.GetComponent<BreakableObject>()) {
        breakable->ApplyDamage(damage);
        stamp();
      }
      break;
    case kSceneLayer:
      if (auto* fruit = struck.GetComponent<AppleFall>()) {
        fruit->Fall();
        stamp();
      }
      // Runs even after a fruit was made to fall, so one hit can do both.
      if (DamageFirstProp(struck, damage, false)) stamp();
      break;
    default:
      break;
  }
  return delivered;
}

RaycastHit HitOn(GameObject* object, Vec3 point, Vec3 normal) {
  RaycastHit hit;
  hit.point = point;
  hit.normal = normal;
  hit.collider = object ? object->GetComponent<Collider>() : nullptr;
  hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  return hit;
}

}  // namespace hw
