#pragma once
// World-space sizes and poses of collider shapes, shared by the Bullet backend, the
// static-geometry collection and the debug view (no Bullet here).
#include "platform/Physics.h"

#include <vector>

namespace hw::physics {

/// The backend SetPhysics set for `world`, without touching the world; null for none.
Physics* FindBackend(const World* world);

/// Where a collider's shape sits: its centre and axes in world space, scale applied to
/// the sizes below rather than to the pose.
struct ShapePose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

/// The pose of `collider`'s shape from its object's current transform.
ShapePose PoseOf(const Collider& collider);

/// Half sizes of a box collider in world units (scale applied).
Vec3 BoxHalfExtents(const BoxCollider& box);
/// Sphere radius in world units (largest scale axis).
float SphereRadius(const SphereCollider& sphere);
/// Capsule radius and half the distance between its end-cap centres, in world units;
/// `axis` is the checked local axis (0, 1 or 2).
struct CapsuleSize {
  float radius = 0;
  float halfSegment = 0;
  int axis = 1;
};
CapsuleSize CapsuleSizeOf(const CapsuleCollider& capsule);

/// The triangles of a shape as a closed hull, three vertices per triangle, in world
/// space. Spheres and capsules are coarse (8 × 6 segments).
void AppendTriangles(const Collider& collider, std::vector<Vec3>& out);
/// The shape's outline as line segments (pairs of points), in world space.
void AppendOutline(const Collider& collider, std::vector<Vec3>& out);

}  // namespace hw::physics
