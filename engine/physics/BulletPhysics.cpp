/*
 * Connects a World to the Bullet implementation held in Impl. Construction installs the object as
 * the world's physics backend and system, then takes in the components that are already enabled;
 * destruction undoes both and clears the components' links to the world. In between, components
 * enter and leave through Register and Unregister, PhysicsStep drives the simulation, and queries
 * are handed on to Impl. Changes to layer or pair filtering only alter the stored rules and raise
 * a shared flag, filtersChanged.
 */
#include "engine/physics/BulletWorld.h"

#include "engine/debug/DebugDraw.h"

namespace hw {

using namespace bullet;

// ---- the public face ---------------------------------------------------------------------------

BulletPhysics::BulletPhysics(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {
  SetPhysics(world, this);
  world.AddSystem(*this);
  // Picks up components enabled before this backend existed. A body can be registered here and
  // again through its colliders, so Add must accept one it already has.
  world.ForEachObject([this](GameObject& object) {
    for (Rigidbody* body : object.GetComponents<Rigidbody>()) {
      if (body->isActiveAndEnabled()) Register(*body);
    }
    for (Collider* collider : object.GetComponents<Collider>()) {
      if (collider->isActiveAndEnabled()) Register(*collider);
    }
  });
}

BulletPhysics::~BulletPhysics() {
  world_.RemoveSystem(*this);
  // Another backend may have been set since; only this one's own entry is cleared.
  if (physics::FindBackend(&world_) == this) SetPhysics(world_, nullptr);
  // The components can outlive this object, so none may keep pointing at a world it no longer
  // serves.
  for (auto& [collider, entry] : impl_->colliders) entry->collider->physicsWorld_ = nullptr;
  for (auto& [body, entry] : impl_->bodies) entry->body->physicsWorld_ = nullptr;
  for (auto& [joint, entry] : impl_->joints) entry->joint->physicsWorld_ = nullptr;
}

BulletPhysics* BulletPhysics::Of(const World* world) {
  // Gives null when the world has no backend or has one of another type.
  return dynamic_cast<BulletPhysics*>(physics::FindBackend(world));
}

Vec3 BulletPhysics::gravity() const { return impl_->gravity; }
void BulletPhysics::SetGravity(Vec3 gravity) {
  impl_->gravity = gravity;
  impl_->dynamics.setGravity(ToBt(gravity));
  // Resting bodies must notice the new pull.
  for (auto& [body, entry] : impl_->bodies) {
    // Bullet leaves sleeping bodies out of the simulation, so without waking them a body at rest
    // would ignore the change.
    if (entry->inWorld) entry->rigid->activate(true);
  }
}
bool BulletPhysics::queriesHitTriggers() const { return impl_->hitTriggers; }
void BulletPhysics::SetQueriesHitTriggers(bool hit) { impl_->hitTriggers = hit; }
bool BulletPhysics::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  return impl_->ignored.count(Impl::IgnoreKey(a, b)) != 0;
}
const LayerCollisionMatrix& BulletPhysics::layerCollisions() const { return impl_->matrix; }
void BulletPhysics::SetLayerCollision(int a, int b, bool collide) {
  // Setting the value already in force leaves filtersChanged alone.
  if (impl_->matrix.Collides(a, b) == collide) return;
  impl_->matrix.Set(a, b, collide);
  impl_->filtersChanged = true;
}
void BulletPhysics::SetIgnoreCollision(Collider& a, Collider& b, bool ignore) {
  const auto key = Impl::IgnoreKey(a, b);
  // Asking for the state the pair already has ends here, before either collider is registered.
  if (ignore == (impl_->ignored.count(key) != 0)) return;
  // Only colliders physics knows can be remembered: the entry's removal forgets the pair.
  Register(a);
  Register(b);
  if (ignore)
    impl_->ignored.insert(key);
  else
    impl_->ignored.erase(key);
  impl_->filtersChanged = true;
}

void BulletPhysics::PhysicsStep(World&, float fixedDeltaTime) { impl_->Step(fixedDeltaTime); }

void BulletPhysics::SyncTransforms() {
  impl_->Sync(false, 0);
  // Records the frame and step count at which the transforms were last brought in, and drops the
  // pending entries that this full sync has covered.
  impl_->syncedMoment = {world_.time.frameCount, impl_->stepsTaken};
  impl_->pending.clear();
}

void BulletPhysics::Advance(World&, float) {
  if (debug::Enabled()) impl_->DrawColliders();
}

void BulletPhysics::Register(Collider& collider) {
  impl_->Add(collider);
  collider.physicsWorld_ = &world_;
  // The attached body comes in with its collider, whichever of the two is registered first.
  if (Rigidbody* body = collider.attachedRigidbody()) Register(*body);
}
void BulletPhysics::Register(Rigidbody& body) {
  impl_->Add(body);
  body.physicsWorld_ = &world_;
}
// The pointer serves only as a lookup key and is not dereferenced here. An unknown collider is
// ignored, so a repeated call does nothing. Forget runs before the erase because it needs the
// entry.
void BulletPhysics::Unregister(const Collider* collider) {
  const auto found = impl_->colliders.find(collider);
  if (found == impl_->colliders.end()) return;
  impl_->Forget(*found->second);
  impl_->colliders.erase(found);
}
void BulletPhysics::Unregister(const Rigidbody* body) {
  const auto found = impl_->bodies.find(body);
  if (found == impl_->bodies.end()) return;
  impl_->Forget(*found->second);
  impl_->bodies.erase(found);
}
void BulletPhysics::Unregister(const CharacterJoint* joint) {
  const auto found = impl_->joints.find(joint);
  if (found == impl_->joints.end()) return;
  impl_->RemoveJoint(*found->second);
  impl_->joints.erase(found);
}

size_t BulletPhysics::colliderCount() const { return impl_->colliders.size(); }
size_t BulletPhysics::bodyCount() const { return impl_->bodies.size(); }
size_t BulletPhysics::jointCount() const {
  // Counts only joints that have a constraint: of three entries with one lacking it, the result is
  // 2.
  return static_cast<size_t>(std::count_if(impl_->joints.begin(), impl_->joints.end(),
                                           [](const auto& j) { return j.second->constraint != nullptr; }));
}

void BulletPhysics::Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter,
                         bool nearestOnly, std::vector<RaycastHit>& out) const {
  impl_->Cast(shape, direction, maxDistance, filter, nearestOnly, out);
}

void BulletPhysics::OverlapShape(const QueryShape& shape, const QueryFilter& filter,
                                 std::vector<Collider*>& out) const {
  impl_->Overlap(shape, filter, out);
}

// The caller owns the result, and letting it go removes physics from the world, so it must go
// before the world does.
std::unique_ptr<WorldSystem> StartPhysics(World& world) { return std::make_unique<BulletPhysics>(world); }

}  // namespace hw
