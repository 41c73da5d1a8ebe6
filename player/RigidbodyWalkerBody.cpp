#include "player/RigidbodyWalkerBody.h"

#include "platform/World.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
// The angle of a surface with this normal from level. [Units: degrees]
float SlopeOf(Vec3 normal) { return glm::degrees(std::acos(std::clamp(normal.y, -1.0f, 1.0f))); }
}  // namespace

RigidbodyWalkerBody::RigidbodyWalkerBody(Rigidbody& body, CapsuleCollider& capsule, float standingHeight)
    : body_(body), capsule_(capsule), standingHeight_(standingHeight) {
  body_.freezeRotation = true;
}

void RigidbodyWalkerBody::LimitUpwardSpeed(float limit) {
  Vec3 v = body_.velocity();
  if (v.y > limit) {
    v.y = limit;
    body_.SetVelocity(v);
  }
}

float RigidbodyWalkerBody::gravity() const { return glm::length(PhysicsOf(body_.world()).gravity()); }

void RigidbodyWalkerBody::SetCapsuleHeight(float height) {
  capsule_.height = height;
  capsule_.center = Vec3(0, (height - standingHeight_) / 2, 0);
}

// Moving, the smaller friction wins: averaged with a floor's 0.6, friction would take
// about 3.5 % off the walking speed every step.
void RigidbodyWalkerBody::SetMovingFriction(bool moving) {
  PhysicMaterial& m = capsule_.material;
  m.dynamicFriction = m.staticFriction = moving ? 0.1f : 1.0f;
  m.frictionCombine = moving ? PhysicMaterialCombine::Minimum : PhysicMaterialCombine::Maximum;
}

// The cast reaches just below the feet rather than `castLength` down, so a player is
// grounded only when standing and falls are measured from where the feet left the ground.
WalkerBody::Ground RigidbodyWalkerBody::ProbeGround([[maybe_unused]] float castLength, float rayLength,
                                                    float slopeLimit, LayerMask mask) {
  Ground g;
  Physics& physics = PhysicsOf(body_.world());
  const Vec3 centre = Centre();
  const float probeRadius = 0.9f * capsule_.radius;
  // From the capsule's centre down to just below its feet.
  const float rest = capsule_.height / 2 - probeRadius;
  const float reach = rest + kGroundSkin;
  // Cast further than needed and judge the distance, so the answer does not hang on
  // how exactly a cast that ends at the surface is reported.
  auto hit = physics.SphereCast(centre, probeRadius, -kUp, rayLength, mask, QueryTriggerInteraction::Ignore);
  if (hit && hit->distance <= reach) {
    g.grounded = true;
    // The probe touches at `hit->distance`; the capsule's lower cap (its own radius)
    // touching the same surface has its base this high.
    g.restHeight = centre.y - hit->distance + (capsule_.radius - probeRadius) * hit->normal.y - capsule_.radius;
    g.capsuleTooSteep = SlopeOf(hit->normal) > slopeLimit;
    g.tag = hit->gameObject().tag();
  }
  if (auto ray = physics.Raycast(centre, -kUp, rayLength, mask, QueryTriggerInteraction::Ignore)) {
    g.rayAngle = SlopeOf(ray->normal);
    if (g.tag.empty()) g.tag = ray->gameObject().tag();
  }
  return g;
}

bool RigidbodyWalkerBody::RoomToRise(float standingHeight, LayerMask mask) {
  const float r = 0.9f * capsule_.radius;
  const Vec3 feet(Position().x, feetHeight(), Position().z);
  const Vec3 low = feet + kUp * (capsule_.radius + 0.1f);
  const Vec3 high = feet + kUp * std::max(standingHeight - capsule_.radius, capsule_.radius + 0.1f);
  return !PhysicsOf(body_.world()).CheckCapsule(low, high, r, mask, QueryTriggerInteraction::Ignore);
}

WalkerBody::Obstacle RigidbodyWalkerBody::ObstacleAhead(Vec3 direction, float radius, float length, LayerMask mask) {
  // Above a small step, so the ground itself is never an obstacle.
  const Vec3 feet(Position().x, feetHeight(), Position().z);
  const Vec3 low = feet + kUp * (capsule_.radius + 0.25f);
  const Vec3 high = feet + kUp * std::max(capsule_.height - capsule_.radius, capsule_.radius + 0.25f);
  auto hit = PhysicsOf(body_.world()).CapsuleCast(low, high, radius, direction, length, mask,
                                                  QueryTriggerInteraction::Ignore);
  if (!hit) return Obstacle::None;
  return hit->rigidbody ? Obstacle::WithBody : Obstacle::Static;
}

}  // namespace hw
