// Building Bullet's objects from the scene's colliders, bodies and joints, and the step.
#include "engine/physics/BulletWorld.h"
#include "engine/debug/DebugDraw.h"

namespace hw {

using namespace bullet;

namespace bullet {

// Add stores the answer in shapeClass, so the casts run once per collider. Any other collider type
// gets None and never a shape.
ShapeKind ClassOf(const Collider& collider) {
  if (dynamic_cast<const BoxCollider*>(&collider)) return ShapeKind::Box;
  if (dynamic_cast<const SphereCollider*>(&collider)) return ShapeKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&collider)) return ShapeKind::Capsule;
  if (dynamic_cast<const MeshCollider*>(&collider)) return ShapeKind::Mesh;
  return ShapeKind::None;
}

// SyncCollider compares this key with the one last built to decide on a rebuild, so whatever
// BuildShape depends on has to show in it.
ShapeKey KeyOf(const Collider& collider, ShapeKind kind) {
  ShapeKey key;
  switch (kind) {
    case ShapeKind::None:
      break;
    case ShapeKind::Box:
      key.kind = ShapeKind::Box;
      key.size = physics::BoxHalfExtents(static_cast<const BoxCollider&>(collider));
      break;
    case ShapeKind::Sphere:
      key.kind = ShapeKind::Sphere;
      key.size = Vec3(physics::SphereRadius(static_cast<const SphereCollider&>(collider)));
      break;
    case ShapeKind::Capsule: {
      const physics::CapsuleSize size = physics::CapsuleSizeOf(static_cast<const CapsuleCollider&>(collider));
      key.kind = ShapeKind::Capsule;
      // Radius 0.5 and half segment 1 are stored as (0.5, 1, 0); BuildShape doubles the second to
      // height 2.
      key.size = Vec3(size.radius, size.halfSegment, 0);
      key.axis = size.axis;
      break;
    }
    case ShapeKind::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(collider).mesh;
      // A mesh without triangles keeps kind None and so takes no part.
      if (mesh.triangleCount() > 0) {
        key.kind = ShapeKind::Mesh;
        key.size = collider.transform().lossyScale();
        // The mesh is known by the address of its vertex data, so vertices changed in place leave
        // the key as it was.
        key.meshData = mesh.vertices().data();
      }
      break;
    }
  }
  // Non-finite sizes (bad content) build nothing rather than poison the broadphase.
  if (!std::isfinite(key.size.x) || !std::isfinite(key.size.y) || !std::isfinite(key.size.z))
    key.kind = ShapeKind::None;
  return key;
}

// Friction and bounce of two touching colliders by their materials' combine rules.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                      const btCollisionObjectWrapper* wrap1, int, int index1) {
  const ColliderEntry* a = ColliderAt(wrap0->getCollisionObject(), index0);
  const ColliderEntry* b = ColliderAt(wrap1->getCollisionObject(), index1);
  // Leaves the values Bullet combined by itself when either side has no collider entry.
  if (!a || !b) return false;
  const PhysicMaterial& ma = a->collider->material;
  const PhysicMaterial& mb = b->collider->material;
  cp.m_combinedFriction = CombineFriction(ma, mb);
  cp.m_combinedRestitution = CombineMaterialValue(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
  return true;
}

// A root object has depth 0. WriteBack sorts by this so that parents are written before their
// children.
int Depth(const GameObject& object) {
  int depth = 0;
  for (const GameObject* o = object.parent(); o; o = o->parent()) ++depth;
  return depth;
}

}  // namespace bullet

// Bullet's world holds plain pointers to all of these, so each must be taken out before its entry
// frees it. Constraints go first because they refer to the rigid bodies.
BulletPhysics::Impl::~Impl() {
  for (auto& [joint, entry] : joints) {
    if (entry->constraint) dynamics.removeConstraint(entry->constraint.get());
  }
  for (auto& [body, entry] : bodies) {
    if (entry->inWorld) dynamics.removeRigidBody(entry->rigid.get());
  }
  for (auto& [collider, entry] : colliders) {
    if (entry->object && entry->object->getBroadphaseHandle()) dynamics.removeCollisionObject(entry->object.get());
  }
  for (auto& group : groups) {
    if (group->inWorld) dynamics.removeRigidBody(group->rigid.get());
  }
}

// Tested from cheapest to dearest: owner tags, triggers, layers, then ignored pairs. The last
// compares every collider of one object with every collider of the other, up to 100 lookups for
// two objects of ten, so an empty list returns early.
bool BulletPhysics::Impl::PairCollides(const btCollisionObject* a, const btCollisionObject* b) const {
  const Owner* oa = OwnerOf(a);
  const Owner* ob = OwnerOf(b);
  if (!oa || !ob) return false;
  if ((oa->collider && oa->collider->role == Role::Trigger) || (ob->collider && ob->collider->role == Role::Trigger))
    return false;
  if (!matrix.Collides(LayerOfObject(a), LayerOfObject(b))) return false;
  if (ignored.empty()) return true;
  return !AnyColliderOf(a, [&](const ColliderEntry* x) {
    return AnyColliderOf(b, [&](const ColliderEntry* y) { return ignored.count(IgnoreKey(*x->collider, *y->collider)) != 0; });
  });
}

// Bullet keeps a collision algorithm with its contacts for each overlapping pair. Dropping them
// makes pairs start afresh, so contacts found under the old layers or ignore list do not linger.
void BulletPhysics::Impl::ResetPairs() {
  btOverlappingPairCache* cache = dynamics.getPairCache();
  const btCollisionObjectArray& objects = dynamics.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (objects[i]->getBroadphaseHandle()) cache->cleanProxyFromPairs(objects[i]->getBroadphaseHandle(), &dispatcher);
  }
  filtersChanged = false;
}

// May be called again for a known collider: the entry and its `order` stay, and it is only queued
// once more. The owner link is how a Bullet object's user pointer leads back to the entry.
ColliderEntry& BulletPhysics::Impl::Add(Collider& collider) {
  auto& slot = colliders[&collider];
  if (!slot) {
    slot = std::make_unique<ColliderEntry>();
    slot->collider = &collider;
    slot->order = nextOrder++;
    slot->owner.collider = slot.get();
    slot->shapeClass = ClassOf(collider);
    colliderList.push_back(slot.get());
  }
  // Queued even when already known, so that the next query picks up a change without a full sync;
  // the search keeps it from being queued twice.
  if (std::find(pending.begin(), pending.end(), slot.get()) == pending.end()) pending.push_back(slot.get());
  return *slot;
}

// Creates the rigid body with mass 1 and an empty shape, outside the world. RebuildCompound gives
// it its real shape and SyncBodySettings its mass and its place in the world.
BodyEntry& BulletPhysics::Impl::Add(Rigidbody& body) {
  auto& slot = bodies[&body];
  if (!slot) {
    slot = std::make_unique<BodyEntry>();
    slot->body = &body;
    slot->order = nextOrder++;
    slot->owner.body = slot.get();
    slot->motion = std::make_unique<btDefaultMotionState>();
    btRigidBody::btRigidBodyConstructionInfo info(1, slot->motion.get(), &slot->empty);
    slot->rigid = std::make_unique<btRigidBody>(info);
    slot->rigid->setUserPointer(&slot->owner);
    // Bullet runs its contact-added callback only for objects with this flag, and the materials'
    // combine rules depend on it.
    slot->rigid->setCollisionFlags(slot->rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    bodyList.push_back(slot.get());
    // Colliders below it may belong to it now.
    ++attachmentEpoch;
  }
  return *slot;
}

// A broadphase handle is present just while the object is in the world, so it serves as the test.
// Shape and role are left alone.
void BulletPhysics::Impl::RemoveOwnObject(ColliderEntry& entry) {
  if (entry.object && entry.object->getBroadphaseHandle()) dynamics.removeCollisionObject(entry.object.get());
  entry.object.reset();
}

// The old shape is moved aside and not freed, because a compound or rigid body may still point at
// it until it is rebuilt. The triangles are kept as well, since a Bullet mesh shape reads them
// without owning them.
void BulletPhysics::Impl::RetireShape(ColliderEntry& entry) {
  if (entry.shape) retiredShapes.push_back(std::move(entry.shape));
  if (entry.triangles) retiredTriangles.push_back(std::move(entry.triangles));
  entry.key = {};
}

// Undoes the collider's part in the world but keeps its shape and key, so SyncCollider can reuse
// them when only the role or body changes.
void BulletPhysics::Impl::Detach(ColliderEntry& entry) {
  RemoveOwnObject(entry);
  if (entry.body) {
    entry.body->dirty = true;
    if (entry.body->group) entry.body->group->dirty = true;
    for (ColliderEntry*& part : entry.body->parts) {
      // Cleared and not erased: PlaceParts relies on part i matching child i of the compound.
      if (part == &entry) part = nullptr;
    }
  }
  entry.role = Role::None;
  entry.body = nullptr;
}

// Takes the entry out of the lists and sets that name it but leaves the owning slot in
// `colliders`, so the caller still has to drop that. The ragdoll must be dissolved before Detach,
// which clears entry.body.
void BulletPhysics::Impl::Forget(ColliderEntry& entry) {
  // A held ragdoll's compound must not point at a collider that is going.
  if (entry.body && entry.body->group) Dissolve(*entry.body->group);
  Detach(entry);
  RetireShape(entry);
  std::erase(pending, &entry);
  std::erase(colliderList, &entry);
  for (ColliderEntry* other : colliderList) std::erase(other->inside, &entry);
  std::erase_if(touching, [&](const auto& pair) { return pair.first == &entry || pair.second == &entry; });
  for (auto it = ignored.begin(); it != ignored.end();) {
    // Ignored pairs are keyed by address, so a pair left behind could apply to a later collider
    // created at the same address.
    it = (it->first == entry.collider || it->second == entry.collider) ? ignored.erase(it) : std::next(it);
  }
}

// Removes the constraint only. The entry stays, so SyncJoints can build a new one once both bodies
// are back.
void BulletPhysics::Impl::RemoveJoint(JointEntry& entry) {
  if (entry.constraint) dynamics.removeConstraint(entry.constraint.get());
  entry.constraint.reset();
}

// Takes out a body that went inactive or is joining a held ragdoll. Its entry, shape and settings
// remain, and SyncBodySettings adds it again later.
void BulletPhysics::Impl::RemoveFromWorld(BodyEntry& entry) {
  if (entry.group) Dissolve(*entry.group);
  if (!entry.inWorld) return;  // its constraints went when it left the world
  for (JointEntry* j : jointList) {
    // A constraint refers to both rigid bodies, so it must leave the world before either of them
    // does.
    if (j->a == &entry || j->b == &entry) RemoveJoint(*j);
  }
  dynamics.removeRigidBody(entry.rigid.get());
  entry.inWorld = false;
}

// Constraints and the rigid body leave the world first, then joints and colliders let go of the
// entry. The owning slot in `bodies` is left to the caller.
void BulletPhysics::Impl::Forget(BodyEntry& entry) {
  if (entry.group) Dissolve(*entry.group);
  for (JointEntry* j : jointList) {
    if (j->a == &entry || j->b == &entry) RemoveJoint(*j);
  }
  if (entry.inWorld) dynamics.removeRigidBody(entry.rigid.get());
  entry.inWorld = false;
  for (JointEntry* j : jointList) {
    if (j->b == &entry) {
      // A joint on another body that was connected to this one is broken for good: SyncJoints and
      // FindJoints both pass over broken joints when they look at connectedBody.
      j->broken = true;
      j->b = nullptr;
      j->a = nullptr;
    }
  }
  // These joints sit on the body itself. `joints` owns the entries, so erasing there frees the
  // entry and the list must drop its pointer in the same pass.
  std::erase_if(jointList, [&](JointEntry* j) {
    if (j->a != &entry) return false;
    j->joint->physicsWorld_ = nullptr;
    joints.erase(j->joint);
    return true;
  });
  for (ColliderEntry* c : colliderList) {
    if (c->body == &entry) Detach(*c);
    if (c->attachedEntry == &entry) {
      c->attachedEntry = nullptr;
      // The largest uint64 stands for "not looked up", so AttachedBody asks the collider again.
      c->attachedAt = ~uint64_t{0};
    }
  }
  std::erase(bodyList, &entry);
  // Makes each cached attachment stale, as a collider below this body may now belong to one
  // further up.
  ++attachmentEpoch;
  regroup = true;
}

void BulletPhysics::Impl::Forget(JointEntry& entry) {
  RemoveJoint(entry);
  std::erase(jointList, &entry);
  regroup = true;
}

// Expects a key from KeyOf for the same collider. With kind None the old shape is retired and
// nothing takes its place.
void BulletPhysics::Impl::BuildShape(ColliderEntry& entry, const ShapeKey& key) {
  RetireShape(entry);
  // Has to follow RetireShape, which clears the key.
  entry.key = key;
  switch (key.kind) {
    case ShapeKind::None:
      return;
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(key.size));
      // Bullet keeps the margin inside the box, so it must stay below the smallest half extent.
      // For half extents (0.5, 0.5, 0.01) it is at most 0.005.
      box->setMargin(std::min(kBoxMargin, 0.5f * std::min({key.size.x, key.size.y, key.size.z})));
      entry.shape = std::move(box);
      return;
    }
    case ShapeKind::Sphere:
      entry.shape = std::make_unique<btSphereShape>(key.size.x);
      return;
    case ShapeKind::Capsule: {
      const float radius = key.size.x, height = 2 * key.size.y;
      if (key.axis == 0)
        entry.shape = std::make_unique<btCapsuleShapeX>(radius, height);
      else if (key.axis == 2)
        entry.shape = std::make_unique<btCapsuleShapeZ>(radius, height);
      else
        entry.shape = std::make_unique<btCapsuleShape>(radius, height);
      return;
    }
    case ShapeKind::Mesh: {
      const auto& mesh = static_cast<const MeshCollider&>(*entry.collider).mesh;
      const auto vertices = mesh.vertices();
      const auto indices = mesh.indices();
      // 32-bit indices, and vertices of three components.
      entry.triangles = std::make_unique<btTriangleMesh>(true, false);
      // Leftover indices are ignored: 7 indices give two triangles.
      for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // The scale is baked into the vertices, which is why it is part of the key and a change of
        // scale rebuilds the mesh.
        entry.triangles->addTriangle(ToBt(vertices[indices[i]] * key.size), ToBt(vertices[indices[i + 1]] * key.size),
                                     ToBt(vertices[indices[i + 2]] * key.size));
      }
      auto shape = std::make_unique<btBvhTriangleMeshShape>(entry.triangles.get(), true);
      shape->setMargin(kMeshMargin);
      entry.shape = std::move(shape);
      return;
    }
  }
}

// An unmoved object returns early, which spares the broadphase update. The interpolation pose is
// set too, so no movement is left between the two poses.
void BulletPhysics::Impl::PlaceOwnObject(ColliderEntry& entry) {
  if (!entry.object) return;
  const btTransform pose = OwnPose(entry);
  if (SamePose(pose, entry.object->getWorldTransform())) return;
  entry.object->setWorldTransform(pose);
  entry.object->setInterpolationWorldTransform(pose);
  // Without a fresh box, queries would still look for the object at its old place.
  dynamics.updateSingleAabb(entry.object.get());
}

// Needs entry.shape to be built already. Serves scenery, triggers and the meshes of kinematic
// bodies; the other solid colliders go into their body's compound.
void BulletPhysics::Impl::MakeOwnObject(ColliderEntry& entry, Role role) {
  entry.role = role;
  if (!entry.object) {
    entry.object = std::make_unique<btCollisionObject>();
    entry.object->setUserPointer(&entry.owner);
  }
  entry.object->setCollisionShape(entry.shape.get());
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (role == Role::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  // A mesh on a kinematic body moves with it, so it is kinematic here and, below, kept from
  // falling asleep.
  if (role == Role::BodyMesh) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (role == Role::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT;
  entry.object->setCollisionFlags(flags);
  entry.object->setActivationState(role == Role::BodyMesh ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  const btTransform pose = OwnPose(entry);
  entry.object->setWorldTransform(pose);
  entry.object->setInterpolationWorldTransform(pose);
  if (!entry.object->getBroadphaseHandle()) {
    // Triggers sit in the static group: they never make broadphase pairs, which is
    // fine as their overlaps are found by contact tests.
    const int group = role == Role::Trigger ? btBroadphaseProxy::SensorTrigger : btBroadphaseProxy::StaticFilter;
    // Leaves out the static group, so scenery is never paired with scenery.
    const int mask = role == Role::Trigger ? 0 : (btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    dynamics.addCollisionObject(entry.object.get(), group, mask);
  }
}

// The cached answer holds while attachmentEpoch stands still, which avoids asking the collider on
// every sync.
Rigidbody* BulletPhysics::Impl::AttachedBody(ColliderEntry& entry) {
  if (entry.attachedAt != attachmentEpoch) {
    entry.attached = entry.collider->attachedRigidbody();
    // Add registers a body that was not known yet, so a collider can be synced before its body has
    // been registered.
    entry.attachedEntry = entry.attached ? &Add(*entry.attached) : nullptr;
    // Looked up as of now, even when that made a new body (which moved the epoch on).
    entry.attachedAt = attachmentEpoch;
  }
  return entry.attached;
}

// Works out the role, body and shape key the collider should have now, compares them with what was
// built, and rebuilds only on a difference. It runs for each collider in a full sync, so the
// unchanged path has to stay cheap.
void BulletPhysics::Impl::SyncCollider(ColliderEntry& entry) {
  Collider& collider = *entry.collider;
  const bool active = collider.isActiveAndEnabled();
  Rigidbody* body = active ? AttachedBody(entry) : nullptr;
  BodyEntry* bodyEntry = body ? entry.attachedEntry : nullptr;
  // An inactive collider gets the empty key and role None, so the comparison below fails once, its
  // object is removed and its shape retired.
  const ShapeKey key = active ? KeyOf(collider, entry.shapeClass) : ShapeKey{};
  const int layer = collider.gameObject().layer();
  if (layer != entry.layer) {
    // A layer change alone rebuilds nothing; it only asks for the pairs to be judged again.
    entry.layer = layer;
    filtersChanged = true;
  }

  Role role = Role::None;
  if (active && key.kind != ShapeKind::None) {
    // Being a trigger wins over everything else: a trigger below a body has its own object and
    // never enters the compound.
    if (collider.isTrigger)
      role = Role::Trigger;
    else if (!bodyEntry)
      role = Role::Static;
    else if (key.kind == ShapeKind::Mesh)
      role = body->isKinematic ? Role::BodyMesh : Role::None;
    else
      role = Role::BodyPart;
    if (key.kind == ShapeKind::Mesh && bodyEntry && !body->isKinematic && !collider.isTrigger &&
        !entry.refusedReported) {
      log::Error("{}: a mesh collider needs a kinematic body (or none); it takes no part",
                 collider.gameObject().Path());
      // Reported once per collider, as this code runs on every sync.
      entry.refusedReported = true;
    }
  }

  // Nothing to rebuild. An object of its own only follows its transform here; parts of a body are
  // moved by PlaceParts or PlaceGroup.
  if (role == entry.role && bodyEntry == entry.body && key == entry.key) {
    if (entry.object) PlaceOwnObject(entry);
    return;
  }
  Detach(entry);
  // A box that merely becomes a trigger has the same key and keeps its shape.
  if (key != entry.key || !entry.shape) BuildShape(entry, key);
  // Stored even when the role is None. Otherwise a refused mesh would differ from its entry on
  // each sync and be detached again every time.
  entry.body = bodyEntry;
  if (role == Role::None) return;
  if (role == Role::BodyPart) {
    entry.role = role;
    // A body part has no object here; the body's next RebuildCompound takes it in.
    bodyEntry->dirty = true;
    if (bodyEntry->group) bodyEntry->group->dirty = true;
    return;
  }
  MakeOwnObject(entry, role);
}

// Gathers the body's parts, finds its centre, builds the compound around that centre and leaves
// the rigid body outside the world. SyncBodySettings must follow to add it back.
void BulletPhysics::Impl::RebuildCompound(BodyEntry& entry) {
  std::vector<ColliderEntry*> parts;
  for (ColliderEntry* c : colliderList) {
    if (c->body == &entry && c->role == Role::BodyPart && c->shape) parts.push_back(c);
  }
  const Transform& t = BodyObject(entry).transform;
  const Quat inverse = glm::inverse(t.rotation());
  Vec3 centre(0);
  // The centre is the plain mean of the part positions in the body's space, not weighted by size:
  // parts at x = 0 and x = 2 give x = 1.
  for (ColliderEntry* part : parts) centre += inverse * (physics::PoseOf(*part->collider).position - t.position());
  entry.body->localCenterOfMass_ = parts.empty() ? Vec3(0) : centre / static_cast<float>(parts.size());

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
  // Must come after localCenterOfMass_ is stored, as Bullet puts a rigid body's origin at its
  // centre of mass. WriteBack subtracts the same offset again.
  const btTransform frameInverse = BodyFrame(entry).inverse();
  for (ColliderEntry* part : parts) {
    const physics::ShapePose pose = physics::PoseOf(*part->collider);
    compound->addChildShape(frameInverse * MakeTransform(pose.position, pose.rotation), part->shape.get());
  }
  entry.parts = std::move(parts);
  const bool wasInWorld = entry.inWorld;
  // Bullet keeps a box and contacts made for the old shape, so the body leaves the world before
  // the shape is swapped.
  if (wasInWorld) dynamics.removeRigidBody(entry.rigid.get());
  entry.inWorld = false;
  // A lone part is its own mean, so it always sits at the centre; if it is not turned against the
  // body either, its shape can be used without a compound around it.
  entry.direct = entry.parts.size() == 1 && SamePose(compound->getChildTransform(0), btTransform::getIdentity());
  btCollisionShape* shape = compound.get();
  if (entry.parts.empty())
    shape = &entry.empty;
  else if (entry.direct)
    shape = entry.parts.front()->shape.get();
  entry.rigid->setCollisionShape(shape);
  // Frees the old compound, which is possible only now that the rigid body points at the new
  // shape.
  entry.compound = std::move(compound);
  // Fast small bodies (arrows, thrown grenades) sweep their path so they cannot pass
  // through a thin wall between two steps.
  if (!entry.parts.empty()) {
    btVector3 low, high;
    shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 size = high - low;
    const float smallest = std::max(0.01f, static_cast<float>(std::min({size.x(), size.y(), size.z()})));
    // With a smallest side of 0.2, the sweep starts once a step moves the body more than 0.1, and
    // it uses a sphere of radius 0.08.
    entry.rigid->setCcdMotionThreshold(0.5f * smallest);
    entry.rigid->setCcdSweptSphereRadius(0.4f * smallest);
  }
  entry.builtMass = -1;  // mass properties depend on the shape
  entry.dirty = false;
  const btTransform frame = BodyFrame(entry);
  // The world, interpolation and motion state poses all agree, so the rebuild itself does not look
  // like movement.
  entry.rigid->setWorldTransform(frame);
  entry.rigid->setInterpolationWorldTransform(frame);
  entry.motion->setWorldTransform(frame);
  // Records the object's own pose, not the centre frame, because PlaceBody compares it with the
  // Transform to detect a teleport.
  entry.lastWritten = MakeTransform(t.position(), t.rotation());
}

// Follows colliders that moved relative to their body without rebuilding the compound. It relies
// on parts and compound children sharing their indices.
void BulletPhysics::Impl::PlaceParts(BodyEntry& entry) {
  if (!entry.compound || entry.parts.empty()) return;
  const btTransform frameInverse = BodyFrame(entry).inverse();
  bool moved = false;
  for (size_t i = 0; i < entry.parts.size(); ++i) {
    // Detach left a gap here; the dirty flag it set brings a rebuild.
    if (!entry.parts[i]) continue;
    const physics::ShapePose pose = physics::PoseOf(*entry.parts[i]->collider);
    const btTransform local = frameInverse * MakeTransform(pose.position, pose.rotation);
    if (!SamePose(local, entry.compound->getChildTransform(static_cast<int>(i)))) {
      if (entry.direct) {
        entry.dirty = true;  // off the centre now: rebuilt as a compound at the next sync
        return;
      }
      // The last argument puts off recomputing the compound's box, which is then done once after
      // the loop.
      entry.compound->updateChildTransform(static_cast<int>(i), local, false);
      moved = true;
    }
  }
  if (moved) entry.compound->recalculateLocalAabb();
}

// Applies mass, kinematic state and rotation freeze, and is the step that puts a body into the
// world. The values last applied are kept in the built fields, so an unchanged body returns early.
void BulletPhysics::Impl::SyncBodySettings(BodyEntry& entry) {
  Rigidbody& body = *entry.body;
  float mass = body.mass;
  // Written as a negation so that NaN, for which every comparison is false, is refused too.
  if (!(mass > 0) || !std::isfinite(mass)) {
    if (!entry.badMassReported) {
      log::Error("{}: Rigidbody mass {} is not above 0; 1 is used", BodyObject(entry).Path(), mass);
      entry.badMassReported = true;
    }
    mass = 1;
  }
  btRigidBody& rigid = *entry.rigid;
  if (entry.inWorld && entry.builtKinematic == body.isKinematic && entry.builtMass == mass &&
      entry.builtFreeze == body.freezeRotation) {
    return;
  }
  // Bullet picks the collision group when a body is added, according to whether it is kinematic or
  // dynamic, so a change needs a removal and a new add.
  if (entry.inWorld) dynamics.removeRigidBody(&rigid);
  int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (body.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rigid.setCollisionFlags(flags);
  btVector3 inertia(0, 0, 0);
  if (!body.isKinematic) {
    // A body without colliders has no shape to take inertia from. It gets a tenth of its mass on
    // each axis, for example 1 for a mass of 10, so that torque still turns it by a finite amount.
    if (entry.parts.empty())
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    else
      rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
  }
  // Bullet treats mass 0 as immovable by forces, which a kinematic body must be.
  rigid.setMassProps(body.isKinematic ? 0 : mass, inertia);
  rigid.updateInertiaTensor();
  rigid.setAngularFactor(body.freezeRotation ? 0 : 1);
  if (body.isKinematic) {
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
  }
  rigid.setActivationState(body.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  // setActivationState does not change a body that is in DISABLE_DEACTIVATION, so the forced call
  // is needed when a kinematic body becomes dynamic and should be able to sleep again.
  rigid.forceActivationState(body.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  rigid.setDeactivationTime(0);
  dynamics.addRigidBody(&rigid);
  entry.inWorld = true;
  entry.builtKinematic = body.isKinematic;
  entry.builtMass = mass;
  entry.builtFreeze = body.freezeRotation;
}

// A kinematic body follows its Transform or its requested move; a dynamic one belongs to Bullet
// unless the game moved it. With `forStep` false the move requests are kept, so the step still
// finds them.
void BulletPhysics::Impl::PlaceBody(BodyEntry& entry, bool forStep) {
  Rigidbody& body = *entry.body;
  btRigidBody& rigid = *entry.rigid;
  const Transform& t = BodyObject(entry).transform;
  if (body.isKinematic) {
    // A requested move wins over the Transform. WriteBack copies it to the Transform after the
    // step and clears it there.
    const Vec3 position = body.movePosition_.value_or(t.position());
    const Quat rotation = body.moveRotation_.value_or(t.rotation());
    const btTransform frame = BodyFrame(entry, position, rotation);
    // Bullet reads a kinematic body's target from its motion state during the step.
    entry.motion->setWorldTransform(frame);
    if (!forStep) {
      // Queries see the new pose at once; the step still works out the velocity from
      // the pose before it.
      rigid.setWorldTransform(frame);
      dynamics.updateSingleAabb(&rigid);
    }
    return;
  }
  const btTransform objectPose = MakeTransform(t.position(), t.rotation());
  // lastWritten is the object pose last agreed with Bullet, so any difference means the game has
  // set the Transform since.
  const bool teleported = !SamePose(objectPose, entry.lastWritten) || body.movePosition_ || body.moveRotation_;
  if (!teleported) return;
  const btTransform frame =
      BodyFrame(entry, body.movePosition_.value_or(t.position()), body.moveRotation_.value_or(t.rotation()));
  rigid.setWorldTransform(frame);
  rigid.setInterpolationWorldTransform(frame);
  entry.motion->setWorldTransform(frame);
  dynamics.updateSingleAabb(&rigid);
  entry.lastWritten = objectPose;
  if (forStep) {
    body.movePosition_.reset();
    body.moveRotation_.reset();
    // A sleeping body would otherwise hang at its new place, even in mid-air.
    rigid.activate(true);
  }
}

// Velocities that were set are applied before the queued pushes, so a push from the same frame
// adds to the new velocity and is not overwritten by it. It must run after SyncBodySettings,
// because gravity and the mass-free pushes use the mass set there.
void BulletPhysics::Impl::ApplyPushes(BodyEntry& entry, float dt) {
  Rigidbody& body = *entry.body;
  btRigidBody& rigid = *entry.rigid;
  if (body.isKinematic) {
    body.queued_.clear();
    body.velocitySet_ = body.angularVelocitySet_ = false;
    return;
  }
  // Bullet's damping is a share of the velocity, so drag is limited to the range 0 to 1.
  rigid.setDamping(std::clamp(body.drag, 0.f, 1.f), std::clamp(body.angularDrag, 0.f, 1.f));
  const btVector3 g = body.useGravity ? ToBt(gravity) : btVector3(0, 0, 0);
  // Without this flag Bullet would replace the body's gravity with the world's when the body is
  // added again, and useGravity would have no effect.
  rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rigid.setGravity(g);
  bool woken = body.wakeUpAsked_ || !body.queued_.empty() || body.velocitySet_ || body.angularVelocitySet_;
  if (body.velocitySet_) rigid.setLinearVelocity(ToBt(body.velocity_));
  // The angular factor is 0 for a body with frozen rotation, which cancels any spin asked for.
  if (body.angularVelocitySet_) rigid.setAngularVelocity(ToBt(body.angularVelocity_) * rigid.getAngularFactor());
  const float mass = entry.builtMass;
  const btVector3 centre = rigid.getCenterOfMassPosition();
  for (const Rigidbody::QueuedPush& push : body.queued_) {
    const btVector3 value = ToBt(push.value);
    using Kind = Rigidbody::QueuedPush::Kind;
    if (push.kind == Kind::Torque) {
      switch (push.mode) {
        case ForceMode::Force:
          rigid.applyTorque(value);
          break;
        case ForceMode::Impulse:
          rigid.applyTorqueImpulse(value);
          break;
        case ForceMode::Acceleration:
          // Changes the spin directly, so inertia plays no part: 4 along y with dt 0.02 adds 0.08.
          rigid.setAngularVelocity(rigid.getAngularVelocity() + value * dt * rigid.getAngularFactor());
          break;
        case ForceMode::VelocityChange:
          rigid.setAngularVelocity(rigid.getAngularVelocity() + value * rigid.getAngularFactor());
          break;
      }
      continue;
    }
    // Bullet wants the point of attack relative to the centre of mass. Other pushes act at the
    // centre and cause no spin.
    const btVector3 offset = push.kind == Kind::ForceAtPosition ? ToBt(push.position) - centre : btVector3(0, 0, 0);
    switch (push.mode) {
      case ForceMode::Force:
        rigid.applyForce(value, offset);
        break;
      case ForceMode::Acceleration:
        // Multiplying by the mass cancels Bullet's division by it. Forces gather here and act
        // during the step, while impulses change the velocity at once.
        rigid.applyForce(value * mass, offset);
        break;
      case ForceMode::Impulse:
        rigid.applyImpulse(value, offset);
        break;
      case ForceMode::VelocityChange:
        // For a mass of 5 a change of 2 becomes an impulse of 10, which Bullet turns back into a
        // speed of 2.
        rigid.applyImpulse(value * mass, offset);
        break;
    }
  }
  body.queued_.clear();
  body.velocitySet_ = body.angularVelocitySet_ = body.wakeUpAsked_ = false;
  // Bullet does not move a sleeping body, so any push, set velocity or wake request has to wake
  // it.
  if (woken) rigid.activate(true);
  ClampSpin(entry);
}

// Takes each joint through its stages: settle which body it joins, check that both ends are
// usable, measure the frames, then build the constraint. It runs after the bodies are placed,
// because the frames come from their poses.
void BulletPhysics::Impl::SyncJoints(bool forStep) {
  for (JointEntry* entry : jointList) {
    CharacterJoint& j = *entry->joint;
    // Until a constraint holds, the connected body named now is the one it joins.
    if (!entry->constraint && !entry->broken && entry->a) {
      Rigidbody* want = j.connectedBody;
      if ((entry->b ? entry->b->body : nullptr) != want) {
        entry->b = want ? &Add(*want) : nullptr;
        entry->framesKnown = false;
        regroup = true;
        if (entry->b == entry->a) {
          log::Error("{}: CharacterJoint is connected to its own body", BodyObject(*entry->a).Path());
          entry->a = nullptr;
        }
      }
    }
    const bool enabled = j.isActiveAndEnabled();
    if (enabled != entry->enabledBefore) {
      entry->enabledBefore = enabled;
      regroup = true;
    }
    BodyEntry* a = entry->a;
    BodyEntry* b = entry->b;
    entry->ready = !entry->broken && Held(a) && (!b || Held(b)) && enabled;
    if (!entry->ready) {
      RemoveJoint(*entry);
      // The rest pose is measured anew when the joint becomes usable again.
      entry->framesKnown = false;
      continue;
    }
    if (!entry->framesKnown) {
      // Frames from the poses the bodies have now: that pose is the joint's rest pose.
      const Transform& t = j.transform();
      const Vec3 twist = Ray::Normalised(t.rotation() * j.axis);
      Vec3 swing = t.rotation() * j.swingAxis;
      // Takes the twist part out of the swing axis to make the two perpendicular: twist (1,0,0)
      // and swing (1,1,0) give (0,1,0). Parallel axes leave nothing, which the test below reports.
      swing = Ray::Normalised(swing - twist * glm::dot(swing, twist));
      if (twist == Vec3(0) || swing == Vec3(0)) {
        log::Error("{}: CharacterJoint axis and swing axis must be two different directions", t.gameObject().Path());
        entry->a = nullptr;
        entry->ready = false;
        continue;
      }
      const Vec3 third = glm::cross(twist, swing);
      // btMatrix3x3 takes its values row by row, so twist, swing and third end up as the columns,
      // the joint's x, y and z axes.
      const btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z, third.z);
      const btTransform pivot(basis, ToBt(t.TransformPoint(j.anchor)));
      entry->frameInA = BodyFrame(*a).inverse() * pivot;
      // With no connected body the other end is Bullet's fixed body at the world's origin, so the
      // world pivot serves as its frame.
      entry->frameInB = b ? BodyFrame(*b).inverse() * pivot : pivot;
      entry->framesKnown = true;
    }
    if (!a->inWorld || (b && !b->inWorld)) {
      RemoveJoint(*entry);  // held whole with its ragdoll
      continue;
    }
    if (entry->constraint || !forStep) continue;
    btRigidBody& other = b ? *b->rigid : btTypedConstraint::getFixedBody();
    entry->constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a->rigid, other, entry->frameInA, entry->frameInB, RO_XYZ);
    auto radians = [](float degrees) { return glm::radians(std::clamp(degrees, -180.f, 180.f)); };
    // The limits may come in either order: a low of 30 and a high of -20 give the range -20 to 30.
    const float low = radians(std::min(j.lowTwistLimit, j.highTwistLimit));
    const float high = radians(std::max(j.lowTwistLimit, j.highTwistLimit));
    // The middle axis of an x-y-z joint cannot pass a quarter turn.
    const float swing1 = std::min(radians(std::abs(j.swing1Limit)), 1.55f);
    const float swing2 = radians(std::abs(j.swing2Limit));
    // Equal lower and upper limits lock the three linear axes, so the anchor points stay together.
    entry->constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    entry->constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    entry->constraint->setAngularLowerLimit(btVector3(low, -swing1, -swing2));
    entry->constraint->setAngularUpperLimit(btVector3(high, swing1, swing2));
    // The second argument turns off collisions between the two linked bodies, unless the joint
    // asks for them.
    dynamics.addConstraint(entry->constraint.get(), !j.enableCollision);
  }
}

// Registers the joints on the body's object and refreshes which bodies they link. Calling it again
// is harmless, as a known joint keeps its entry.
void BulletPhysics::Impl::FindJoints(BodyEntry& entry) {
  for (const auto& component : BodyObject(entry).components()) {
    auto* joint = dynamic_cast<CharacterJoint*>(component.get());
    if (!joint) continue;
    auto& slot = joints[joint];
    if (!slot) {
      slot = std::make_unique<JointEntry>();
      slot->joint = joint;
      slot->order = nextOrder++;
      joint->physicsWorld_ = &world;
      jointList.push_back(slot.get());
      regroup = true;
    }
    // A built constraint keeps its bodies and a broken joint stays broken, so neither takes up a
    // new connectedBody here.
    if (slot->constraint || slot->broken) continue;
    BodyEntry* b = joint->connectedBody ? &Add(*joint->connectedBody) : nullptr;
    if (slot->a != &entry || slot->b != b) {
      // Frames measured against another pair of bodies do not fit the new one.
      slot->framesKnown = false;
      regroup = true;
    }
    slot->a = &entry;
    slot->b = b;
    if (slot->b == &entry) {
      log::Error("{}: CharacterJoint is connected to its own body", BodyObject(entry).Path());
      slot->a = nullptr;
    }
  }
}

// ---- held ragdolls ----------------------------------------------------------------------------

namespace {
// Finds the body that stands for a joined set. Regroup must have set every unionParent first. In a
// chain d, c, b, a starting from d, d is made to point at b, the walk goes on from b and ends at
// a.
BodyEntry* Root(BodyEntry* body) {
  while (body->unionParent != body) {
    body->unionParent = body->unionParent->unionParent;  // halving keeps the paths short
    body = body->unionParent;
  }
  return body;
}

// An object counts as being under itself, so CommonAncestor may return a member's own object.
bool IsUnder(const GameObject& object, const GameObject* ancestor) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// The nearest object that is or holds every body's object; null when they share none.
GameObject* CommonAncestor(const std::vector<BodyEntry*>& members) {
  // Starts at the first member and only climbs, so `members` must not be empty.
  GameObject* common = &BodyObject(*members.front());
  for (const BodyEntry* m : members) {
    while (common && !IsUnder(BodyObject(*m), common)) common = common->parent();
  }
  return common;
}
}  // namespace

// Bodies linked by active joints are joined into sets, and a set that is kinematic throughout is
// held as one compound object. Does nothing until a joint, body, layer or active state has changed
// and set `regroup`.
void BulletPhysics::Impl::Regroup() {
  if (!regroup) return;
  regroup = false;
  for (BodyEntry* body : bodyList) body->unionParent = body;
  for (JointEntry* j : jointList) {
    if (j->broken || !j->a || !j->b || !j->joint->isActiveAndEnabled()) continue;
    BodyEntry* ra = Root(j->a);
    BodyEntry* rb = Root(j->b);
    if (ra == rb) continue;
    // The earlier body stays the root, so the sets come out the same every run.
    if (rb->order < ra->order) std::swap(ra, rb);
    rb->unionParent = ra;
  }
  // Scratch storage, reused so that regrouping need not allocate a new list each time.
  auto& sets = scratch.members;
  sets.assign(bodyList.begin(), bodyList.end());
  for (BodyEntry* body : sets) Root(body);
  std::sort(sets.begin(), sets.end(), [](const BodyEntry* x, const BodyEntry* y) {
    return x->unionParent != y->unionParent ? x->unionParent->order < y->unionParent->order : x->order < y->order;
  });
  std::vector<BodyEntry*> members;
  for (size_t begin = 0; begin < sets.size();) {
    size_t end = begin + 1;
    while (end < sets.size() && sets[end]->unionParent == sets[begin]->unionParent) ++end;
    members.assign(sets.begin() + static_cast<long>(begin), sets.begin() + static_cast<long>(end));
    begin = end;
    // The compound is a single Bullet object and can carry just one layer, so a set with mixed
    // layers stays as separate bodies.
    bool holdable = members.size() >= 2;
    for (const BodyEntry* m : members) holdable = holdable && m->holdable && m->layer == members.front()->layer;
    GroupEntry* had = members.front()->group;
    bool same = holdable && had && had->members.size() == members.size();
    // Equal size and each member already in `had` together mean that the membership is unchanged.
    for (const BodyEntry* m : members) same = same && m->group == had;
    if (same) {
      GameObject* frame = CommonAncestor(members);
      if (frame != had->frameObject) {
        had->frameObject = frame;
        // The part poses are stored relative to the frame object, so a new frame makes them all
        // wrong.
        had->dirty = true;
      }
      continue;
    }
    for (BodyEntry* m : members) {
      // Dissolving clears the group of all its old members, so another member from the same group
      // is skipped.
      if (m->group) Dissolve(*m->group);
    }
    if (holdable) MakeGroup(members);
  }
  // Dissolving above asked for another round; the sets are settled now.
  regroup = false;
}

void BulletPhysics::Impl::MakeGroup(std::vector<BodyEntry*>& members) {
  auto group = std::make_unique<GroupEntry>();
  GroupEntry& g = *group;
  g.order = nextOrder++;
  g.owner.group = &g;
  g.members = members;
  g.layer = members.front()->layer;
  g.frameObject = CommonAncestor(members);
  btRigidBody::btRigidBodyConstructionInfo info(0, &g.motion, &g.empty);
  g.rigid = std::make_unique<btRigidBody>(info);
  g.rigid->setUserPointer(&g.owner);
  for (BodyEntry* m : members) {
    // Must come before m->group is set, since RemoveFromWorld dissolves the group a body is in. It
    // also drops the constraints between the members.
    RemoveFromWorld(*m);
    m->group = &g;
  }
  groups.push_back(std::move(group));
}

// Frees the group, so the reference is dead once the erase is done. The members are still outside
// the world; the next SyncBodySettings finds them so and adds them back.
void BulletPhysics::Impl::Dissolve(GroupEntry& group) {
  for (BodyEntry* m : group.members) m->group = nullptr;
  if (group.inWorld) dynamics.removeRigidBody(group.rigid.get());
  std::erase_if(groups, [&](const std::unique_ptr<GroupEntry>& g) { return g.get() == &group; });
  regroup = true;
}

btTransform BulletPhysics::Impl::PoseInGroup(const GroupEntry& group, const ColliderEntry& part,
                                             const btTransform& frameInverse) {
  const Collider& collider = *part.collider;
  const Transform& t = collider.transform();
  if (group.frameObject && collider.gameObject().parent() == group.frameObject) {
    // A bone right under the character's root: its local pose is its pose in the frame,
    // as Transform composes it (the parent's scale moves the child, its rotation turns it).
    const Vec3 parentScale = group.frameObject->transform.lossyScale();
    const Quat rotation = t.localRotation();
    // For a parent scale of 2, local position (0,1,0), no rotation, local scale 1 and centre
    // (0,0.5,0), the result is (0,2,0) + (0,1,0) = (0,3,0).
    const Vec3 position = parentScale * t.localPosition() + rotation * (collider.center * (parentScale * t.localScale()));
    return MakeTransform(position, rotation);
  }
  const physics::ShapePose pose = physics::PoseOf(collider);
  return frameInverse * MakeTransform(pose.position, pose.rotation);
}

// Gives a stamp for the objects from the part up to, but not including, the frame: the frame's own
// movement carries the whole group and moves no part within it. No value means that the part is
// not below the frame.
std::optional<uint64_t> BulletPhysics::Impl::ChangesBelowFrame(const GroupEntry& group, const ColliderEntry& part) {
  if (!group.frameObject) return std::nullopt;
  // Change counts only grow, so their sum along the chain grows with any change in it.
  uint64_t sum = 0;
  for (const GameObject* o = &part.collider->gameObject(); o; o = o->parent()) {
    if (o == group.frameObject) return sum;
    // Counts of 3 and 5 give 8; a change to either object makes it 9.
    sum += o->transform.changeCount();
  }
  return std::nullopt;
}

// Reads the members' part lists, so their own compounds must be rebuilt before this runs, as Sync
// does. The group leaves the world before its shape is replaced.
void BulletPhysics::Impl::RebuildGroup(GroupEntry& g) {
  g.dirty = false;
  if (g.inWorld) dynamics.removeRigidBody(g.rigid.get());
  g.inWorld = false;
  g.parts.clear();
  for (BodyEntry* m : g.members) {
    for (ColliderEntry* part : m->parts) {
      if (part && part->role == Role::BodyPart && part->shape) g.parts.push_back(part);
    }
  }
  g.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(g.parts.size()));
  const btTransform frame = GroupFrame(g);
  const btTransform frameInverse = frame.inverse();
  // Child i belongs to g.parts[i]; PlaceGroup depends on that.
  for (ColliderEntry* part : g.parts) g.compound->addChildShape(PoseInGroup(g, *part, frameInverse), part->shape.get());
  // A group without parts stays out of the world, and PlaceGroup then passes over it.
  if (g.parts.empty()) return;
  btRigidBody& rigid = *g.rigid;
  rigid.setCollisionShape(g.compound.get());
  rigid.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  rigid.setMassProps(0, btVector3(0, 0, 0));
  rigid.setActivationState(DISABLE_DEACTIVATION);
  rigid.setWorldTransform(frame);
  rigid.setInterpolationWorldTransform(frame);
  g.motion.setWorldTransform(frame);
  // Met by dynamic bodies only: kinematic bodies never meet scenery or each other, and
  // casts and overlap tests find it whatever its group.
  dynamics.addRigidBody(&rigid, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::DefaultFilter);
  g.inWorld = true;
}

// Updates the parts that moved within the frame, then moves the frame as a whole. A character that
// walks without changing its pose costs only the second.
void BulletPhysics::Impl::PlaceGroup(GroupEntry& g, bool forStep) {
  if (!g.inWorld) return;
  const btTransform frame = GroupFrame(g);
  const btTransform frameInverse = frame.inverse();
  bool moved = false;
  const Vec3 frameScale = g.frameObject ? g.frameObject->transform.lossyScale() : Vec3(1);
  for (size_t i = 0; i < g.parts.size(); ++i) {
    ColliderEntry& part = *g.parts[i];
    // A part none of whose objects up to the frame has moved since (with the frame's
    // scale as then) is where it was: the common case for far characters posed less
    // often, and for the step right after the frame's first query.
    const std::optional<uint64_t> stamp = ChangesBelowFrame(g, part);
    // (A move in the tree may keep every count and still change the chain.)
    if (stamp && part.groupPoseOf == &g && part.groupPoseAt == *stamp && part.groupTreeAt == hierarchySeen &&
        part.groupScaleAt == frameScale && part.groupCenterAt == part.collider->center)
      continue;
    const btTransform local = PoseInGroup(g, part, frameInverse);
    if (stamp) {
      part.groupPoseOf = &g;
      // The whole stamp is stored together, because the shortcut above holds only if none of its
      // values has changed.
      part.groupPoseAt = *stamp;
      part.groupTreeAt = hierarchySeen;
      part.groupScaleAt = frameScale;
      part.groupCenterAt = part.collider->center;
    }
    if (!SamePose(local, g.compound->getChildTransform(static_cast<int>(i)))) {
      g.compound->updateChildTransform(static_cast<int>(i), local, false);
      moved = true;
    }
  }
  if (moved) g.compound->recalculateLocalAabb();
  btRigidBody& rigid = *g.rigid;
  g.motion.setWorldTransform(frame);
  // A step takes the new pose from the motion state and the box with it; queries see it
  // at once (the step still works out the motion from the pose of the step before).
  if (forStep || (!moved && SamePose(frame, rigid.getWorldTransform()))) return;
  rigid.setWorldTransform(frame);
  dynamics.updateSingleAabb(&rigid);
}

// Brings Bullet in line with the scene. Colliders come first because they mark bodies dirty, then
// bodies, grouping, placement and groups; each stage uses what the one before it settled. With
// `forStep` it also applies pushes and builds joints, which queries must not do.
void BulletPhysics::Impl::Sync(bool forStep, float dt) {
  const bool treeChanged = NoteHierarchy();
  const bool lookForJoints = findJoints;
  findJoints = false;
  for (size_t i = 0; i < colliderList.size(); ++i) SyncCollider(*colliderList[i]);

  // Bodies in the order they became known, so a run repeats exactly.
  for (size_t i = 0; i < bodyList.size(); ++i) {
    // Indexed and not iterated because FindJoints can append a newly found body to bodyList, which
    // may move its storage. The new body is then handled in this same pass.
    BodyEntry& body = *bodyList[i];
    GameObject& object = BodyObject(body);
    if (treeChanged || lookForJoints || !body.jointsFound) {
      body.depth = Depth(object);
      FindJoints(body);
      body.jointsFound = true;
    }
    const bool active = object.activeInHierarchy();
    const bool holdable = active && body.body->isKinematic;
    // Only active kinematic bodies can be held in a group, so a change either way may form or
    // dissolve one.
    if (holdable != body.holdable) {
      body.holdable = holdable;
      regroup = true;
    }
    if (object.layer() != body.layer) {
      body.layer = object.layer();
      filtersChanged = true;
      regroup = true;
    }
    if (!active) {
      // Dissolves its group as well, so the other members go back to being bodies of their own.
      RemoveFromWorld(body);
      continue;
    }
    if (body.dirty) {
      RebuildCompound(body);
      // The group's compound was built from the same parts and has to follow.
      if (body.group) body.group->dirty = true;
    }
  }
  // Needs the layers and holdable flags just refreshed, and has to settle who is grouped before
  // bodies are placed.
  Regroup();
  for (size_t i = 0; i < bodyList.size(); ++i) {
    BodyEntry& body = *bodyList[i];
    if (!BodyObject(body).activeInHierarchy()) continue;
    if (body.group) {
      if (forStep) {
        // Held bones are kinematic: pushes do nothing to them.
        body.body->queued_.clear();
        body.body->velocitySet_ = body.body->angularVelocitySet_ = false;
      }
      continue;
    }
    // Comes first because it puts the body into the world, and the placement after it updates the
    // body's box there.
    SyncBodySettings(body);
    PlaceParts(body);
    PlaceBody(body, forStep);
    if (forStep) ApplyPushes(body, dt);
  }
  for (auto& group : groups) {
    if (group->dirty) RebuildGroup(*group);
    PlaceGroup(*group, forStep);
  }
  // The compounds have been rebuilt by now, so the replaced shapes can go, and before the
  // triangles they read.
  retiredShapes.clear();
  retiredTriangles.clear();
  // Constraints need both bodies in the world and in place.
  if (forStep) SyncJoints(true);
  if (filtersChanged) ResetPairs();
}

// Copies the step's results to the Transforms and the Rigidbody fields. Dynamic bodies take
// Bullet's pose, while kinematic ones take the move that was requested and then forget it.
void BulletPhysics::Impl::WriteBack() {
  std::vector<BodyEntry*>& moved = scratch.moved;
  moved.clear();
  for (BodyEntry* entry : bodyList) {
    if (entry->inWorld) {
      moved.push_back(entry);
    } else if (entry->group && (entry->body->movePosition_ || entry->body->moveRotation_)) {
      // A held bone moved by MovePosition goes there as a kinematic body would.
      Rigidbody& body = *entry->body;
      Transform& t = BodyObject(*entry).transform;
      if (body.movePosition_) t.SetPosition(*body.movePosition_);
      if (body.moveRotation_) t.SetRotation(*body.moveRotation_);
      body.movePosition_.reset();
      body.moveRotation_.reset();
    }
  }
  // Parents first, so a child body's world pose is set against its parent's new one.
  std::sort(moved.begin(), moved.end(),
            [](auto* a, auto* b) { return a->depth != b->depth ? a->depth < b->depth : a->order < b->order; });
  for (BodyEntry* entry : moved) {
    Rigidbody& body = *entry->body;
    btRigidBody& rigid = *entry->rigid;
    if (!body.isKinematic) {
      ClampSpin(*entry);
      const btTransform& frame = rigid.getWorldTransform();
      const Quat rotation = FromBt(frame.getRotation());
      Transform& t = BodyObject(*entry).transform;
      // Bullet's origin is the centre of mass. With centre (0,1,0), origin (5,3,0) and no
      // rotation, the object goes to (5,2,0).
      t.SetPosition(FromBt(frame.getOrigin()) - rotation * body.localCenterOfMass_);
      t.SetRotation(rotation);
      // Read back from the Transform, so rounding in the parent chain is not taken for a teleport
      // by the next PlaceBody.
      entry->lastWritten = MakeTransform(t.position(), t.rotation());
    } else if (body.movePosition_ || body.moveRotation_) {
      Transform& t = BodyObject(*entry).transform;
      if (body.movePosition_) t.SetPosition(*body.movePosition_);
      if (body.moveRotation_) t.SetRotation(*body.moveRotation_);
      body.movePosition_.reset();
      body.moveRotation_.reset();
    }
    body.velocity_ = FromBt(rigid.getLinearVelocity());
    body.angularVelocity_ = FromBt(rigid.getAngularVelocity());
    // A kinematic body never counts as sleeping.
    body.sleeping_ = !body.isKinematic && rigid.getActivationState() == ISLAND_SLEEPING;
  }
}

// One fixed step: sync, simulate, write back, then judge triggers and collisions on the new poses.
void BulletPhysics::Impl::Step(float dt) {
  Sync(true, dt);
  for (BodyEntry* entry : bodyList) {
    // Kept now because the solver changes the velocities when bodies touch.
    if (entry->inWorld) entry->velocityBeforeStep = entry->rigid->getLinearVelocity();
  }
  for (auto& group : groups) {
    if (group->inWorld) group->velocityBeforeStep = group->rigid->getLinearVelocity();
  }
  // Zero substeps make Bullet advance by exactly dt, without saving up time of its own. A dt of 0
  // skips the simulation, yet the poses and overlaps are still brought up to date.
  if (dt > 0) dynamics.stepSimulation(dt, 0, dt);
  WriteBack();
  // Triggers and scenery under moved bodies follow before overlaps are judged.
  for (ColliderEntry* entry : colliderList) {
    if (entry->object) PlaceOwnObject(*entry);
  }
  ++stepsTaken;
  // Marks the world as synced for this moment, so a query made right after the step does not
  // repeat the full sync.
  syncedMoment = {world.time.frameCount, stepsTaken};
  pending.clear();
  Triggers();
  Collisions();
}

// Shows what was last built, not what the components say now: a collider with role None is left
// out.
void BulletPhysics::Impl::DrawColliders() {
  std::vector<Vec3> lines;
  for (ColliderEntry* entry : colliderList) {
    if (entry->role == Role::None) continue;
    Color color{0.5f, 0.8f, 0.5f, 1};  // scenery
    if (entry->role == Role::Trigger)
      color = {1, 0.85f, 0.2f, 1};
    else if (entry->body && entry->body->body->isKinematic)
      color = {0.3f, 0.6f, 1, 1};
    else if (entry->body)
      color = entry->body->body->IsSleeping() ? Color{0.5f, 0.2f, 0.2f, 1} : Color{1, 0.3f, 0.3f, 1};
    lines.clear();
    physics::AppendOutline(*entry->collider, lines);
    // The outline is a list of point pairs, one pair per line; a last point without a partner
    // would be skipped.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) debug::AddLine(lines[i], lines[i + 1], color);
  }
}

}  // namespace hw
