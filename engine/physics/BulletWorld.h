#pragma once
// The Bullet world behind BulletPhysics, shared by its source files: BulletWorld.cpp
// builds Bullet's objects from the scene and steps them, BulletContacts.cpp makes the
// trigger and collision calls, BulletQueries.cpp answers casts and overlap tests, and
// BulletPhysics.cpp is the public face. Engine use only.
#include "engine/physics/BulletPhysics.h"
#include "engine/physics/ColliderShapes.h"
#include "platform/Log.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace hw {
namespace bullet {
// Casts of unlimited reach sweep this far: well beyond any level.
inline constexpr float kQueryReach = 10000;
// A ray's start counts as inside a collider when a sphere this small there touches it.
inline constexpr float kPointProbe = 1e-4f;
// Contact points deeper than this count as touching for collision calls.
inline constexpr float kTouchDistance = 0.01f;
inline constexpr float kBoxMargin = 0.04f;
inline constexpr float kMeshMargin = 0.01f;
// Length of a swept shape's first leg; later legs double. [Units: world units]
inline constexpr float kFirstSweepLeg = 1;

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(Vec3 position, Quat rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

// The rotation taking local +y onto `direction` (unit length).
inline Quat TurnUpTo(Vec3 direction) {
  const float d = glm::dot(kUp, direction);
  if (d < -0.9999f) return glm::angleAxis(3.14159265f, kRight);
  const Vec3 axis = glm::cross(kUp, direction);
  return glm::normalize(Quat(1 + d, axis.x, axis.y, axis.z));
}

// Whether two poses match to well below what a step moves (cheap: no quaternions).
inline bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() >= 1e-10f) return false;
  const btMatrix3x3 &ma = a.getBasis(), &mb = b.getBasis();
  return (ma[0] - mb[0]).length2() + (ma[1] - mb[1]).length2() + (ma[2] - mb[2]).length2() < 1e-10f;
}

enum class ShapeKind { None, Box, Sphere, Capsule, Mesh };

// What a collider's Bullet shape was built from: a change rebuilds it.
struct ShapeKey {
  ShapeKind kind = ShapeKind::None;
  Vec3 size{0};
  int axis = 1;
  const void* meshData = nullptr;
  bool operator==(const ShapeKey&) const = default;
};

// The kind of shape a collider's class makes (fixed for a collider: looked up once).
ShapeKind ClassOf(const Collider& collider);
// What the collider's shape is built from now; `kind` is ClassOf(collider).
ShapeKey KeyOf(const Collider& collider, ShapeKind kind);

struct ColliderEntry;
struct BodyEntry;
struct GroupEntry;

// What a Bullet object's user pointer leads to: a collider of its own, a body whose
// compound children are colliders, or a held ragdoll whose children are its bodies'.
struct Owner {
  ColliderEntry* collider = nullptr;
  BodyEntry* body = nullptr;
  GroupEntry* group = nullptr;
};

enum class Role {
  None,      // takes no part (disabled, inactive, empty, refused)
  Static,    // solid scenery: an object of its own, moved by code only
  Trigger,   // a trigger volume: an object of its own that nothing collides with
  BodyPart,  // a child of its body's compound
  BodyMesh,  // a mesh on a kinematic body: an object of its own following the body
};

struct ColliderEntry {
  Collider* collider = nullptr;
  uint64_t order = 0;
  Owner owner;
  Role role = Role::None;
  BodyEntry* body = nullptr;  // the body it belongs to (BodyPart, BodyMesh, Trigger on a body)
  ShapeKind shapeClass = ShapeKind::None;
  // A held ragdoll's part right under the ragdoll's frame object: its pose there follows
  // from its own transform and the frame's scale, as they were when last worked out.
  uint64_t groupPoseAt = ~uint64_t{0};
  uint64_t groupTreeAt = ~uint64_t{0};
  Vec3 groupScaleAt{0};
  Vec3 groupCenterAt{0};
  const GroupEntry* groupPoseOf = nullptr;
  // attachedRigidbody (and its entry) as of the physics' attachment epoch `attachedAt`.
  Rigidbody* attached = nullptr;
  BodyEntry* attachedEntry = nullptr;
  uint64_t attachedAt = ~uint64_t{0};
  ShapeKey key;
  std::unique_ptr<btTriangleMesh> triangles;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // for the roles with an object of their own
  int layer = 0;
  bool refusedReported = false;
  // Trigger volumes: the colliders inside after the last step, by order.
  std::vector<ColliderEntry*> inside;
};

struct BodyEntry {
  Rigidbody* body = nullptr;
  uint64_t order = 0;
  Owner owner;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderEntry*> parts;  // compound children, by child index
  // One part sitting at the centre of mass, unturned: Bullet gets its shape itself, as
  // only plain convex shapes get swept motion (fast bodies through thin walls).
  bool direct = false;
  bool dirty = true;
  bool inWorld = false;
  // The settings last given to Bullet, to redo the costly part only on change.
  bool builtKinematic = false;
  bool builtFreeze = false;
  float builtMass = -1;
  int layer = 0;
  btTransform lastWritten = btTransform::getIdentity();
  bool badMassReported = false;
  int depth = 0;
  // Velocity going into the last step: how fast a contact of that step was met.
  btVector3 velocityBeforeStep{0, 0, 0};
  // The held ragdoll it is part of (then it has no Bullet body of its own in the world).
  GroupEntry* group = nullptr;
  // Kinematic, enabled and active at the last sync: what decides whether it may be held.
  bool holdable = false;
  // Its joints were looked for since it became known (and since the tree last changed).
  bool jointsFound = false;
  // Union-find link while ragdolls are regrouped.
  BodyEntry* unionParent = nullptr;
};

// A held ragdoll: bodies joined by CharacterJoints that are all kinematic (animated).
// While held they are one Bullet object, a compound of every part's shape placed in the
// frame of the bodies' nearest common ancestor object: one broadphase entry and one
// transform to follow per character instead of one per bone. It collides with dynamic
// bodies only (kinematic bodies never meet scenery or each other), and queries see each
// part as its own collider with its own body. When any of its bodies stops being
// kinematic (the character goes limp), is disabled, or its joints change, the group
// goes and its bodies get their own Bullet bodies and joints again.
struct GroupEntry {
  uint64_t order = 0;
  Owner owner;
  std::vector<BodyEntry*> members;    // by order
  std::vector<ColliderEntry*> parts;  // compound children, by child index
  GameObject* frameObject = nullptr;  // null: the world's frame
  int layer = 0;
  std::unique_ptr<btCompoundShape> compound;
  // A kinematic body following the frame, so what it meets is pushed with its motion.
  btEmptyShape empty;
  btDefaultMotionState motion;
  std::unique_ptr<btRigidBody> rigid;
  bool inWorld = false;
  bool dirty = true;  // the parts changed: the compound is built again
  btVector3 velocityBeforeStep{0, 0, 0};
};

struct JointEntry {
  CharacterJoint* joint = nullptr;
  uint64_t order = 0;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;  // null: fixed to the world
  // The connected body is gone: the joint holds nothing from then on (its field may
  // still name the body, so it is never read again).
  bool broken = false;
  // Both bodies are there and it is enabled: it holds (as a constraint, or by its
  // ragdoll being held whole).
  bool ready = false;
  bool enabledBefore = false;
  // Its frames in each body's Bullet frame, from the poses when it first became ready:
  // that pose is its rest pose, whenever the constraint is made.
  bool framesKnown = false;
  btTransform frameInA;
  btTransform frameInB;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

inline Owner* OwnerOf(const btCollisionObject* object) { return static_cast<Owner*>(object->getUserPointer()); }

// The collider of a Bullet object hit at compound child `childIndex`.
inline ColliderEntry* ColliderAt(const btCollisionObject* object, int childIndex) {
  const Owner* owner = object ? OwnerOf(object) : nullptr;
  if (!owner) return nullptr;
  if (owner->collider) return owner->collider;
  if (owner->group) {
    const auto& parts = owner->group->parts;
    if (childIndex >= 0 && childIndex < static_cast<int>(parts.size())) return parts[static_cast<size_t>(childIndex)];
    return parts.size() == 1 ? parts.front() : nullptr;
  }
  if (!owner->body) return nullptr;
  const auto& parts = owner->body->parts;
  // A body of one collider may use its shape directly: no child index then.
  if (parts.size() == 1) return parts.front();
  if (childIndex >= 0 && childIndex < static_cast<int>(parts.size())) return parts[static_cast<size_t>(childIndex)];
  return nullptr;
}

// Friction and bounce of two touching colliders by their materials' combine rules.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                      const btCollisionObjectWrapper* wrap1, int, int index1);

inline GameObject& BodyObject(const BodyEntry& body) { return body.body->gameObject(); }

int Depth(const GameObject& object);

}  // namespace bullet

struct BulletPhysics::Impl {
  using ColliderEntry = bullet::ColliderEntry;
  using BodyEntry = bullet::BodyEntry;
  using GroupEntry = bullet::GroupEntry;
  using JointEntry = bullet::JointEntry;
  using Owner = bullet::Owner;
  using Role = bullet::Role;
  using ShapeKey = bullet::ShapeKey;
  using ShapeKind = bullet::ShapeKind;

  // Refuses pairs that the layer matrix, an ignored pair or a trigger keeps apart; asked
  // every step for every pair the broadphase finds.
  class FilteringDispatcher final : public btCollisionDispatcher {
   public:
    FilteringDispatcher(btCollisionConfiguration* config, Impl& impl) : btCollisionDispatcher(config), impl_(impl) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
      return btCollisionDispatcher::needsCollision(a, b) && impl_.PairCollides(a, b);
    }

   private:
    Impl& impl_;
  };

  explicit Impl(World& w) : world(w) {
    dynamics.setGravity(bullet::ToBt(gravity));
    gContactAddedCallback = bullet::CombineMaterials;
  }

  ~Impl();

  World& world;
  Vec3 gravity{0, -9.81f, 0};
  bool hitTriggers = true;
  LayerCollisionMatrix matrix;
  std::set<std::pair<const Collider*, const Collider*>> ignored;
  bool filtersChanged = false;

  btDefaultCollisionConfiguration config;
  FilteringDispatcher dispatcher{&config, *this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  uint64_t nextOrder = 1;
  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
  std::unordered_map<const CharacterJoint*, std::unique_ptr<JointEntry>> joints;
  // The same entries in the order they became known (the order of every walk, so a run
  // repeats exactly), kept rather than sorted at each walk.
  std::vector<ColliderEntry*> colliderList;
  std::vector<BodyEntry*> bodyList;
  std::vector<JointEntry*> jointList;
  std::vector<std::unique_ptr<GroupEntry>> groups;  // by order
  // A body's holdable state, a joint or the tree changed: ragdolls are grouped again.
  bool regroup = true;
  // The world's hierarchy version last seen; a change re-parented something.
  uint64_t hierarchySeen = ~uint64_t{0};
  // Grows when what a collider's body is may have changed (re-parenting, a body known or
  // forgotten): colliders look their body up again.
  uint64_t attachmentEpoch = 0;
  // A joint was enabled: every body's joints are looked for at the next sync.
  bool findJoints = true;
  // Takes note of re-parenting since the last call; true when there was some.
  bool NoteHierarchy() {
    if (world.hierarchyVersion() == hierarchySeen) return false;
    hierarchySeen = world.hierarchyVersion();
    ++attachmentEpoch;
    regroup = true;
    return true;
  }
  // Shapes that a compound may still point at until its next rebuild.
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
  std::vector<std::unique_ptr<btTriangleMesh>> retiredTriangles;
  // Colliders registered since the last sync, built before the next query.
  std::vector<ColliderEntry*> pending;
  uint64_t stepsTaken = 0;
  std::pair<long, uint64_t> syncedMoment{-1, 0};
  // Pairs of solid colliders touching after the last step (lower order first), sorted.
  std::vector<std::pair<ColliderEntry*, ColliderEntry*>> touching;

  // Working lists reused by every step and query, so the steady state allocates nothing.
  struct Scratch {
    std::vector<BodyEntry*> moved;
    std::vector<ColliderEntry*> triggers;
    std::vector<ColliderEntry*> found;
    std::vector<ColliderEntry*> overlapping;
    std::vector<ColliderEntry*> startInside;
    struct TriggerEvent {
      enum Kind { Exit, Enter, Stay } kind;
      ColliderEntry* trigger;
      ColliderEntry* other;
      size_t seq;  // keeps the order of one kind's calls
    };
    std::vector<TriggerEvent> events;
    struct Touch {
      ColliderEntry* a;
      ColliderEntry* b;
      Collision forA;
      Collision forB;
    };
    struct ContactRecord {
      ColliderEntry* a;
      ColliderEntry* b;
      Vec3 pointA;
      Vec3 pointB;
      Vec3 normalOnA;  // from b toward a
      float distance;
      float impulse;
      size_t seq;  // keeps a pair's points in Bullet's order
    };
    std::vector<ContactRecord> records;
    // Touches of this step, each keeping its contact lists' room for the next.
    std::vector<Touch> touches;
    std::vector<std::pair<ColliderEntry*, ColliderEntry*>> pairs;
    std::vector<size_t> entered;
    struct Hit {
      ColliderEntry* entry;
      float fraction;
      Vec3 point;
      Vec3 normal;
      size_t seq = 0;  // the order Bullet reported it in: the first of equal hits wins
    };
    std::vector<Hit> hits;
    std::vector<Hit> legHits;
    std::vector<Component*> components;
    std::vector<BodyEntry*> members;
    std::vector<const btCollisionObject*> candidates;
    struct SweepPiece {
      btScalar enter;  // where the path meets its box (expanded by the cast shape's)
      btCollisionObject* object;
      int child;  // -1: the whole object
      size_t seq;  // the order found in, for equal distances
    };
    std::vector<SweepPiece> pieces;
  };
  using SweepPiece = Scratch::SweepPiece;
  Scratch scratch;
  // The query shapes, made in place for each cast.
  std::optional<btSphereShape> probeSphere;
  std::optional<btCapsuleShape> probeCapsule;

  static std::pair<const Collider*, const Collider*> IgnoreKey(const Collider& a, const Collider& b) {
    return std::minmax<const Collider*>(&a, &b);
  }

  // ---- filtering ----

  // Calls `fn` with each collider a Bullet object stands for; stops when it returns true.
  template <class F>
  static bool AnyColliderOf(const btCollisionObject* object, F&& fn) {
    const Owner* owner = bullet::OwnerOf(object);
    if (!owner) return false;
    if (owner->collider && fn(owner->collider)) return true;
    const std::vector<ColliderEntry*>* parts =
        owner->group ? &owner->group->parts : owner->body ? &owner->body->parts : nullptr;
    if (parts) {
      for (ColliderEntry* part : *parts) {
        if (part && fn(part)) return true;
      }
    }
    return false;
  }

  static int LayerOfObject(const btCollisionObject* object) {
    const Owner* owner = bullet::OwnerOf(object);
    if (owner->group) return owner->group->layer;
    if (owner->body) return owner->body->layer;
    return owner->collider->layer;
  }

  bool PairCollides(const btCollisionObject* a, const btCollisionObject* b) const;

  // After a filter change: drop every pair and its contacts so refused pairs leave no
  // stale contact behind; the broadphase finds the allowed ones again.
  void ResetPairs();

  // ---- registration ----

  ColliderEntry& Add(Collider& collider);

  BodyEntry& Add(Rigidbody& body);

  void RemoveOwnObject(ColliderEntry& entry);

  void RetireShape(ColliderEntry& entry);

  void Detach(ColliderEntry& entry);

  void Forget(ColliderEntry& entry);

  void RemoveJoint(JointEntry& entry);

  void RemoveFromWorld(BodyEntry& entry);

  void Forget(BodyEntry& entry);

  void Forget(JointEntry& entry);

  // ---- building shapes and bodies ----

  void BuildShape(ColliderEntry& entry, const ShapeKey& key);

  // The world pose of a collider's own Bullet object (meshes sit at their object's origin).
  static btTransform OwnPose(const ColliderEntry& entry) {
    const Transform& t = entry.collider->transform();
    if (entry.key.kind == ShapeKind::Mesh) return bullet::MakeTransform(t.position(), t.rotation());
    const physics::ShapePose pose = physics::PoseOf(*entry.collider);
    return bullet::MakeTransform(pose.position, pose.rotation);
  }

  void PlaceOwnObject(ColliderEntry& entry);

  void MakeOwnObject(ColliderEntry& entry, Role role);

  // The collider's body, looked up again only when the object tree has changed.
  Rigidbody* AttachedBody(ColliderEntry& entry);

  // Decides what a collider is now and rebuilds what changed. Cheap when nothing did.
  void SyncCollider(ColliderEntry& entry);

  // The frame Bullet moves a body in: the object's pose shifted to the centre of mass.
  static btTransform BodyFrame(const BodyEntry& entry, Vec3 position, Quat rotation) {
    return bullet::MakeTransform(position + rotation * entry.body->localCenterOfMass_, rotation);
  }
  static btTransform BodyFrame(const BodyEntry& entry) {
    const Transform& t = bullet::BodyObject(entry).transform;
    return BodyFrame(entry, t.position(), t.rotation());
  }

  void RebuildCompound(BodyEntry& entry);

  // Child colliders moved on their own (animated bones under a body): follow them.
  void PlaceParts(BodyEntry& entry);

  // Takes over the body's public fields; re-adds it to the world when its kind changed.
  void SyncBodySettings(BodyEntry& entry);

  // Brings the body's Bullet pose in line with its object: kinematic bodies follow it;
  // a dynamic body moved by code since the last step is put where the code put it.
  void PlaceBody(BodyEntry& entry, bool forStep);

  void ApplyPushes(BodyEntry& entry, float dt);

  static void ClampSpin(BodyEntry& entry) {
    const float limit = std::max(0.f, entry.body->maxAngularVelocity);
    const btVector3 spin = entry.rigid->getAngularVelocity();
    const float length = spin.length();
    if (length > limit && length > 0) entry.rigid->setAngularVelocity(spin * (limit / length));
  }

  // Whether the body takes part: in the world on its own or held in a ragdoll.
  static bool Held(const BodyEntry* entry) { return entry && (entry->inWorld || entry->group); }

  // Each joint's state; constraints for the joints whose bodies are both in the world.
  void SyncJoints(bool forStep);

  void FindJoints(BodyEntry& entry);

  // ---- held ragdolls ----

  // Finds the ragdolls whose bodies are all kinematic and makes each one object.
  void Regroup();
  void MakeGroup(std::vector<BodyEntry*>& members);
  // Ends a held ragdoll: its bodies get their own Bullet bodies at the next sync.
  void Dissolve(GroupEntry& group);
  void RebuildGroup(GroupEntry& group);
  // Puts the group's object and children where the parts' objects are now; for a step,
  // through its motion state, so the step works out how fast it moved.
  void PlaceGroup(GroupEntry& group, bool forStep);
  // A part's shape pose in the group's frame.
  static btTransform PoseInGroup(const GroupEntry& group, const ColliderEntry& part, const btTransform& frameInverse);
  // The sum of the change counts of the part's objects below the group's frame; none
  // when the part is not below it.
  static std::optional<uint64_t> ChangesBelowFrame(const GroupEntry& group, const ColliderEntry& part);
  static btTransform GroupFrame(const GroupEntry& group) {
    if (!group.frameObject) return btTransform::getIdentity();
    const Transform& t = group.frameObject->transform;
    return bullet::MakeTransform(t.position(), t.rotation());
  }

  // Everything Bullet needs to match the scene now. `forStep`: also the body fields
  // and queued pushes of the coming step.
  void Sync(bool forStep, float dt);

  // ---- after the step ----

  void WriteBack();

  // Calls `call` on every enabled component of the collider's object and, when its body
  // sits on another object, of that object too.
  template <class F>
  void CallSide(const Collider& collider, const char* what, F&& call) {
    GameObject* objects[2] = {&collider.gameObject(), nullptr};
    if (Rigidbody* body = collider.attachedRigidbody(); body && &body->gameObject() != objects[0])
      objects[1] = &body->gameObject();
    for (GameObject* object : objects) {
      if (!object) continue;
      // A call may add components: the ones there when the calls began are called.
      const size_t first = scratch.components.size();
      for (const auto& c : object->components()) scratch.components.push_back(c.get());
      const size_t last = scratch.components.size();
      for (size_t i = first; i < last; ++i) {
        Component* c = scratch.components[i];
        if (!c->isActiveAndEnabled()) continue;
        world.Guard(*c, what, [&] { call(*c); });
      }
      scratch.components.resize(first);
    }
  }

  static bool Gone(const ColliderEntry& entry) { return entry.collider->gameObject().destroyed(); }

  // Whether `entry` takes part in contacts now (destroyed ones just vanish).
  static bool Live(const ColliderEntry& entry) { return entry.role != Role::None && !Gone(entry); }

  bool ContactAllowed(const ColliderEntry& trigger, const ColliderEntry& other) const;

  using TriggerEvent = Scratch::TriggerEvent;
  using Touch = Scratch::Touch;
  using ContactRecord = Scratch::ContactRecord;

  void Triggers();

  static Vec3 VelocityBefore(const ColliderEntry& entry) {
    if (entry.body && entry.body->group) return bullet::FromBt(entry.body->group->velocityBeforeStep);
    if (!entry.body || !entry.body->inWorld) return Vec3(0);
    return bullet::FromBt(entry.body->velocityBeforeStep);
  }

  static void FillSide(Collision& c, ColliderEntry& other) {
    c.collider = other.collider;
    c.rigidbody = other.body ? other.body->body : nullptr;
    c.gameObject = other.body ? &other.body->body->gameObject() : &other.collider->gameObject();
  }

  void Collisions();

  void Step(float dt);

  // ---- queries ----

  bool Accept(const ColliderEntry* entry, const QueryFilter& filter) const;

  using Hit = Scratch::Hit;

  // The query shape for `shape` (made in place in probeSphere or probeCapsule) and its pose.
  btConvexShape& MakeProbe(const QueryShape& shape, float minimumRadius, btTransform& pose);

  // Bullet's contactTest for `probe` against everything, except that the children of a
  // compound (a body of several colliders, a held ragdoll) are tested one by one:
  // Bullet's compound test allocates for every test, and this runs every step for
  // triggers and for every overlap and sweep query.
  void ContactTest(btCollisionObject& probe, btCollisionWorld::ContactResultCallback& callback);

  // Bullet's convexSweepTest, except that a compound's children are swept one by one,
  // and only those whose box lies along the path: Bullet sweeps every child, and a
  // character's sight line meets the crowd's compounds on every tick.
  void SweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                 btCollisionWorld::ConvexResultCallback& callback);

  // The colliders the shape overlaps, each once, into `out` (cleared first).
  void Overlapping(const QueryShape& shape, const QueryFilter& filter, float minimumRadius,
                   std::vector<ColliderEntry*>& out);

  // Queries between steps: new and changed colliders are built at once; poses of
  // colliders moved by code are taken once per frame and physics step (a walk over
  // every collider), or when asked (SyncTransforms).
  void SyncForQuery();

  void Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter, bool nearestOnly,
            std::vector<RaycastHit>& out);

  void Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out);

  // ---- debug view ----

  void DrawColliders();
};

}  // namespace hw
