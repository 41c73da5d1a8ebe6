#pragma once
// One body part of a character (head, chest, a limb): a collider on layer 13 that takes
// hits and forwards them to the character's CharacterDamage, scaled by this part's
// multiplier when they come from the player. The head part carries the headshot sound
// and marks the player's killing hit on it, which chooses the headshot popup.
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class AI;
class Rigidbody;
struct Collision;

class LocationDamage : public Component {
 public:
  AI* AIComponent = nullptr;
  float damageMultiplier = 1;
  float damageForce = 2.75f;
  AudioClip headShot;
  bool headShotState = false;
  GameObject* myTransform = nullptr;
  Rigidbody* thisRigidBody = nullptr;

  void OnEnable() override;
  void OnCollisionEnter(const Collision& collision) override;

  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer, bool isExplosion);

  static void Describe(ComponentType<LocationDamage>& type);
};

}  // namespace hw
