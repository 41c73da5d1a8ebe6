#pragma once
// An arrow from the object pool. In flight it looks a little ahead along its way each
// frame and turns to face where it goes; on its first hit it stops there, deals its own
// damage (`damage`, plus `damageAdd` at a full draw; the bow's upgrades do not change
// it) by the layer of what it hit, stays stuck (in a body part it moves with the body),
// and can be picked up again as an arrow for the bow. After `waitDuration` it goes back
// to the pool.
#include "platform/Audio.h"
#include "platform/Layers.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "zombies/LevelReceivers.h"

namespace hw {

class ArrowPickup;
class FPSPlayer;

class ArrowObject : public Component, public StuckProjectile {
 public:
  /// Its body and its visible mesh; on its own object and its first child when unset.
  Rigidbody* myRigid = nullptr;
  GameObject* myMeshObj = nullptr;
  bool hit = false;
  bool falling = false;
  /// The arrow's own damage, and what a full draw adds. [Units: hit points]
  float damage = 40;
  float damageAdd = 60;
  /// Push given to the body it hits. [Units: newton seconds]
  float force = 2;
  float damageAddAmt = 0;
  /// The player, whose hit marker a hit stamps; found in the level when unset.
  FPSPlayer* FPSPlayerComponent = nullptr;
  /// What lets the player take the arrow back; on its own object when unset.
  ArrowPickup* AmmoPickupComponent = nullptr;
  float hitTime = 0, startTime = 0;
  bool startState = false;
  /// Seconds a stuck arrow stays before it goes back to the pool. [Units: scaled seconds]
  float waitDuration = 30;
  int objectPoolIndex = 0;
  Collider* hitCol = nullptr;
  BoxCollider* myBoxCol = nullptr;
  GameObject* emptyObject = nullptr;
  /// Its scale whenever it is launched.
  Vec3 scale{1};
  /// The collider's size in flight; taken from the collider when first made.
  Vec3 initialColSize{0};
  bool drawHelperGizmos = false;
  RaycastHit arrowRayHit;
  /// How far ahead it looks per frame, grown by the draw (`velFactor`). [Units: world units]
  float hitCheckDist = 0.4f;
  LayerMask rayMask = LayerMask::Of({0, 1, 10, 13, 18});
  float velFactor = 0;
  /// Seconds after the launch before the mesh shows. [Units: scaled seconds]
  float visibleDelay = 0;

  void Awake() override;
  void Update() override;

  /// Makes it ready to fly: nothing hit, mesh hidden, pickup off, collider back to its
  /// flying size and a trigger, body moving, under the pool at its own scale.
  void InitializeProjectile();
  /// Its one hit, on `hit` (the record of the look ahead).
  void HitTarget(const RaycastHit& target);
  /// Goes back to the pool now.
  void ReturnToPool();
  /// The body it was stuck in died or went: it falls and can be picked up.
  void ReleaseFromBody() override;

  static void Describe(ComponentType<ArrowObject>& type);

 private:
  void ShowMesh(bool shown);
};

/// The pickup of a stuck or fallen arrow: the use action gives the bow one arrow (up to
/// its `maxAmmo`) and puts the arrow back in the pool.
class ArrowPickup : public Component {
 public:
  /// The weapon the arrow is ammunition for (8, the bow).
  int weaponNumber = 8;
  int ammoToAdd = 1;
  AudioClip pickupSound;

  void PickUpItem(GameObject* user);

  static void Describe(ComponentType<ArrowPickup>& type);
};

}  // namespace hw
