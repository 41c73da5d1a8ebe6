#pragma once
// For the navigation baker: the world-space triangles of a scene's static colliders.
// (Written first, for the navigation engineer; the collection lives in
// StaticGeometry.cpp and depends only on platform/ types, not on Bullet.)
//
// "Static" means an enabled, solid (not trigger) collider on an object that is active by
// its own flag and its parents' (so a scene still being activated counts whole), with no
// Rigidbody on its object or its parents: a body, kinematic or not, moves, so it is
// left out. Boxes give their 12 triangles, mesh colliders their
// triangles; spheres and capsules give a coarse closed hull (a few dozen triangles),
// which is plenty for walkable-area baking.
#include "platform/Geometry.h"
#include "platform/Layers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

class World;
class Collider;

/// One collider's triangles, in world space.
struct StaticSurface {
  /// Three vertices per triangle, counter-clockwise seen from the outside (for boxes,
  /// spheres and capsules) or as the mesh gave them. [Units: world units]
  std::vector<Vec3> triangles;
  /// The collider's object's layer (0 to 31) and tag.
  int layer = 0;
  std::string tag;
  /// The object's path, for messages ("Level/Floor").
  std::string objectPath;
  /// Never null; valid until colliders are next destroyed (end of frame).
  const Collider* collider = nullptr;
};

/// Every static collider of the running scene whose layer is in `layers`, depth first
/// in scene order. Cost: walks every object once; a few hundred colliders take well
/// under a millisecond.
std::vector<StaticSurface> CollectStaticGeometry(const World& world, LayerMask layers = LayerMask::Everything());

/// The world-space triangles of one collider (any shape, static or not), as above.
std::vector<Vec3> ColliderTriangles(const Collider& collider);

/// Whether a collider counts as static scenery, as described at the top.
bool IsStaticCollider(const Collider& collider);

}  // namespace hw
