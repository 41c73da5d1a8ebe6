// Transform and Component: the parts of the object model that need no world internals.
#include "platform/Object.h"

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/World.h"

#include <glm/gtc/matrix_transform.hpp>

namespace hw {

// ---- Transform ------------------------------------------------------------------------

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform : nullptr;
}

// Relies on the rule that everything below a stale transform is stale too, so a child already
// marked ends the walk down that branch. Refresh keeps the rule by cleaning ancestors before the
// transform itself.
void Transform::MarkStale() {
  stale_ = true;
  for (const auto& child : owner_->children()) {
    if (!child->transform.stale_) child->transform.MarkStale();
  }
}

void Transform::Refresh() const {
  if (!stale_) return;
  // translate × rotate × scale, written out: the products with the zeros and ones of
  // the other two matrices change nothing.
  Mat4 local = glm::mat4_cast(localRotation_);
  // Scaling the three rotation columns gives rotate × scale; the last column then holds the
  // translation.
  local[0] *= localScale_.x;
  local[1] *= localScale_.y;
  local[2] *= localScale_.z;
  local[3] = Vec4(localPosition_, 1.0f);
  if (const Transform* p = parent()) {
    // The parent must be current first, since the next three lines read its cached fields
    // directly.
    p->Refresh();
    world_ = p->world_ * local;
    worldRotation_ = p->worldRotation_ * localRotation_;
    // Multiplied per axis, ignoring rotation. Under a parent scaled (2, 1, 1), a child of scale 1
    // turned 90 degrees about z still reports (2, 1, 1), though its y axis is the one stretched.
    worldScale_ = p->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  stale_ = false;
}

Mat4 Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}

Vec3 Transform::position() const {
  // The translation column of parent × local is the parent's matrix applied to the local
  // position: the same products as transforming the point.
  Refresh();
  return Vec3(world_[3]);
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  Changed();
}

Quat Transform::rotation() const {
  Refresh();
  return worldRotation_;
}

void Transform::SetRotation(Quat world) {
  const Transform* p = parent();
  // Undoes the parent's turn so that parent × local gives the requested rotation: with the parent
  // at yaw 90, world yaw 120 is stored as local yaw 30. Normalizing stops rounding errors building
  // up over repeated turns.
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
  Changed();
}

Vec3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f)); }

void Transform::Translate(Vec3 delta, bool worldSpace) {
  // A local delta is rotated but not scaled: at yaw 90, (0, 0, 1) moves the object one world unit
  // along +x, whatever its scale.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 degrees, bool worldSpace) {
  const Quat turn = EulerToQuat(degrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world's axes; on the right, as below, about the
    // object's own.
    SetRotation(turn * rotation());
  } else {
    SetLocalRotation(localRotation_ * turn);
  }
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 dir = target - position();
  // Compares squared length, so a target closer than 1e-6 leaves the rotation alone; normalizing a
  // zero direction would give NaN.
  if (glm::dot(dir, dir) < 1e-12f) return;
  Vec3 up = worldUp;
  // Looking along the up axis itself: any other axis will do as up.
  if (glm::length(glm::cross(glm::normalize(dir), up)) < 1e-6f) up = kForward;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

// ---- Component ------------------------------------------------------------------------

Component::~Component() = default;

std::string Component::typeName() const { return typeInfo_ ? typeInfo_->name : typeid(*this).name(); }

const Time& Component::time() const { return world().time; }
Random& Component::random() const { return world().random; }
PrefStore& Component::Prefs() const { return world().prefs(); }
SceneLoader& Component::Scenes() const { return world(); }
Input& Component::input() const { return world().input(); }

void Component::StartSequence(std::string_view name, Sequence sequence) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    log::Error("{}: {} cannot start sequence \"{}\": the object is not active", gameObject_ ? gameObject_->Path() : "?",
               typeName(), name);
    return;
  }
  world().StartTask(*this, name, std::move(sequence));
}

void Component::StopSequence(std::string_view name) { world().StopTasks(*this, World::StopWhich::Named, name); }

void Component::StopAllSequences() { world().StopTasks(*this, World::StopWhich::All); }

bool Component::IsSequenceRunning(std::string_view name) const { return world().HasTask(*this, name); }

namespace {
// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once Invoke has returned.
Sequence DelayedCall(std::function<void()> fn, double delaySeconds) {
  co_await Wait{delaySeconds};
  fn();
}
}  // namespace

void Component::Invoke(std::function<void()> fn, double delaySeconds, std::string_view name) {
  if (!gameObject_->activeInHierarchy()) {
    log::Error("{}: {} cannot invoke \"{}\": the object is not active", gameObject_->Path(), typeName(), name);
    return;
  }
  world().StartTask(*this, name, DelayedCall(std::move(fn), delaySeconds), true);
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
  const OpInfo* op = typeInfo_ ? typeInfo_->FindOp(operation) : nullptr;
  if (!op) {
    log::Error("{}: {} has no operation \"{}\" to invoke", gameObject_->Path(), typeName(), operation);
    return;
  }
  // The operation is looked up now, so an unknown name is logged at once, not after the delay. The
  // lambda holds plain pointers, so component and operation must still exist when it runs. The
  // operation's name becomes the task's name, which CancelInvoke can match.
  Invoke([this, op] { CallOperation(*this, *op, {}); }, delaySeconds, operation);
}

void Component::CancelInvoke(std::string_view name) {
  // An empty name cancels every delayed call of this component.
  world().StopTasks(*this, name.empty() ? World::StopWhich::DelayedAll : World::StopWhich::DelayedNamed, name);
}

}  // namespace hw
