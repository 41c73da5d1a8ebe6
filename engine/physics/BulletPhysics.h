#pragma once
// The physics world on Bullet: a WorldSystem that simulates the scene's colliders and
// bodies at the fixed step and answers the queries of platform/Physics.h.
//
// Make one after the World it serves and drop it before the World goes: it adds
// itself to the world's systems and becomes PhysicsOf(world) while it lives. Colliders
// and bodies already in the scene are picked up at once; later ones when enabled.
//
// Filtering is per Bullet object: a body's solid colliders form one compound object
// that collides by the layer of the body's object; an ignored pair between any of two
// objects' colliders keeps those objects apart. Trigger volumes and mesh colliders are
// objects of their own. Queries filter each collider by its own layer.
#include "platform/Physics.h"
#include "platform/World.h"

#include <memory>

namespace hw {

class BulletPhysics final : public Physics, public WorldSystem {
 public:
  explicit BulletPhysics(World& world);
  ~BulletPhysics() override;
  BulletPhysics(const BulletPhysics&) = delete;
  BulletPhysics& operator=(const BulletPhysics&) = delete;

  // Physics
  Vec3 gravity() const override;
  void SetGravity(Vec3 gravity) override;
  bool queriesHitTriggers() const override;
  void SetQueriesHitTriggers(bool hit) override;
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const override;
  void SyncTransforms() override;

  // WorldSystem
  void PhysicsStep(World& world, float fixedDeltaTime) override;
  void Advance(World& world, float deltaTime) override;

  /// Engine hooks from the components' enable calls and destructors.
  void Register(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(const Collider* collider);
  void Unregister(const Rigidbody* body);
  void Unregister(const CharacterJoint* joint);

  /// The Bullet backend of `world`, or null when it has another physics (or none).
  static BulletPhysics* Of(const World* world);

  /// Counts for the debug overlay and tests.
  size_t colliderCount() const;
  size_t bodyCount() const;
  size_t jointCount() const;

  struct Impl;

 protected:
  void Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter, bool nearestOnly,
            std::vector<RaycastHit>& out) const override;
  void OverlapShape(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out) const override;
  const LayerCollisionMatrix& layerCollisions() const override;
  void SetLayerCollision(int a, int b, bool collide) override;
  void SetIgnoreCollision(Collider& a, Collider& b, bool ignore) override;

 private:
  World& world_;
  std::unique_ptr<Impl> impl_;
};

/// The game's physics: the backend for `world`. Material files are read from the
/// world's content folder, like every asset of its colliders.
std::unique_ptr<WorldSystem> StartPhysics(World& world);

}  // namespace hw
