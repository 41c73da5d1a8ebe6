#pragma once
// Scene objects, their transforms and their components.
//
// A GameObject has a name, one tag, a layer (0 to 31), an active flag, an ordered
// list of children, a transform and an ordered list of components. It is active in
// the tree when it and all its parents are active. Objects are made and destroyed
// through World (CreateObject, Instantiate, Destroy); the world owns them.
#include "platform/Math.h"
#include "platform/Sequence.h"
#include "platform/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

class Component;
class ContentRoot;
class GameObject;
class World;
class PrefStore;
class SceneLoader;
class Random;
class Input;
class Collider;
struct Collision;
struct ComponentTypeInfo;
struct Time;

/// The one rule for object paths, kept alike by scene files, scripts and game code:
/// names joined by '/' ("Canvas/Panel/Buy"), the first name matched among `firsts` (the
/// scene's roots, a file's roots), each next one among the children of the object
/// before it. When names repeat, the first object in order whose whole path matches is
/// meant: a later sibling of the same name is tried when an earlier one lacks the rest.
/// An empty name matches nothing, so an empty path and a leading, doubled or trailing
/// '/' find nothing. Without `includeInactive`, objects that are not active in the tree
/// (and so everything below them) are passed over. Null when nothing matches.
GameObject* FindPath(std::span<GameObject* const> firsts, std::string_view path, bool includeInactive = true);

/// Position, rotation and scale of an object relative to its parent; world values are
/// derived through the parents, and kept until any transform anywhere changes or an
/// object moves in the tree (so a frame's many reads between its writes, of a deep
/// skeleton's bones above all, cost one product per object).
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Changed();
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
  }
  /// [Units: degrees]
  Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = EulerToQuat(degrees);
    Changed();
  }

  /// World position. [Units: world units]
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  /// World rotation as Euler angles. [Units: degrees]
  Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  /// Product of the scales down the parent chain (exact without rotated parents).
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  /// Directions ignore scale.
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

  /// Moves by `delta`, in the object's own axes or in world axes.
  void Translate(Vec3 delta, bool worldSpace = false);
  /// Turns by Euler angles, about the object's own axes or the world's. [Units: degrees]
  void Rotate(Vec3 degrees, bool worldSpace = false);
  /// Turns the forward axis toward `target` (a world point).
  void LookAt(Vec3 target, Vec3 worldUp = kUp);

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;
  /// Grows with every change of the local position, rotation or scale (not with a
  /// parent's): a cache of what follows from them knows when to work it out again.
  uint32_t changeCount() const { return changes_; }
  /// Engine use: the object has moved in the tree (or out of it), so the world values
  /// of it and everything below it are to be worked out again.
  void MovedInTree() { MarkStale(); }

 private:
  void Changed() {
    ++changes_;
    if (!stale_) MarkStale();
  }
  /// Marks this transform and every one below it stale. A stale transform's descendants
  /// are all stale (a transform is worked out only after its parent), so the walk stops
  /// at one already stale: posing a skeleton from the root down marks each bone once.
  void MarkStale();
  /// Works out the world values again if this or a transform above it has changed since.
  void Refresh() const;

  mutable bool stale_ = true;
  mutable Mat4 world_{1};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1};

  GameObject* owner_;
  uint32_t changes_ = 0;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
};

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  /// "Untagged" unless set.
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Physics layer. [Limit: 0 to 31]; other values are refused with an error.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  /// Active and every parent active, and part of the running scene (not a template).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs created (the first time) and enabled calls of the components in
  /// the tree below; deactivating runs disabled calls and ends their sequences.
  void SetActive(bool active);

  GameObject* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// Re-parents (null: to the scene root), keeping the world position and rotation
  /// unless `keepWorldTransform` is false. The object goes last among its new siblings.
  void SetParent(GameObject* newParent, bool keepWorldTransform = true);
  /// A descendant by name or by relative path ("Arm/Hand"), by the rule of FindPath
  /// (the first name is matched among this object's children); null when missing.
  GameObject* FindChild(std::string_view path, bool includeInactive = true) const;
  /// Path from the scene root, names joined by '/'.
  std::string Path() const;
  /// Position among siblings (roots count among roots).
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  Transform transform;

  /// Adds a component; in a running scene, an active object's new component is
  /// created and enabled at once.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// This object first, then its descendants depth first; inactive ones only on request.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// This object first, then its parents.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  /// A component by its registered type name; null when none.
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Sends a message by name: every component of this object with an operation of that
  /// name (taking no argument, or one that `arg` converts to) runs it, then the same
  /// happens on each parent in turn. Returns whether anyone received it; no receiver is
  /// fine. Inactive objects receive nothing.
  bool SendMessage(std::string_view message, const Value& arg = {});

  World& world() const { return *world_; }
  /// Destroy was called; the object goes at the end of the frame.
  bool destroyed() const { return destroyed_; }
  /// Part of the running scene (false for templates kept by the content library).
  bool inScene() const { return inScene_; }

  /// Calls `fn` on this object and every descendant, depth first, in sibling order.
  void ForEachInTree(const std::function<void(GameObject&)>& fn);

 private:
  friend class World;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyed_ = false;
  bool inScene_ = false;
  bool survivesSceneChange_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Base of every component. The engine calls the virtual operations below; override
/// the ones the component needs. Components are made through the registry (scene
/// data) or AddComponent, never copied: a template copy sets a new component's
/// registered fields from the original's.
class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Engine calls, in the order of one object's life:
  /// Once, the first time the object is active in the tree after it was made.
  virtual void Awake() {}
  /// Each time it becomes enabled and active in the tree.
  virtual void OnEnable() {}
  /// Each time it stops being enabled and active in the tree.
  virtual void OnDisable() {}
  /// Once, before its first per-frame or physics-step call; in a freshly loaded scene,
  /// after every component of the scene has had Awake.
  virtual void Start() {}
  /// Per frame, in scene order (step 3).
  virtual void Update() {}
  /// Late per frame, after sequences resumed (step 5).
  virtual void LateUpdate() {}
  /// Per physics step, before the world step (step 2). time().deltaTime is the fixed step.
  virtual void FixedUpdate() {}
  /// From the physics step: a collider entered, stayed in, or left this trigger volume
  /// (or this object's collider entered, stayed in or left another's trigger).
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  /// When destroyed (only for components that had Awake).
  virtual void OnDestroy() {}

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return gameObject_->transform; }
  World& world() const { return gameObject_->world(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

  /// The registered type; null for a component type that was never registered.
  const ComponentTypeInfo* typeInfo() const { return typeInfo_; }
  /// The registered name, or the C++ type's name when unregistered.
  std::string typeName() const;

  // Services, for brevity in game code.
  const Time& time() const;
  Random& random() const;
  PrefStore& Prefs() const;
  SceneLoader& Scenes() const;
  Input& input() const;

  // Timed sequences (see Sequence.h). Starting one on an inactive object logs an error
  // and does nothing.
  void StartSequence(Sequence sequence) { StartSequence({}, std::move(sequence)); }
  void StartSequence(std::string_view name, Sequence sequence);
  /// Ends every running sequence of this component started under `name`.
  void StopSequence(std::string_view name);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;
  /// Runs `fn` after `delaySeconds` of scaled time, as a one-step sequence called `name`.
  void Invoke(std::function<void()> fn, double delaySeconds, std::string_view name = {});
  /// Runs this component's registered operation `operation` (no arguments) later.
  void Invoke(std::string_view operation, double delaySeconds);
  /// Ends the pending delayed calls named `name` (all when empty).
  void CancelInvoke(std::string_view name = {});

 private:
  friend class GameObject;
  friend class World;
  friend const ContentRoot& ContentRootOf(const Component& owner);
  GameObject* gameObject_ = nullptr;
  const ComponentTypeInfo* typeInfo_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool destroyed_ = false;      // Destroy was called, or its object is being removed
  bool destroyCalled_ = false;  // OnDestroy ran
};

// ---- templates of GameObject --------------------------------------------------------

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && inScene_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (const auto& child : children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && inScene_) return nullptr;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  for (const auto& child : children_) {
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!includeInactive && inScene_ && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace hw
