#pragma once
// Physics: colliders and trigger volumes, rigid bodies and forces, collision filtering,
// scene queries (ray, sphere and capsule casts, overlap tests) and ragdolls.
//
// Units: positions and distances in world units, time in scaled seconds, mass in
// kilograms, velocities in world units per second, angular velocities in radians per
// second (as the scene values are written), angles of joint limits in degrees.
//
// When things happen (frame step 2, World.h): each physics step first runs every
// FixedUpdate, then the world step: body fields changed since the last step are taken
// over, queued forces and velocity changes are applied, bodies move, and trigger and
// collision calls follow. Kinematic bodies, and colliders without a body, follow their
// object's transform; dynamic bodies move their object's transform. Queries (Physics
// below) answer at once against the state of the last world step. Colliders added,
// enabled or disabled since are seen at once; colliders moved by code since are seen
// from the first query of the next frame or physics step, or at once after
// Physics::SyncTransforms (one walk over every collider, so not per query).
//
// Contacts are reported only when at least one of the two colliders belongs to a
// Rigidbody (kinematic or not): two colliders without a body never report each other,
// so static scenery overlapping a trigger volume stays silent.
// - A trigger volume (isTrigger) is entered, stayed in and left: OnTriggerEnter /
//   OnTriggerStay / OnTriggerExit run on the components of the trigger's object with
//   the other collider, and on those of the other collider's object (and of its body's
//   object, when the body sits on a parent) with the trigger. A collider that is
//   disabled or deactivated while inside leaves at the next step: the side still active
//   gets OnTriggerExit. A collider destroyed while inside just goes: no leave call.
//   Calls run in a fixed order: leaves, then entries, then stays, each by the order the
//   colliders became known to physics.
// - Two solid colliders that start touching call OnCollisionEnter on both sides.
// Two trigger volumes never report each other.
#include "platform/Geometry.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Registry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace hw {

class Rigidbody;

/// A distance that reaches the whole scene.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---- surface material ----------------------------------------------------------------

/// How the values of two touching colliders combine. When the two colliders ask for
/// different rules, the later one in this list wins (Maximum over Multiply over
/// Minimum over Average).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Friction and bounce of a collider's surface. A plain value: each collider has its own
/// copy, so changing one collider's material changes only that collider. In scene data a
/// material is the path of a small content file ("physics/ice.json") whose values are
/// copied into the collider.
struct PhysicMaterial {
  /// Friction while sliding. [Limit: >= 0] 0 is ice; 1 is rubber on concrete.
  float dynamicFriction = 0.6f;
  /// Friction that holds a resting body. [Limit: >= 0]
  float staticFriction = 0.6f;
  /// [Limit: 0 to 1] 0 no bounce, 1 no energy lost.
  float bounciness = 0;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
  /// The content file the values came from; empty for a material made in code.
  AssetRef source;

  /// The values of a material file under the content folder `root`. A missing or bad
  /// file logs an error naming it and gives the defaults above.
  static PhysicMaterial Load(const ContentRoot& root, const AssetRef& ref);
  const AssetRef& asset() const { return source; }
};

/// Combines one value of two touching surfaces by the rules of PhysicMaterialCombine.
inline float CombineMaterialValue(float a, PhysicMaterialCombine ruleA, float b, PhysicMaterialCombine ruleB) {
  switch (std::max(ruleA, ruleB)) {
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    case PhysicMaterialCombine::Average: break;
  }
  return (a + b) * 0.5f;
}

/// The sliding friction of two touching surfaces.
inline float CombineFriction(const PhysicMaterial& a, const PhysicMaterial& b) {
  return CombineMaterialValue(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine);
}

// ---- colliders ---------------------------------------------------------------------------

/// Base of every collider shape. A collider gives its object a solid surface, or, with
/// `isTrigger`, a volume that reports what enters it. It belongs to the nearest
/// Rigidbody on its object or its parents (attachedRigidbody); without one it is static
/// scenery that may still be moved by code. A disabled collider (Component::SetEnabled)
/// takes no part in contacts, triggers or queries.
///
/// Shapes are given in the object's local space and scaled by its transform's
/// lossyScale (a sphere by the largest axis, a capsule's radius by the largest of the
/// two axes across it).
class Collider : public Component {
 public:
  /// A trigger volume: nothing collides with it; entries and leaves are reported.
  bool isTrigger = false;
  /// Centre of the shape in the object's local space. [Units: world units]
  Vec3 center{0};
  /// This collider's own surface values.
  PhysicMaterial material;

  /// The body this collider belongs to: a Rigidbody on its object, else on the nearest
  /// parent that has one; null for static scenery.
  Rigidbody* attachedRigidbody() const;
  /// Box around the shape in world space, where its object is now.
  Bounds bounds() const;
  /// The point of the shape nearest to `position` (the position itself when inside).
  /// [Units: world units]
  Vec3 ClosestPoint(Vec3 position) const;

  /// Makes the collider known to the physics of its world.
  void OnEnable() override;
  ~Collider() override;

 protected:
  Collider() = default;
  /// Registers the fields every collider shares; call from each shape's Describe.
  template <class T>
  static void DescribeCollider(ComponentType<T>& type) {
    type.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center).Field("material", &Collider::material);
  }

 private:
  friend class BulletPhysics;
  /// The world whose physics knows this collider; null while none does.
  const World* physicsWorld_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  /// Full size on each axis, in the object's local space. [Limit: >= 0 on each axis]
  Vec3 size{1};

  static void Describe(ComponentType<BoxCollider>& type);
};

class SphereCollider : public Collider {
 public:
  /// [Units: world units] [Limit: >= 0]
  float radius = 0.5f;

  static void Describe(ComponentType<SphereCollider>& type);
};

/// A cylinder with half-spheres on both ends, standing along one local axis.
class CapsuleCollider : public Collider {
 public:
  /// [Units: world units] [Limit: >= 0]
  float radius = 0.5f;
  /// Total height, end-cap tips included; a height below 2 × radius makes a sphere.
  /// [Units: world units] [Limit: >= 0]
  float height = 2;
  /// The local axis the capsule stands along: 0 x, 1 y, 2 z. [Limit: 0 to 2]; other
  /// values are refused with an error and y is used.
  int direction = 1;

  static void Describe(ComponentType<CapsuleCollider>& type);
};

/// A static triangle mesh: level geometry, walls, floors. Only for scenery or kinematic
/// bodies; on an object whose body is not kinematic it is refused with an error naming
/// the object and takes no part. Triangles collide from both sides.
class MeshCollider : public Collider {
 public:
  /// The surface; an empty mesh collides with nothing.
  Mesh mesh;

  static void Describe(ComponentType<MeshCollider>& type);
};

// ---- rigid bodies -------------------------------------------------------------------------

/// How a force or torque acts on a body in one physics step of length dt.
enum class ForceMode {
  /// A continuous force over the step: Δv = F × dt / mass. [Units: newtons]
  Force = 0,
  /// A continuous acceleration, mass ignored: Δv = a × dt. [Units: world units / s²]
  Acceleration = 1,
  /// An instant push: Δv = J / mass. [Units: newton seconds]
  Impulse = 2,
  /// An instant change of velocity, mass ignored: Δv = v. [Units: world units / s]
  VelocityChange = 3,
};

/// A body moved by physics: gravity, forces, contacts. Its object's transform follows
/// the body; its colliders (on the object and its children without a body of their
/// own) give it its shape, and its centre of mass is the mean of their centres.
///
/// The public fields are taken over at the start of each world step, so a change made in
/// a frame applies from the next physics step on. Forces and velocity changes are queued
/// and applied at the next world step, after the fields are taken over: a body made
/// non-kinematic and pushed in the same frame is pushed.
class Rigidbody : public Component {
 public:
  /// [Units: kilograms] [Limit: > 0]; other values are refused with an error and 1 used.
  float mass = 1;
  /// Linear damping: the fraction of velocity lost per second, roughly. [Limit: >= 0]
  float drag = 0;
  /// Angular damping. [Limit: >= 0]
  float angularDrag = 0.05f;
  /// Gravity (Physics::gravity) pulls the body.
  bool useGravity = true;
  /// Not moved by physics: the body follows its object's transform (set by code or by
  /// animation), pushes dynamic bodies it meets, and ignores forces and gravity.
  bool isKinematic = false;
  /// Contacts and forces never turn the body (a character's capsule).
  bool freezeRotation = false;
  /// Spin above this is cut to it. [Units: radians / s] [Limit: >= 0]
  float maxAngularVelocity = 7;

  /// Velocity as of the last physics step, or as set since. [Units: world units / s]
  Vec3 velocity() const;
  /// Takes effect at the next world step; ignored for a kinematic body.
  void SetVelocity(Vec3 velocity);
  /// [Units: radians / s], about world axes.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 angularVelocity);
  /// Centre of mass in world space. [Units: world units]
  Vec3 worldCenterOfMass() const;

  /// Pushes through the centre of mass (no turning). Ignored for a kinematic body.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// `force` in the body's local axes.
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// Pushes at a world point: the body also turns. [Units: world units] for `position`.
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  /// Turns about a world axis; the modes as for forces (torque in newton metres).
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// `torque` about the body's local axes.
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// A blast: the force of ExplosionForce below, at the body's centre of mass.
  /// `explosionForce` [Units: as `mode`]; `explosionRadius` [Units: world units] [Limit:
  /// >= 0], 0 means full force at any distance; `upwardsModifier` [Units: world units].
  void AddExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  /// Kinematic bodies: moves to the pose by the next step, pushing what is in the way.
  /// A dynamic body is put there at the next step, as if its transform were set.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);
  /// A resting body sleeps (costs nothing) until touched or pushed; this wakes it.
  void WakeUp();
  bool IsSleeping() const;

  /// Makes the body known to the physics of its world.
  void OnEnable() override;
  ~Rigidbody() override;

  static void Describe(ComponentType<Rigidbody>& type);

 private:
  friend class BulletPhysics;
  /// A force, torque or velocity change waiting for the next world step.
  struct QueuedPush {
    enum class Kind { Force, ForceAtPosition, Torque };
    Kind kind = Kind::Force;
    Vec3 value{0};
    Vec3 position{0};
    ForceMode mode = ForceMode::Force;
  };
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  bool velocitySet_ = false;
  bool angularVelocitySet_ = false;
  bool wakeUpAsked_ = false;
  bool sleeping_ = false;
  std::optional<Vec3> movePosition_;
  std::optional<Quat> moveRotation_;
  std::vector<QueuedPush> queued_;
  /// Centre of mass in the object's axes, unscaled, from its origin.
  Vec3 localCenterOfMass_{0};
  /// The world whose physics knows this body; null while none does.
  const World* physicsWorld_ = nullptr;
};

/// The force a blast gives a body whose centre of mass is at `bodyPoint`.
/// Direction: from the explosion centre moved down by `upwardsModifier` toward the body
/// (straight up when they coincide), so a positive modifier lifts bodies. Strength:
/// `explosionForce` × (1 − d / `explosionRadius`), d the distance from the unmoved
/// centre; zero beyond the radius; a radius of 0 (or less) gives full strength anywhere.
inline Vec3 ExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius, float upwardsModifier,
                           Vec3 bodyPoint) {
  float strength = explosionForce;
  if (explosionRadius > 0) {
    const float distance = glm::length(bodyPoint - explosionPosition);
    if (distance > explosionRadius) return Vec3(0);
    strength *= 1 - distance / explosionRadius;
  }
  const Vec3 from = explosionPosition - Vec3(0, upwardsModifier, 0);
  Vec3 direction = Ray::Normalised(bodyPoint - from);
  if (direction == Vec3(0)) direction = kUp;
  return direction * strength;
}

inline void Rigidbody::AddExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius,
                                         float upwardsModifier, ForceMode mode) {
  AddForce(ExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, worldCenterOfMass()),
           mode);
}

inline Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(true); }

// ---- contacts --------------------------------------------------------------------------------

struct ContactPoint {
  /// [Units: world units]
  Vec3 point{0};
  /// Unit length, pointing from the other collider toward this one.
  Vec3 normal{0, 1, 0};
  /// Negative while the shapes overlap. [Units: world units]
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter receives. Pointers are valid during the call only: keep the
/// object, not the record.
struct Collision {
  /// The other side's collider, body (null for scenery) and object (the body's object
  /// when it has a body).
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  /// Velocity of the other side relative to this one, going into the step that made the
  /// contact. [Units: world units / s]
  Vec3 relativeVelocity{0};
  /// Total impulse that resolved the contact. [Units: newton seconds]
  Vec3 impulse{0};
  /// At least one.
  std::vector<ContactPoint> contacts;
};

/// One hit of a cast.
struct RaycastHit {
  /// Where the ray or the swept shape touched the surface. [Units: world units]
  Vec3 point{0};
  /// Surface normal at `point`, unit length, facing the cast.
  Vec3 normal{0, 1, 0};
  /// How far the ray origin (or the swept shape's centre) travelled. [Units: world units]
  float distance = 0;
  /// Never null in a hit a query returns.
  Collider* collider = nullptr;
  /// The collider's body; null for scenery.
  Rigidbody* rigidbody = nullptr;

  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->gameObject().transform; }
};

// ---- queries and settings -------------------------------------------------------------------

/// Whether a query reports trigger volumes.
enum class QueryTriggerInteraction {
  /// As Physics::queriesHitTriggers says (true unless changed).
  UseGlobal = 0,
  Ignore = 1,
  Collide = 2,
};

/// Which colliders a query considers.
struct QueryFilter {
  LayerMask layers = LayerMask::DefaultRaycastLayers();
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
};

/// The shape a query sweeps or tests, in world space.
struct QueryShape {
  enum class Kind { Ray, Sphere, Capsule };
  Kind kind = Kind::Ray;
  /// Ray origin, sphere centre, or the centre of the capsule's first end-cap.
  Vec3 point1{0};
  /// Centre of the capsule's second end-cap; unused otherwise.
  Vec3 point2{0};
  /// [Units: world units] 0 for a ray.
  float radius = 0;
};

/// Collision filters stored as 32 × 32 switches, symmetric: layers a and b collide
/// unless switched off. Every pair collides at first.
class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() { rows_.fill(~0u); }
  /// False for a layer outside 0 to 31.
  bool Collides(int a, int b) const { return IsValidLayer(a) && IsValidLayer(b) && ((rows_[a] >> b) & 1u) != 0; }
  /// Returns false, changing nothing, for a layer outside 0 to 31.
  bool Set(int a, int b, bool collide) {
    if (!IsValidLayer(a) || !IsValidLayer(b)) return false;
    SetBit(a, b, collide);
    SetBit(b, a, collide);
    return true;
  }
  /// The layers that `layer` collides with; none for a layer outside 0 to 31.
  LayerMask CollidesWith(int layer) const { return IsValidLayer(layer) ? LayerMask(rows_[layer]) : LayerMask(); }

 private:
  void SetBit(int row, int column, bool on) {
    rows_[row] = on ? (rows_[row] | (1u << column)) : (rows_[row] & ~(1u << column));
  }
  std::array<uint32_t, kLayerCount> rows_{};
};

/// The physics world of a running World: queries, gravity and collision filters.
/// Reached through PhysicsOf(world()).
///
/// Queries: `direction` need not be unit length; a zero direction, a negative
/// `maxDistance` or a negative radius meets nothing. A cast does not report colliders
/// that its ray origin or swept shape already overlaps at its start (cast from inside a
/// box, you do not hit that box). Hits are ordered nearest first; equal distances keep
/// a fixed order for the same scene. Cost: one cast is cheap (microseconds); an overlap
/// test over a large radius costs with the number of colliders it finds.
///
/// A backend implements the protected operations; the public calls are built on them.
class Physics {
 public:
  virtual ~Physics() = default;

  /// Makes the next queries see every collider where its object is now, moved by code
  /// since the last step or frame. Cost: a walk over every collider.
  virtual void SyncTransforms() {}

  // ---- settings ----
  /// [Units: world units / s²] (0, −9.81, 0) at first.
  virtual Vec3 gravity() const = 0;
  virtual void SetGravity(Vec3 gravity) = 0;
  /// Whether queries with QueryTriggerInteraction::UseGlobal report trigger volumes.
  virtual bool queriesHitTriggers() const = 0;
  virtual void SetQueriesHitTriggers(bool hit) = 0;

  /// Switches contacts between colliders on layers `a` and `b` off (`ignore`) or on
  /// again, both ways. Queries are not affected. The solid colliders of one body collide
  /// by the layer of the body's object; trigger volumes by their own object's layer. A
  /// layer outside 0 to 31 logs an error naming it and changes nothing. Lasts until
  /// changed, across scene changes.
  void IgnoreLayerCollision(int a, int b, bool ignore = true) {
    if (!IsValidLayer(a) || !IsValidLayer(b)) {
      log::Error("IgnoreLayerCollision: layer {} or {} is outside 0 to 31", a, b);
      return;
    }
    SetLayerCollision(a, b, !ignore);
  }
  /// Whether contacts between layers `a` and `b` are switched off; false for a layer
  /// outside 0 to 31.
  bool GetIgnoreLayerCollision(int a, int b) const {
    return IsValidLayer(a) && IsValidLayer(b) && !layerCollisions().Collides(a, b);
  }
  /// Switches contacts between these two colliders off (`ignore`) or on again. Lasts
  /// while both exist; a disabled and re-enabled collider keeps it. Queries are not
  /// affected. Ignoring a collider against itself does nothing.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true) {
    if (&a != &b) SetIgnoreCollision(a, b, ignore);
  }
  virtual bool GetIgnoreCollision(const Collider& a, const Collider& b) const = 0;

  // ---- casts ----
  /// The nearest hit of a ray within `maxDistance`. [Units: world units] [Limit: >= 0]
  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    return Nearest({QueryShape::Kind::Ray, ray.origin, ray.origin, 0}, ray.direction, maxDistance, {layers, triggers});
  }
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                    LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    return Raycast(Ray(origin, direction), maxDistance, layers, triggers);
  }
  /// Every hit of a ray within `maxDistance`, nearest first, one per collider.
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    return All({QueryShape::Kind::Ray, ray.origin, ray.origin, 0}, ray.direction, maxDistance, {layers, triggers});
  }
  /// The nearest hit between two points, or none when the line is clear.
  std::optional<RaycastHit> Linecast(Vec3 start, Vec3 end, LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    return Raycast(Ray(start, end - start), glm::length(end - start), layers, triggers);
  }
  /// The nearest hit of a sphere of `radius` swept from `origin` along `direction`.
  /// [Units: world units] for `radius` and `maxDistance`, both [Limit: >= 0].
  std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                                       LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    if (!(radius >= 0)) return std::nullopt;
    return Nearest({QueryShape::Kind::Sphere, origin, origin, radius}, direction, maxDistance, {layers, triggers});
  }
  /// Every hit of a swept sphere, nearest first.
  std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                                        LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    if (!(radius >= 0)) return {};
    return All({QueryShape::Kind::Sphere, origin, origin, radius}, direction, maxDistance, {layers, triggers});
  }
  /// The nearest hit of a capsule swept along `direction`; `point1` and `point2` are the
  /// centres of its two end-caps.
  std::optional<RaycastHit> CapsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance = kInfinity,
                                        LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    if (!(radius >= 0)) return std::nullopt;
    return Nearest({QueryShape::Kind::Capsule, point1, point2, radius}, direction, maxDistance, {layers, triggers});
  }
  std::vector<RaycastHit> CapsuleCastAll(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance = kInfinity,
                                         LayerMask layers = LayerMask::DefaultRaycastLayers(),
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    if (!(radius >= 0)) return {};
    return All({QueryShape::Kind::Capsule, point1, point2, radius}, direction, maxDistance, {layers, triggers});
  }

  // ---- overlap tests ----
  /// Every collider that overlaps the sphere, each once, in a fixed order for the same
  /// scene. Pointers are valid until colliders are next destroyed (end of frame).
  std::vector<Collider*> OverlapSphere(Vec3 position, float radius, LayerMask layers = LayerMask::Everything(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    std::vector<Collider*> found;
    if (radius >= 0) Overlap({QueryShape::Kind::Sphere, position, position, radius}, {layers, triggers}, found);
    return found;
  }
  /// Whether anything overlaps the capsule between the end-cap centres `start` and `end`.
  bool CheckCapsule(Vec3 start, Vec3 end, float radius, LayerMask layers = LayerMask::DefaultRaycastLayers(),
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    std::vector<Collider*> found;
    if (radius >= 0) Overlap({QueryShape::Kind::Capsule, start, end, radius}, {layers, triggers}, found);
    return !found.empty();
  }
  bool CheckSphere(Vec3 position, float radius, LayerMask layers = LayerMask::DefaultRaycastLayers(),
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const {
    std::vector<Collider*> found;
    if (radius >= 0) Overlap({QueryShape::Kind::Sphere, position, position, radius}, {layers, triggers}, found);
    return !found.empty();
  }

 protected:
  /// Sweeps `shape` along the unit vector `direction` for `maxDistance` (finite or
  /// kInfinity) and appends its hits to `out`, nearest first: only the nearest one when
  /// `nearestOnly`. `filter.triggers` is never UseGlobal here (resolved already).
  virtual void Cast(const QueryShape& shape, Vec3 direction, float maxDistance, const QueryFilter& filter,
                    bool nearestOnly, std::vector<RaycastHit>& out) const = 0;
  /// Appends every collider overlapping `shape`; `filter.triggers` is resolved as for Cast.
  virtual void OverlapShape(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out) const = 0;
  virtual const LayerCollisionMatrix& layerCollisions() const = 0;
  /// Both layers are valid here.
  virtual void SetLayerCollision(int a, int b, bool collide) = 0;
  /// `a` and `b` are two different colliders here.
  virtual void SetIgnoreCollision(Collider& a, Collider& b, bool ignore) = 0;

 private:
  QueryFilter Resolve(QueryFilter filter) const {
    if (filter.triggers == QueryTriggerInteraction::UseGlobal)
      filter.triggers = queriesHitTriggers() ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
    return filter;
  }
  std::vector<RaycastHit> All(const QueryShape& shape, Vec3 direction, float maxDistance, QueryFilter filter) const {
    std::vector<RaycastHit> hits;
    const Vec3 unit = Ray::Normalised(direction);
    if (unit == Vec3(0) || !(maxDistance >= 0)) return hits;
    Cast(shape, unit, maxDistance, Resolve(filter), false, hits);
    return hits;
  }
  std::optional<RaycastHit> Nearest(const QueryShape& shape, Vec3 direction, float maxDistance, QueryFilter filter) const {
    std::vector<RaycastHit> hits;
    const Vec3 unit = Ray::Normalised(direction);
    if (unit == Vec3(0) || !(maxDistance >= 0)) return std::nullopt;
    Cast(shape, unit, maxDistance, Resolve(filter), true, hits);
    if (hits.empty()) return std::nullopt;
    return hits.front();
  }
  void Overlap(const QueryShape& shape, const QueryFilter& filter, std::vector<Collider*>& out) const {
    OverlapShape(shape, Resolve(filter), out);
  }
};

/// The physics of `world`. Until a backend is set, a stand-in answers: no hits, no
/// overlaps, gravity and filters kept but nothing simulated.
Physics& PhysicsOf(World& world);
/// Engine and tests: makes `physics` the physics of `world` (null: back to the
/// stand-in). Not owning: the caller keeps `physics` alive and unsets it before either
/// goes away. (World.h has no slot for it, hence the free accessor.)
void SetPhysics(World& world, Physics* physics);

// ---- ragdolls ---------------------------------------------------------------------------------

/// Ties this object's Rigidbody to `connectedBody` (the parent bone's) at `anchor`,
/// letting it twist about `axis` and swing about `swingAxis` and the third axis within
/// the limits. Needs a Rigidbody on the same object; without one it logs an error naming
/// the object and does nothing. A ragdoll is a tree of such joints between the bodies of
/// a character's bones.
class CharacterJoint : public Component {
 public:
  /// The body this one hangs from; null fixes it to the world.
  Rigidbody* connectedBody = nullptr;
  /// Pivot in this object's local space. [Units: world units]
  Vec3 anchor{0};
  /// Twist axis in this object's local space (normalised when used).
  Vec3 axis{1, 0, 0};
  /// First swing axis in this object's local space; the second is at right angles to
  /// both.
  Vec3 swingAxis{0, 1, 0};
  /// Twist range about `axis`. [Units: degrees] [Limit: -180 to 180, low <= high]
  float lowTwistLimit = -20;
  float highTwistLimit = 70;
  /// Swing ranges either way about `swingAxis` and the second axis. [Units: degrees]
  /// [Limit: 0 to 180]
  float swing1Limit = 40;
  float swing2Limit = 40;
  /// Whether the two joined bodies collide with each other (usually not).
  bool enableCollision = false;

  ~CharacterJoint() override;

  static void Describe(ComponentType<CharacterJoint>& type);

 private:
  friend class BulletPhysics;
  /// The world whose physics made this joint; null while none has.
  const World* physicsWorld_ = nullptr;
};

/// Every body in the tree under `root` (inactive objects too), this object first, then
/// depth first. More than one means a ragdoll.
inline std::vector<Rigidbody*> RagdollBodies(const GameObject& root) {
  return root.GetComponentsInChildren<Rigidbody>(true);
}

/// Switches a ragdoll between animated and limp. Animated (`limp` false): every body is
/// kinematic and follows its bone as the animation moves it. Limp: every body is
/// dynamic and falls under gravity, held together by its joints; the animation should
/// be stopped first or it keeps moving the bones' transforms for nothing.
inline void SetRagdollLimp(const GameObject& root, bool limp) {
  for (Rigidbody* body : RagdollBodies(root)) {
    body->isKinematic = !limp;
    if (limp) body->WakeUp();
  }
}

}  // namespace hw
