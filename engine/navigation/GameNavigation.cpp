#include "engine/navigation/GameNavigation.h"

#include "engine/navigation/NavSettings.h"
#include "engine/physics/StaticGeometry.h"
#include "platform/Physics.h"
#include "platform/World.h"

namespace hw {

namespace {

// Active in the tree once the scene runs: while a scene is being activated, objects later
// in scene order are not active yet, but their colliders already count.
bool WillBeActive(const GameObject& object) {
  if (!object.inScene() || object.destroyed()) return false;
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (!o->activeSelf()) return false;
  }
  return true;
}

// IsStaticCollider (engine/physics/StaticGeometry.h), judged by what the scene says
// rather than by calls the collider may not have had yet.
bool WillBeStatic(const Collider& collider) {
  return collider.enabled() && !collider.isTrigger && collider.attachedRigidbody() == nullptr;
}

}  // namespace

NavGeometry StaticNavGeometry(World& world, LayerMask layers) {
  NavGeometry geometry;
  world.ForEachObject([&](GameObject& object) {
    if (!layers.Contains(object.layer()) || !WillBeActive(object)) return;
    for (const Collider* collider : object.GetComponents<Collider>()) {
      if (WillBeStatic(*collider)) geometry.AddTriangles(ColliderTriangles(*collider));
    }
  });
  return geometry;
}

std::unique_ptr<WorldSystem> StartNavigation(World& world, ContentLibrary& content) {
  NavigationSystem::Options options;
  options.geometry = StaticNavGeometry;
  options.settings = SceneNavMeshSettings(content);
  options.cacheDir = DefaultNavMeshCacheDir();
  return std::make_unique<NavigationSystem>(world, std::move(options));
}

}  // namespace hw
