// The physics components' own operations: queued forces, shape measures, scene-data
// registration, material files, and which physics a world has.
#include "engine/content/ContentPaths.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/physics/ColliderShapes.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

namespace hw {

// ---- which physics a world has -----------------------------------------------------------

namespace {

// Answers for a world without a backend: settings and filters are kept, nothing hits.
class StandInPhysics final : public Physics {
 public:
  Vec3 gravity() const override { return gravity_; }
  void SetGravity(Vec3 gravity) override { gravity_ = gravity; }
  bool queriesHitTriggers() const override { return hitTriggers_; }
  void SetQueriesHitTriggers(bool hit) override { hitTriggers_ = hit; }
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const override {
    return ignored_.count(Key(a, b)) != 0;
  }

 protected:
  // Leaves the hit list as it was, so a caller sees no hits rather than an error.
  void Cast(const QueryShape&, Vec3, float, const QueryFilter&, bool, std::vector<RaycastHit>&) const override {}
  void OverlapShape(const QueryShape&, const QueryFilter&, std::vector<Collider*>&) const override {}
  const LayerCollisionMatrix& layerCollisions() const override { return matrix_; }
  void SetLayerCollision(int a, int b, bool collide) override { matrix_.Set(a, b, collide); }
  void SetIgnoreCollision(Collider& a, Collider& b, bool ignore) override {
    if (ignore)
      ignored_.insert(Key(a, b));
    else
      ignored_.erase(Key(a, b));
  }

 private:
  // Pointers are compared only, never followed.
  static std::pair<const void*, const void*> Key(const Collider& a, const Collider& b) {
    // Ordering the two addresses gives (a, b) and (b, a) the same key, so an ignore set one way
    // round is found the other way. minmax returns references to temporaries, so the result has to
    // be turned into the returned pair within this statement; keeping it in an auto variable would
    // leave them dangling.
    return std::minmax<const void*>(&a, &b);
  }
  Vec3 gravity_{0, -9.81f, 0};
  bool hitTriggers_ = true;
  LayerCollisionMatrix matrix_;
  std::set<std::pair<const void*, const void*>> ignored_;
};

struct PhysicsRegistry {
  std::unordered_map<const World*, Physics*> backends;
  std::unordered_map<const World*, std::unique_ptr<StandInPhysics>> standIns;
};

PhysicsRegistry& Registry() {
  // Built on first use, so it is ready even when called during the start-up of other statics.
  static PhysicsRegistry registry;
  return registry;
}

}  // namespace

Physics* physics::FindBackend(const World* world) {
  auto& backends = Registry().backends;
  // The address serves only as a key. find, unlike [], adds no entry for an unknown world.
  const auto found = backends.find(world);
  return found == backends.end() ? nullptr : found->second;
}

Physics& PhysicsOf(World& world) {
  if (Physics* backend = physics::FindBackend(&world)) return *backend;
  auto& standIn = Registry().standIns[&world];
  if (!standIn) standIn = std::make_unique<StandInPhysics>();
  return *standIn;
}

void SetPhysics(World& world, Physics* physics) {
  if (physics)
    Registry().backends[&world] = physics;
  else
    Registry().backends.erase(&world);
}

// ---- materials ---------------------------------------------------------------------------------

namespace {
// Each file is read once: every collider naming it gets its values.
std::map<std::string, PhysicMaterial>& MaterialCache() {
  static std::map<std::string, PhysicMaterial> cache;
  return cache;
}

// Names must match exactly, including case: "average" gives nullopt, which ReadMaterial reports
// while keeping the default.
std::optional<PhysicMaterialCombine> CombineByName(const std::string& name) {
  if (name == "Average") return PhysicMaterialCombine::Average;
  if (name == "Minimum") return PhysicMaterialCombine::Minimum;
  if (name == "Multiply") return PhysicMaterialCombine::Multiply;
  if (name == "Maximum") return PhysicMaterialCombine::Maximum;
  return std::nullopt;
}

// Always returns a usable material. Each key is judged by itself, so one bad value costs only that
// field, and the source is set first so that every return carries it.
PhysicMaterial ReadMaterial(const std::filesystem::path& file, const AssetRef& ref) {
  PhysicMaterial material;
  material.source = ref;
  std::ifstream in(file);
  if (!in) {
    log::Error("physics material '{}': cannot be read; defaults used", ref.path);
    return material;
  }
  // The false argument turns exceptions off: bad syntax gives a discarded value, which is not an
  // object, so it takes the same exit as a file holding an array or a number.
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object()) {
    log::Error("physics material '{}': not a JSON object; defaults used", ref.path);
    return material;
  }
  for (const auto& item : json.items()) {
    // Named, not a structured binding: clang before 16 cannot capture a binding in the
    // lambdas below, and the fuzz build uses clang.
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    auto number = [&](float& field, float low, float high) {
      // The type test must come first, because get<double> throws on a string. The range is
      // checked as a double, before narrowing to float, and both ends are allowed: a bounciness of
      // 1 is taken, 1.5 keeps the default.
      if (!value.is_number() || value.get<double>() < low || value.get<double>() > high) {
        log::Error("physics material '{}': '{}' must be a number from {} to {}; default kept", ref.path, key, low,
                   high);
        return;
      }
      field = value.get<float>();
    };
    auto combine = [&](PhysicMaterialCombine& field) {
      // Text is only asked for when the value is a string, since get would throw on other types; a
      // number therefore ends in the same message as an unknown name.
      const auto rule = value.is_string() ? CombineByName(value.get<std::string>()) : std::nullopt;
      if (!rule) {
        log::Error("physics material '{}': '{}' must be Average, Minimum, Multiply or Maximum; default kept", ref.path,
                   key);
        return;
      }
      field = *rule;
    };
    if (key == "dynamicFriction")
      number(material.dynamicFriction, 0, 1e6f);
    else if (key == "staticFriction")
      number(material.staticFriction, 0, 1e6f);
    else if (key == "bounciness")
      number(material.bounciness, 0, 1);
    else if (key == "frictionCombine")
      combine(material.frictionCombine);
    else if (key == "bounceCombine")
      combine(material.bounceCombine);
    else
      log::Error("physics material '{}': unknown key '{}' ignored", ref.path, key);
  }
  return material;
}
}  // namespace

// An empty ref gives plain defaults without a source. A path that does not resolve gives defaults
// that keep the ref and are not cached, so a later call resolves it again.
PhysicMaterial PhysicMaterial::Load(const ContentRoot& root, const AssetRef& ref) {
  if (ref.empty()) return {};
  const ResolvedPath resolved = root.Resolve(ref.path);
  if (!resolved) {
    log::Error("physics material: {}; defaults used", resolved.error);
    PhysicMaterial defaults;
    defaults.source = ref;
    return defaults;
  }
  auto& cache = MaterialCache();
  const std::string file = resolved.file.string();
  const auto found = cache.find(file);
  // The copy carries the source of whichever ref first loaded this file.
  if (found != cache.end()) return found->second;
  // The result is cached even when reading failed, so a broken file is reported once and its
  // defaults are reused from then on.
  return cache.emplace(file, ReadMaterial(resolved.file, ref)).first->second;
}

// ---- colliders -------------------------------------------------------------------------------

void Collider::OnEnable() {
  // Without a Bullet backend for the world, enabling does nothing.
  if (BulletPhysics* physics = BulletPhysics::Of(&world())) physics->Register(*this);
}

Collider::~Collider() {
  // A null physicsWorld_ means there is nothing to undo. Otherwise the backend is looked up afresh
  // through that world, so one that has since gone is simply not found. Unregistering here keeps
  // the backend from holding a pointer to a destroyed collider.
  if (!physicsWorld_) return;
  if (BulletPhysics* physics = BulletPhysics::Of(physicsWorld_)) physics->Unregister(this);
}

Bounds Collider::bounds() const {
  // Spheres are measured directly because the hull's points touch the surface only in places: with
  // radius 1 and a turn of 22.5° about y, the hull would reach just 0.92 along x.
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
    return {physics::PoseOf(*this).position, Vec3(physics::SphereRadius(*sphere))};
  }
  std::vector<Vec3> triangles;
  physics::AppendTriangles(*this, triangles);
  // A mesh collider with no triangles still gets a place: a box of zero size at its pose.
  if (triangles.empty()) return {physics::PoseOf(*this).position, Vec3(0)};
  Bounds box = Bounds::FromMinMax(triangles.front(), triangles.front());
  for (const Vec3& p : triangles) box.Encapsulate(p);
  return box;
}

// A box, sphere or capsule returns a point already inside it unchanged; a point outside is moved
// to the surface.
Vec3 Collider::ClosestPoint(Vec3 position) const {
  const physics::ShapePose pose = physics::PoseOf(*this);
  auto nearSphere = [&](Vec3 centre, float radius) {
    const Vec3 offset = position - centre;
    const float distance = glm::length(offset);
    // The inside test also guards the division: radii are never negative, so a distance of 0
    // always takes the first branch. With radius 1 and a point 4 away, the offset is scaled by 1/4
    // and ends 1 unit from the centre.
    return distance <= radius ? position : centre + offset * (radius / distance);
  };
  if (const auto* box = dynamic_cast<const BoxCollider*>(this)) {
    const Vec3 half = physics::BoxHalfExtents(*box);
    // In the box's own frame the nearest point is a clamp per axis: half sizes (1,1,1) and local
    // (3,0.5,-2) give (1,0.5,-1), which is then turned back to world space. The half sizes are
    // absolute values, so the clamp's low end never exceeds its high end.
    const Vec3 local = glm::inverse(pose.rotation) * (position - pose.position);
    return pose.position + pose.rotation * glm::clamp(local, -half, half);
  }
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
    return nearSphere(pose.position, physics::SphereRadius(*sphere));
  }
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(this)) {
    const physics::CapsuleSize size = physics::CapsuleSizeOf(*capsule);
    Vec3 axis(0);
    axis[size.axis] = 1;
    const Vec3 along = pose.rotation * axis;
    // Projects the point onto the capsule's axis and stops at the cap centres; what remains is a
    // sphere test around that spot. With halfSegment 0, t is 0 and the capsule acts as a sphere.
    const float t = glm::clamp(glm::dot(position - pose.position, along), -size.halfSegment, size.halfSegment);
    return nearSphere(pose.position + along * t, size.radius);
  }
  // Mesh colliders: the box around them is close enough for the game's uses.
  return bounds().ClosestPoint(position);
}

void BoxCollider::Describe(ComponentType<BoxCollider>& type) {
  DescribeCollider(type);
  // The quoted name is separate from the C++ member, so renaming the member does not require
  // changing the registered name.
  type.Field("size", &BoxCollider::size);
}

void SphereCollider::Describe(ComponentType<SphereCollider>& type) {
  DescribeCollider(type);
  type.Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Describe(ComponentType<CapsuleCollider>& type) {
  DescribeCollider(type);
  type.Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Describe(ComponentType<MeshCollider>& type) {
  DescribeCollider(type);
  type.Field("mesh", &MeshCollider::mesh);
}

// ---- bodies ------------------------------------------------------------------------------------

void Rigidbody::OnEnable() {
  if (BulletPhysics* physics = BulletPhysics::Of(&world())) physics->Register(*this);
}

Rigidbody::~Rigidbody() {
  // Follows the same rule as the collider's destructor: no recorded world, nothing to unregister.
  if (!physicsWorld_) return;
  if (BulletPhysics* physics = BulletPhysics::Of(physicsWorld_)) physics->Unregister(this);
}

Vec3 Rigidbody::velocity() const { return velocity_; }
void Rigidbody::SetVelocity(Vec3 velocity) {
  velocity_ = velocity;
  // The flag marks that a value was written, which comparing velocities could not show when the
  // new one equals the old. velocity() returns the new value at once.
  velocitySet_ = true;
}
Vec3 Rigidbody::angularVelocity() const { return angularVelocity_; }
void Rigidbody::SetAngularVelocity(Vec3 angularVelocity) {
  angularVelocity_ = angularVelocity;
  angularVelocitySet_ = true;
}
Vec3 Rigidbody::worldCenterOfMass() const {
  // The local centre is turned and moved with the object but not scaled.
  return transform().position() + transform().rotation() * localCenterOfMass_;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  // Pushes are stored in call order and change no velocity here, so velocity() reads the same
  // straight after the call. The zero vector fills the position slot that only ForceAtPosition
  // uses.
  queued_.push_back({QueuedPush::Kind::Force, force, Vec3(0), mode});
}
// The direction is fixed at the time of the call: with the object turned 90° about y, (0,0,1) is
// queued as (1,0,0), and turning the object afterwards does not alter it.
void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) { AddForce(transform().rotation() * force, mode); }
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  queued_.push_back({QueuedPush::Kind::ForceAtPosition, force, position, mode});
}
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  queued_.push_back({QueuedPush::Kind::Torque, torque, Vec3(0), mode});
}
void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) { AddTorque(transform().rotation() * torque, mode); }
// Unlike forces, targets do not add up: a second call replaces the first. The transform is not
// touched here.
void Rigidbody::MovePosition(Vec3 position) { movePosition_ = position; }
// Normalised on the way in, so a quaternion of another length, such as (2,0,0,0), is stored as the
// pure rotation (1,0,0,0).
void Rigidbody::MoveRotation(Quat rotation) { moveRotation_ = glm::normalize(rotation); }
void Rigidbody::WakeUp() {
  // Keeps the request in a flag of its own and also clears sleeping_, so IsSleeping() is false
  // immediately after the call.
  wakeUpAsked_ = true;
  sleeping_ = false;
}
bool Rigidbody::IsSleeping() const { return sleeping_; }

void Rigidbody::Describe(ComponentType<Rigidbody>& type) {
  type.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("freezeRotation", &Rigidbody::freezeRotation)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .Op("WakeUp", &Rigidbody::WakeUp);
}

CharacterJoint::~CharacterJoint() {
  // The joint too must leave the backend before its memory goes, and only if a world was recorded
  // for it.
  if (!physicsWorld_) return;
  if (BulletPhysics* physics = BulletPhysics::Of(physicsWorld_)) physics->Unregister(this);
}

void CharacterJoint::Describe(ComponentType<CharacterJoint>& type) {
  type.Field("connectedBody", &CharacterJoint::connectedBody)
      .Field("anchor", &CharacterJoint::anchor)
      .Field("axis", &CharacterJoint::axis)
      .Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit)
      .Field("enableCollision", &CharacterJoint::enableCollision);
}

// Only the concrete shapes are registered here; Collider itself is not, and its shared fields come
// in through DescribeCollider.
HW_REGISTER_COMPONENT(BoxCollider);
HW_REGISTER_COMPONENT(SphereCollider);
HW_REGISTER_COMPONENT(CapsuleCollider);
HW_REGISTER_COMPONENT(MeshCollider);
HW_REGISTER_COMPONENT(Rigidbody);
HW_REGISTER_COMPONENT(CharacterJoint);

}  // namespace hw
