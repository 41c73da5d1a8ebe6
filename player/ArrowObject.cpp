/*
 * Runs a pooled arrow through flight, impact, and recovery or return. InitializeProjectile resets
 * the state left by the previous shot, then Update casts a ray ahead each frame and passes the
 * first accepted hit to HitTarget. That call freezes the arrow, delivers damage and enables
 * ArrowPickup; from then on Update handles only the mesh, the waiting time and the loss of the
 * collider it is attached to. ReleaseFromBody turns a stuck arrow into a falling one, while a
 * successful pickup ends in ReturnToPool. The hit and falling flags decide which of these stages
 * applies.
 */
#include "player/ArrowObject.h"

#include "platform/Render.h"
#include "platform/Time.h"
#include "player/FPSPlayer.h"
#include "player/HitDelivery.h"
#include "player/PlayerWeapons.h"
#include "player/WeaponBehavior.h"
#include "player/WeaponEffects.h"
#include "zombies/KeloObjectPool.h"
#include "zombies/PlayAudioAtPos.h"

#include <algorithm>

namespace hw {

namespace {
// A hit on this layer attaches the arrow to the struck object even when the hit reports no
// rigidbody.
constexpr int kCharacterLayer = 13;
// Below this speed an arrow keeps its heading. [Units: world units / s]
constexpr float kTurnSpeed = 0.01f;
// A stuck arrow's collider grows by this much across, so it is easy to aim the use at.
constexpr float kStuckColliderGrowth = 2;

float Now(const Component& c) { return static_cast<float>(c.time().time); }
}  // namespace

void ArrowObject::Awake() {
  if (!myRigid) myRigid = gameObject().GetComponent<Rigidbody>();
  if (!myMeshObj && gameObject().childCount() > 0) myMeshObj = gameObject().GetChild(0);
  if (!myBoxCol) myBoxCol = gameObject().GetComponent<BoxCollider>();
  if (!AmmoPickupComponent) AmmoPickupComponent = gameObject().GetComponent<ArrowPickup>();
  // A zero size means unset. The flying size has to be captured before any hit, because HitTarget
  // enlarges the collider and InitializeProjectile restores it from this value.
  if (myBoxCol && initialColSize == Vec3(0)) initialColSize = myBoxCol->size;
}

void ArrowObject::ShowMesh(bool shown) {
  if (!myMeshObj) return;
  for (Renderer* r : myMeshObj->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(shown);
  // A mesh split into parts has them as siblings of the first.
  for (int i = 1; i < gameObject().childCount(); ++i) {
    for (Renderer* r : gameObject().GetChild(i)->GetComponentsInChildren<Renderer>(true)) r->SetEnabled(shown);
  }
}

// Must run before each reuse: with hit still set, Update would return before looking ahead, and
// HitTarget would refuse the new impact.
void ArrowObject::InitializeProjectile() {
  hit = false;
  falling = false;
  hitCol = nullptr;
  ShowMesh(false);
  if (AmmoPickupComponent) AmmoPickupComponent->SetEnabled(false);
  if (myBoxCol) {
    myBoxCol->size = initialColSize;
    myBoxCol->isTrigger = true;
  }
  startTime = Now(*this);
  if (myRigid) myRigid->isKinematic = false;
  // HitTarget tags the arrow as usable, so the tag is taken off again for the flight.
  gameObject().SetTag("Untagged");
  if (KeloObjectPool* pool = KeloObjectPool::instance) gameObject().SetParent(&pool->gameObject(), true);
  // Set after the re-parenting, so the launch scale replaces whatever local scale the change of
  // parent left.
  transform().SetLocalScale(scale);
}

void ArrowObject::Update() {
  const float now = Now(*this);
  // The comparison is strict, so even with a delay of 0 the mesh stays hidden until the clock has
  // moved past the launch time.
  if (now > startTime + visibleDelay) ShowMesh(true);
  if (hit) {
    // The waiting time counts from the impact, not the launch: a hit at 12 s with a wait of 30 s
    // sends the arrow back once the clock passes 42 s.
    if (!falling && now > hitTime + waitDuration) ReturnToPool();
    // The thing it is stuck in stopped colliding (a body part switched off): it drops.
    if (!falling && hitCol && gameObject().parent() == &hitCol->gameObject() && !hitCol->isActiveAndEnabled()) {
      ReleaseFromBody();
    }
    return;
  }
  // The draw lengthens the look ahead up to fourfold at a velFactor of 1: with hitCheckDist 0.4
  // the reach is 0.4 at factor 0, 1.0 at 0.5 and 1.6 at 1.
  const float reach = hitCheckDist + hitCheckDist * 3 * velFactor;
  for (const RaycastHit& ahead : PhysicsOf(world()).RaycastAll(Ray(transform().position(), transform().forward()),
                                                              reach, rayMask, QueryTriggerInteraction::Ignore)) {
    if (ahead.collider->gameObject().layer() == 11) continue;  // never the player who shot it
    arrowRayHit = ahead;
    HitTarget(ahead);
    return;
  }
  if (!falling && myRigid) {
    const Vec3 v = myRigid->velocity();
    // Turning toward the velocity makes the nose follow the arc, and the next ray follows it too,
    // since it is cast along forward. Near zero speed there is no usable direction to look along.
    if (glm::length(v) > kTurnSpeed) transform().LookAt(transform().position() + v);
  }
}

void ArrowObject::HitTarget(const RaycastHit& target) {
  // One flight deals damage once; later calls, including those through the registered operation,
  // do nothing until InitializeProjectile clears hit.
  if (hit || !target.collider) return;
  if (!FPSPlayerComponent) FPSPlayerComponent = world().FindComponent<FPSPlayer>();
  if (FPSPlayerComponent && myBoxCol) {
    if (auto* walker = FPSPlayerComponent->gameObject().GetComponent<Collider>()) {
      // The stuck arrow's collider must not get in the way of the player's own collider once it
      // becomes solid in ReleaseFromBody.
      PhysicsOf(world()).IgnoreCollision(*myBoxCol, *walker);
    }
  }
  // The body turns kinematic before the arrow is placed, so physics does not carry it away from
  // the hit point.
  if (myRigid) myRigid->isKinematic = true;
  // Only the cross-section grows; the length stays. A size of 0.1 x 0.1 x 1 becomes 0.2 x 0.2 x 1.
  if (myBoxCol) myBoxCol->size = Vec3(initialColSize.x * kStuckColliderGrowth, initialColSize.y * kStuckColliderGrowth, initialColSize.z);
  if (AmmoPickupComponent) AmmoPickupComponent->SetEnabled(true);
  gameObject().SetTag("Usable");
  transform().SetPosition(target.point);
  hitCol = target.collider;

  GameObject& struck = target.collider->gameObject();
  const Camera* camera = MainCamera(world());
  const Vec3 cameraPos = camera ? camera->transform().position() : transform().position();
  DeliverHit(struck, damage + damageAddAmt, {&gameObject(), cameraPos, transform().forward(), FPSPlayerComponent});
  // Set into a body part, or into anything that moves, it moves with it.
  if (struck.layer() == kCharacterLayer || target.rigidbody) gameObject().SetParent(&struck, true);

  WeaponEffects* effects = LevelWeaponEffects(FPSPlayerComponent, world());
  if (effects) effects->ImpactEffects(target.collider, target.point, false, true, target.normal);
  hitTime = Now(*this);
  hit = true;
  if (target.rigidbody && !target.rigidbody->isKinematic) {
    target.rigidbody->AddForceAtPosition(transform().forward() * force, target.point, ForceMode::Impulse);
  }
}

void ArrowObject::ReleaseFromBody() {
  KeloObjectPool* pool = KeloObjectPool::instance;
  // Detached first, since a child would go on following the body instead of falling by itself.
  gameObject().SetParent(pool ? &pool->gameObject() : nullptr, true);
  if (myRigid) {
    myRigid->isKinematic = false;
    myRigid->WakeUp();
  }
  // It was a trigger in flight and while stuck; it has to be solid now to come to rest on the
  // ground.
  if (myBoxCol) myBoxCol->isTrigger = false;
  gameObject().SetTag("Usable");
  falling = true;
}

void ArrowObject::ReturnToPool() {
  // Index 0, the default, counts as having no pool entry; such an arrow is switched off rather
  // than recycled.
  if (KeloObjectPool* pool = KeloObjectPool::instance; pool && objectPoolIndex != 0) {
    pool->RecyclePooledObj(objectPoolIndex, &gameObject());
  } else {
    gameObject().SetActive(false);
  }
}

void ArrowObject::Describe(ComponentType<ArrowObject>& type) {
  type.Field("myRigid", &ArrowObject::myRigid)
      .Field("myMeshObj", &ArrowObject::myMeshObj)
      .Field("hit", &ArrowObject::hit)
      .Field("falling", &ArrowObject::falling)
      .Field("damage", &ArrowObject::damage)
      .Field("damageAdd", &ArrowObject::damageAdd)
      .Field("force", &ArrowObject::force)
      .Field("damageAddAmt", &ArrowObject::damageAddAmt)
      .Field("FPSPlayerComponent", &ArrowObject::FPSPlayerComponent)
      .Field("AmmoPickupComponent", &ArrowObject::AmmoPickupComponent)
      .Field("hitTime", &ArrowObject::hitTime)
      .Field("startTime", &ArrowObject::startTime)
      .Field("startState", &ArrowObject::startState)
      .Field("waitDuration", &ArrowObject::waitDuration)
      .Field("objectPoolIndex", &ArrowObject::objectPoolIndex)
      .Field("hitCol", &ArrowObject::hitCol)
      .Field("myBoxCol", &ArrowObject::myBoxCol)
      .Field("emptyObject", &ArrowObject::emptyObject)
      .Field("scale", &ArrowObject::scale)
      .Field("initialColSize", &ArrowObject::initialColSize)
      .Field("drawHelperGizmos", &ArrowObject::drawHelperGizmos)
      .Field("hitCheckDist", &ArrowObject::hitCheckDist)
      .Field("rayMask", &ArrowObject::rayMask)
      .Field("velFactor", &ArrowObject::velFactor)
      .Field("visibleDelay", &ArrowObject::visibleDelay)
      .Op("InitializeProjectile", &ArrowObject::InitializeProjectile)
      .OpWith<GameObject*, Vec3, Vec3>("HitTarget", [](ArrowObject& arrow, GameObject* object, Vec3 point, Vec3 normal) {
        // Packs the loose arguments into a hit record, so this route runs the same impact steps as
        // the ray in Update.
        arrow.HitTarget(HitOn(object, point, normal));
      })
      .Op("ReturnToPool", &ArrowObject::ReturnToPool)
      .Op("ReleaseFromBody", &ArrowObject::ReleaseFromBody);
}

// ---- ArrowPickup ------------------------------------------------------------------------

void ArrowPickup::PickUpItem(GameObject* user) {
  if (!enabled() || !user) return;
  const FPSPlayer* player = user->GetComponent<FPSPlayer>();
  PlayerWeapons* inventory = player ? player->PlayerWeaponsComponent : world().FindComponent<PlayerWeapons>();
  WeaponBehavior* bow = inventory ? inventory->WeaponAt(weaponNumber) : nullptr;
  // A full bow leaves the arrow where it is, still available for later.
  if (!bow || bow->ammo >= bow->maxAmmo) return;
  // A negative ammoToAdd counts as 0, and the sum is capped: 29 arrows plus 3 with a maximum of 30
  // gives 30.
  bow->ammo = std::min(bow->ammo + std::max(ammoToAdd, 0), bow->maxAmmo);
  if (pickupSound) PlayAudioAtPos::PlayClipAt(pickupSound, transform().position(), 0.75f, 1, 1, 1, 500);
  // Disabled before the return, so another use of the same arrow fails the enabled() test above.
  SetEnabled(false);
  if (auto* arrow = gameObject().GetComponent<ArrowObject>()) arrow->ReturnToPool();
}

void ArrowPickup::Describe(ComponentType<ArrowPickup>& type) {
  type.Field("weaponNumber", &ArrowPickup::weaponNumber)
      .Field("ammoToAdd", &ArrowPickup::ammoToAdd)
      .Field("pickupSound", &ArrowPickup::pickupSound)
      .Op("PickUpItem", &ArrowPickup::PickUpItem);
}

HW_REGISTER_COMPONENT(ArrowObject);
HW_REGISTER_COMPONENT(ArrowPickup);

}  // namespace hw
