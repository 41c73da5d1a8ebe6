#pragma once
// A character's strike, asked for by the behaviour's Shoot: a ray from the eyes toward
// where the target was last seen (exactly within 2.5 units, scattered beyond), which
// damages the first thing it meets that is not the character itself: the player, another
// character's body part, or a breakable scene object. Bursts of several strikes are
// paced by `fireRate`.
#include "platform/Audio.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Registry.h"

namespace hw {

class AI;
class FPSRigidBodyWalker;
class Renderer;
class WeaponEffects;

class NPCAttack : public Component {
 public:
  AI* AIComponent = nullptr;
  /// The impact-effects component; never assigned here (a melee zombie needs none).
  WeaponEffects* WeaponEffectsComponent = nullptr;
  FPSRigidBodyWalker* FPSWalker = nullptr;
  GameObject* playerObj = nullptr;
  GameObject* myTransform = nullptr;
  Vec3 targetPos{0};
  float inaccuracy = 0.5f;
  float fireRate = 0.097f;
  int burstShots = 0;
  int randomShots = 0;
  float force = 20;
  float damage = 10;
  bool isMeleeAttack = false;
  float damageAmt = 0;
  bool doneShooting = true;
  int shotsFired = 0;
  bool randBurstState = false;
  int randShotsAmt = 0;
  bool shooting = false;
  bool mFlashState = false;
  Renderer* muzzleFlash = nullptr;
  GameObject* muzzleFlashTransform = nullptr;
  Vec3 rayOrigin{0};
  Vec3 targetDir{0};
  bool hitObject = false;
  AudioClip firesnd;
  float fireFxRandPitch = 0.86f;
  AudioSource* aSource = nullptr;
  float shootStartTime = 0;

  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

  void Fire();
  void FireOneShot();

  static void Describe(ComponentType<NPCAttack>& type);

 private:
  Vec3 AimPoint();
  void DamageStruck(GameObject& struck);
};

}  // namespace hw
