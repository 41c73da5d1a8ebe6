/*
 * Resolves one fired shot: a bullet ray, a melee sweep or a launched projectile. ResolveShot picks
 * the path by the shot's kind, and each path takes a sprayed direction from the weapon and stores
 * it in `weapon.direction`. The first two cast into the scene's physics from the camera position
 * and report what they struck through HitObject. The third takes an object from the pool, places
 * it, sets it moving and then clears the weapon's hold values.
 */
#include "player/ShotResolution.h"

#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "player/ArrowObject.h"
#include "player/CameraControl.h"
#include "player/ExplosiveObject.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/GrenadeObject.h"
#include "player/SmoothMouseLook.h"
#include "player/WeaponBehavior.h"
#include "zombies/KeloObjectPool.h"

namespace hw {

namespace {
// The sweep's sphere is this share of the player capsule's radius.
constexpr float kSweepRadiusShare = 0.3f;
// With deadzone aiming the projectile leaves this far ahead of the camera. [Units: world units]
constexpr float kDeadzoneSpawnForward = 0.5f;
// A camera whose near plane is closer than this would show the arrow inside the bow for
// its first frames, so the arrow shows only after kArrowShowDelay.
constexpr float kCloseNearPlane = 0.1f;
constexpr float kArrowShowDelay = 0.2f;
// The most a thrown projectile spins. [Units: radians / s]
constexpr float kMaxProjectileSpin = 10;

bool DeadzoneAiming(const WeaponBehavior& weapon) {
  return weapon.MouseLookComponent && weapon.MouseLookComponent->dzAiming;
}

// World-space radius: the local one times the larger horizontal scale, with signs dropped so a
// mirrored object gives no negative radius. A radius of 0.4 at scale (1, 1, 2) gives 0.8, and so a
// sweep sphere of 0.24. Without a CapsuleCollider the result is 0.5.
float CapsuleRadius(const WeaponBehavior& weapon) {
  const auto* capsule = weapon.FPSWalkerComponent ? dynamic_cast<const CapsuleCollider*>(weapon.FPSWalkerComponent->capsule) : nullptr;
  if (!capsule) return 0.5f;
  const Vec3 s = capsule->transform().lossyScale();
  return capsule->radius * std::max(std::abs(s.x), std::abs(s.z));
}

Collider* PlayerCapsule(const WeaponBehavior& weapon) {
  return weapon.FPSWalkerComponent ? dynamic_cast<Collider*>(weapon.FPSWalkerComponent->capsule) : nullptr;
}
}  // namespace

void ShotResolution::ResolveShot(const ShotRequest& shot) {
  if (!shot.weapon) return;
  switch (shot.kind) {
    case ShotKind::Pellet: Pellet(*shot.weapon); break;
    case ShotKind::MeleeSweep: Sweep(*shot.weapon, shot.quickAttack); break;
    case ShotKind::Launch: Launch(*shot.weapon); break;
  }
}

void ShotResolution::Pellet(WeaponBehavior& weapon) {
  const Vec3 d = weapon.SprayDirection();
  weapon.direction = d;
  const Vec3 aimed = weapon.weaponLookDirection + d;
  Physics& physics = PhysicsOf(world());
  const Vec3 from = weapon.CameraPosition();
  const std::optional<RaycastHit> hit =
      physics.Raycast(from, DeadzoneAiming(weapon) ? aimed : d, weapon.range, weapon.bulletMask);
  if (!hit) return;
  weapon.HitObject(*hit, aimed, false);
  // The water surface has been reported by now. A second ray goes on from there with `liquidMask`
  // and the full range again, so one pellet can report two hits.
  if (hit->collider->gameObject().CompareTag("Water")) {
    if (const std::optional<RaycastHit> below = physics.Raycast(hit->point, d, weapon.range, weapon.liquidMask)) {
      weapon.HitObject(*below, aimed, true);
    }
  }
}

void ShotResolution::Sweep(WeaponBehavior& weapon, bool quickAttack) {
  const Vec3 d = weapon.SprayDirection();
  weapon.direction = d;
  weapon.rangeAmt = quickAttack ? weapon.offhandMeleeRange : weapon.range;
  const float heightMod = weapon.FPSWalkerComponent ? weapon.FPSWalkerComponent->playerHeightMod : 0;
  const Vec3 along = weapon.weaponLookDirection + d;
  const Vec3 from = weapon.CameraPosition();
  Physics& physics = PhysicsOf(world());
  std::optional<RaycastHit> hit = physics.SphereCast(from, kSweepRadiusShare * CapsuleRadius(weapon), along,
                                                     SweepReach(weapon.rangeAmt, heightMod), weapon.bulletMask);
  // The thin ray is a second try for when the sphere finds nothing; it reaches `rangeAmt`, while
  // the sphere's reach comes from SweepReach. At most one hit is reported.
  if (!hit) hit = physics.Raycast(from, along, weapon.rangeAmt, weapon.bulletMask);
  if (hit) weapon.HitObject(*hit, d, false);
}

void ShotResolution::Launch(WeaponBehavior& weapon) {
  KeloObjectPool* pool = KeloObjectPool::instance;
  if (!pool) return;
  const Vec3 d = weapon.SprayDirection();
  weapon.direction = d;
  const bool deadzone = DeadzoneAiming(weapon);
  const Camera* camera = weapon.CameraControlComponent ? weapon.CameraControlComponent->gameObject().GetComponent<Camera>()
                                                       : MainCamera(world());
  const Transform& eye = camera ? camera->transform() : weapon.transform();
  const Vec3 at = eye.position() + eye.forward() * (deadzone ? kDeadzoneSpawnForward : weapon.projSpawnForward);
  GameObject* thrown = pool->SpawnPooledObj(weapon.projectilePoolIndex, at, eye.rotation());
  if (!thrown) return;
  weapon.projectile = thrown;
  // Covers inactive child colliders too, and comes before the force is applied, so the projectile
  // does not collide with the player who launches it.
  if (Collider* capsule = PlayerCapsule(weapon)) {
    for (Collider* c : thrown->GetComponentsInChildren<Collider>(true)) PhysicsOf(world()).IgnoreCollision(*c, *capsule);
  }

  if (auto* arrow = thrown->GetComponent<ArrowObject>()) {
    arrow->InitializeProjectile();
    arrow->damageAddAmt = weapon.fireHoldMult * arrow->damageAdd;
    arrow->velFactor = weapon.fireHoldMult;
    arrow->objectPoolIndex = weapon.projectilePoolIndex;
    arrow->visibleDelay = camera && camera->nearClipPlane < kCloseNearPlane && !deadzone ? kArrowShowDelay : 0;
  }

  auto* body = thrown->GetComponent<Rigidbody>();
  weapon.projBody = body;
  // A pooled object may still carry the motion of its last flight, so both velocities are zeroed
  // before the launch is added. With `pullProjectileForce` the strength grows with the hold: force
  // 30, minimum 5 and a multiplier of 0.5 give 20.
  if (body) {
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
    weapon.projectileForceAmt = weapon.pullProjectileForce
                                    ? weapon.projectileForce * weapon.fireHoldMult + weapon.minimumProjForce
                                    : weapon.projectileForce;
    // The force is the launch speed, whatever the projectile weighs.
    body->AddForce(d * weapon.projectileForceAmt, ForceMode::VelocityChange);
    // One positive setting is enough to enter. Each spin is drawn between its setting and 1.5
    // times it, so 4 gives 4 to 6 and 0 adds none.
    if (weapon.projRotUp > 0 || weapon.projRotSide > 0) {
      body->maxAngularVelocity = kMaxProjectileSpin;
      Random& r = random();
      body->AddRelativeTorque(kUp * r.Range(weapon.projRotSide, 1.5f * weapon.projRotSide), ForceMode::VelocityChange);
      body->AddRelativeTorque(kRight * r.Range(weapon.projRotUp, 1.5f * weapon.projRotUp), ForceMode::VelocityChange);
    }
  }

  // With a `fuseTime` of 4, a multiplier of 0 gives a fuse of 4.2 s, 0.5 gives 2.2 s and 1 gives
  // 0.2 s.
  if (auto* grenade = thrown->GetComponent<GrenadeObject>()) {
    // Holding the grenade longer shortens its fuse, down to 0.2 s at a full draw.
    grenade->fuseTimeAmt = weapon.fuseTime * (1 - weapon.fireHoldMult) + 0.2f;
    grenade->startTime = static_cast<float>(time().time);
    grenade->WeaponBehaviorComponent = &weapon;
    if (grenade->ExplosiveObjectComponent) grenade->ExplosiveObjectComponent->objectPoolIndex = weapon.projectilePoolIndex;
  }
  // Reset last, since the arrow's damage, the launch strength and the fuse above read the
  // multiplier. A launch that returned early leaves the hold as it was.
  weapon.fireHoldTimer = 0;
  weapon.fireHoldMult = 0;
}

void ShotResolution::Describe(ComponentType<ShotResolution>&) {}

HW_REGISTER_COMPONENT(ShotResolution);

}  // namespace hw
