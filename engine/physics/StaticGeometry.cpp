#include "engine/physics/StaticGeometry.h"

#include "engine/physics/ColliderShapes.h"
#include "platform/World.h"

namespace hw {

namespace {
// Active by its own flags and its parents': a scene being activated counts its later
// objects too, which are not marked active in the tree until their turn comes.
bool ActiveBySelf(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (!o->activeSelf()) return false;
  }
  return true;
}
}  // namespace

bool IsStaticCollider(const Collider& collider) {
  const GameObject& object = collider.gameObject();
  return collider.enabled() && ActiveBySelf(object) && !collider.isTrigger && !object.destroyed() &&
         object.GetComponentInParent<Rigidbody>(true) == nullptr;
}

std::vector<Vec3> ColliderTriangles(const Collider& collider) {
  std::vector<Vec3> triangles;
  physics::AppendTriangles(collider, triangles);
  return triangles;
}

std::vector<StaticSurface> CollectStaticGeometry(const World& world, LayerMask layers) {
  std::vector<StaticSurface> surfaces;
  world.ForEachObject([&](GameObject& object) {
    if (!layers.Contains(object.layer())) return;
    for (Collider* collider : object.GetComponents<Collider>()) {
      if (!IsStaticCollider(*collider)) continue;
      StaticSurface surface;
      surface.triangles = ColliderTriangles(*collider);
      if (surface.triangles.empty()) continue;
      surface.layer = object.layer();
      surface.tag = object.tag();
      surface.objectPath = object.Path();
      surface.collider = collider;
      surfaces.push_back(std::move(surface));
    }
  });
  return surfaces;
}

}  // namespace hw
