#pragma once
// Hit points, reactions, knock-downs, crawling and death of a character. One on the root
// of every character; the body parts' LocationDamage forward their hits here. A hit may
// play the reaction "gshot", knock the character down ("die", then "standup" or crawling
// on for good), be a backstab, or kill: a character with a ragdoll goes limp and pushes
// the part that was hit; one with a single body is swapped for a corpse. The death is
// told to the registry and the spawner, and a zombie's kill shows its gold popup 0.1 s
// later (the headshot one when the head's part took the player's killing hit).
#include "platform/Audio.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/Sequence.h"

#include <vector>

namespace hw {

class AI;
class Animation;
class RemoveBody;
class Rigidbody;

class CharacterDamage : public Component {
 public:
  AI* AIComponent = nullptr;
  RemoveBody* RemoveBodyComponent = nullptr;
  float hitPoints = 100;
  float initialHitPoints = 100;
  float attackForce = 2.75f;
  GameObject* gunItem = nullptr;
  GameObject* gunObj = nullptr;
  GameObject* gunInst = nullptr;
  GameObject* Score = nullptr;
  GameObject* Blood = nullptr;
  GameObject* Headshot = nullptr;
  GameObject* Headshotcheck = nullptr;
  std::vector<Rigidbody*> bodies;
  bool ragdollActive = false;
  bool ragdollState = false;
  bool down = false;
  bool fall = false;
  bool crawling = false;
  bool die = false;
  GameObject* deadReplacement = nullptr;
  GameObject* dead = nullptr;
  AudioClip dieSound;
  bool notParent = false;
  bool removeBody = false;
  float bodyStayTime = 15;
  float gunStayTime = -1;
  float sloMoDeathChance = 0;
  bool sloMoBackstab = true;
  float sloMoDeathTime = 0.9f;
  float sloMoBackstabTime = 0.9f;
  Vec3 attackerPos2{0};
  Vec3 attackDir2{0};
  GameObject* myTransform = nullptr;
  bool explosionCheck = false;
  LayerMask raymask{1u << 13};

  void OnEnable() override;
  void Update() override;

  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer, bool isExplosion,
                   Rigidbody* hitBody, float bodyForce);
  /// Death without a ragdoll: the replacement corpse, or nothing but the report.
  void Die();
  /// The push of a ragdoll death; `force` is not used.
  Sequence ApplyForce(Rigidbody* body, float force);
  /// Poses `dst`'s tree like `src`'s, child by child of the same name.
  void CopyTransformsRecurse(GameObject* src, GameObject* dst);
  /// The knock-down: fall, lie, then stand up or crawl on.
  Sequence up();
  /// The kill popup, 0.1 s after the kill.
  Sequence waitscore();

  static void Describe(ComponentType<CharacterDamage>& type);

 private:
  void RagDollDie(Rigidbody* hitBody, float bodyForce);
  void Retaliate(GameObject* attacker, bool isPlayer, bool isExplosion);
  bool PlayerIsMeleeAttacking() const;
  void PlayDieSound();
  void ReportDeath();
  void SwitchRagdoll();
  void DropGun();
  void PushReplacement();
  void StartCorpseRemoval(RemoveBody* removal);
  Animation* OwnAnimation() const;
  void PlayOnce(const char* clip);
};

}  // namespace hw
