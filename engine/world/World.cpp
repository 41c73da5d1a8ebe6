// The running scene: object ownership, activation, the frame, sequences and scene changes.
#include "platform/World.h"

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <unordered_map>

namespace hw {

namespace {
// Waits that should end exactly on a frame boundary must not miss it by rounding.
constexpr double kTimeEpsilon = 1e-6;
// A frame never runs more physics steps than this; the rest of the time is dropped,
// so a slow frame cannot snowball into slower ones.
constexpr int kMaxPhysicsStepsPerFrame = 8;
// Ended sequences' bookkeeping kept for reuse, at most.
constexpr size_t kMaxSpareTasks = 4096;

class NoInput final : public Input {
 public:
  bool GetButton(std::string_view) const override { return false; }
  bool GetButtonDown(std::string_view) const override { return false; }
  bool GetButtonUp(std::string_view) const override { return false; }
  float GetAxis(std::string_view) const override { return 0; }
};

// A store that forgets everything, for worlds made without one (tools, some tests).
class MemoryPrefs final : public PrefStore {
 public:
  int GetInt(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? 0 : it->second;
  }
  void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }

 private:
  std::unordered_map<std::string, int> values_;
};
}  // namespace

struct World::Impl {
  explicit Impl(World& world) : w(world) {}
  World& w;

  std::vector<std::unique_ptr<GameObject>> roots;      // the scene, surviving objects first
  std::vector<std::unique_ptr<GameObject>> templates;  // never in the scene
  std::vector<std::unique_ptr<GameObject>> stagedOwned;
  std::vector<GameObject*> stagedRoots;  // every root a build made, owned above or attached to a parent
  int buildDepth = 0;

  std::vector<WorldSystem*> systems;
  std::vector<Component*> phaseOrder[3];  // per Phase, in scene order
  bool orderDirty = true;
  // Grows when an object is re-parented (see hierarchyVersion).
  uint64_t hierarchyVersion = 0;
  // FindComponents' answers per type: every component of the scene of that type, in
  // scene order, until a component of the type comes or goes or the order changes.
  struct TypeList {
    bool valid = false;
    bool (*matches)(const Component&) = nullptr;
    std::vector<Component*> components;
  };
  std::unordered_map<std::type_index, TypeList> byType;
  void ComponentCameOrWent(const Component& c) {
    for (auto& [type, list] : byType) {
      if (list.valid && list.matches(c)) list.valid = false;
    }
  }
  void TreeCameOrWent(GameObject& o) {
    for (const auto& c : o.components_) ComponentCameOrWent(*c);
    for (const auto& child : o.children_) TreeCameOrWent(*child);
  }
  void OrderChanged() {
    orderDirty = true;
    for (auto& [type, list] : byType) list.valid = false;
  }
  std::vector<Component*> pendingStart;
  std::vector<GameObject*> destroyQueue;
  std::vector<Component*> componentDestroyQueue;
  std::vector<std::pair<double, GameObject*>> delayedDestroys;  // (scaled time, object)
  // Removed trees and components, freed together once no registered field points at
  // them (FreeRemoved): until then later removal calls may still read them.
  std::vector<std::unique_ptr<GameObject>> removedTrees;
  std::vector<std::unique_ptr<Component>> removedComponents;
  FreedRefs freed;
  // What FreeRemoved is freeing (swapped with the lists above, so both keep their room).
  std::vector<std::unique_ptr<GameObject>> freeingTrees;
  std::vector<std::unique_ptr<Component>> freeingComponents;
  bool freeing = false;
  // Per component type (by its registry index), which of its reference fields can point
  // at something being freed, worked out once per freeing: a field of some component type
  // cannot point at anything freed unless a freed component is of that type, so most of a
  // crowd's fields (their bodies, colliders, behaviours) are passed over when a spent
  // effect goes.
  struct FieldsToClear {
    uint64_t stamp = 0;
    std::vector<size_t> fields;
  };
  std::vector<FieldsToClear> fieldsToClear;
  std::vector<std::pair<const std::type_info*, bool>> freedOfType;  // per wanted type, this freeing
  uint64_t freeingStamp = 0;

  bool AnyFreedOfType(const FieldType& type) {
    for (const auto& [t, any] : freedOfType) {
      if (t == type.componentType) return any;
    }
    // The freed components are still there (they are freed after this), so they can be asked.
    const bool any = std::any_of(freed.components.begin(), freed.components.end(),
                                 [&](const Component* c) { return type.accepts(c); });
    freedOfType.emplace_back(type.componentType, any);
    return any;
  }

  const std::vector<size_t>& FieldsThatMayPointAtFreed(const ComponentTypeInfo& info) {
    if (info.index >= fieldsToClear.size()) fieldsToClear.resize(info.index + 1);
    FieldsToClear& entry = fieldsToClear[info.index];
    if (entry.stamp != freeingStamp) {
      entry.stamp = freeingStamp;
      entry.fields.clear();
      for (size_t i : info.referenceFields) {
        const FieldType& type = info.fields[i].type;
        const bool components = type.elementOrKind() == ValueKind::Component && type.accepts;
        if (!components || AnyFreedOfType(type)) entry.fields.push_back(i);
      }
    }
    return entry.fields;
  }
  // The scene's components whose type has reference fields, by type (its registry
  // index); rebuilt with the phase lists.
  struct Referrers {
    const ComponentTypeInfo* info = nullptr;
    std::vector<Component*> components;
  };
  std::vector<Referrers> referrers;
  std::vector<std::unique_ptr<SequenceTask>> tasks;
  // Tasks that ended, kept for the next start (a strike or a turn every few frames).
  std::vector<std::unique_ptr<SequenceTask>> spareTasks;
  double physicsAccumulator = 0;
  NoInput noInput;
  MemoryPrefs memoryPrefs;

  // ---- ownership ----
  std::unique_ptr<GameObject> Detach(GameObject& o) {
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) -> std::unique_ptr<GameObject> {
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &o; });
      if (it == list.end()) return nullptr;
      std::unique_ptr<GameObject> owned = std::move(*it);
      list.erase(it);
      return owned;
    };
    std::unique_ptr<GameObject> owned;
    if (o.parent_) {
      owned = take(o.parent_->children_);
      o.parent_ = nullptr;
      o.transform.MovedInTree();
    } else if (!(owned = take(roots)) && !(owned = take(stagedOwned))) {
      owned = take(templates);
    }
    orderDirty = true;
    return owned;
  }

  static void MarkInScene(GameObject& o, bool inScene) {
    o.inScene_ = inScene;
    for (auto& c : o.children_) MarkInScene(*c, inScene);
  }

  // ---- activation ----
  void SetTreeActive(GameObject& o, bool parentActive) {
    const bool now = o.inScene_ && parentActive && o.activeSelf_;
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    // Indexes, not iterators: a call may add components to this object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (now) {
        if (!c.awoken_) {
          c.awoken_ = true;
          w.Guard(c, "Awake", [&] { c.Awake(); });
        }
        if (o.activeInHierarchy_) CallEnable(c);
      } else {
        CallDisable(c);
        StopTasksOf(c, StopWhich::All, {});
      }
    }
    // A call above may have changed this object's state again; children follow the latest.
    for (size_t i = 0; i < o.children_.size(); ++i) SetTreeActive(*o.children_[i], o.activeInHierarchy_);
  }

  void CallEnable(Component& c) {
    if (!c.enabled_ || c.enabledCalled_ || c.destroyed_) return;
    c.enabledCalled_ = true;
    w.Guard(c, "OnEnable", [&] { c.OnEnable(); });
    if (!c.started_) pendingStart.push_back(&c);
  }

  void CallDisable(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    w.Guard(c, "OnDisable", [&] { c.OnDisable(); });
  }

  void FlushStarts() {
    while (!pendingStart.empty()) {
      std::vector<Component*> batch;
      batch.swap(pendingStart);
      for (Component* c : batch) {
        if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        w.Guard(*c, "Start", [&] { c->Start(); });
      }
    }
  }

  // ---- per-component calls in scene order ----
  enum class Phase { FixedUpdate, Update, LateUpdate };

  // The components of the scene in scene order that have the phase's call of their own
  // (a crowd's parts mostly have none: calling the empty one costs as much as the walk).
  const std::vector<Component*>& Order(Phase phase) {
    if (orderDirty) {
      for (auto& list : phaseOrder) list.clear();
      for (Referrers& r : referrers) r.components.clear();
      for (auto& r : roots) {
        r->ForEachInTree([&](GameObject& o) {
          for (auto& c : o.components_) {
            const ComponentTypeInfo* info = c->typeInfo_;
            if (!info || info->hasFixedUpdate) phaseOrder[0].push_back(c.get());
            if (!info || info->hasUpdate) phaseOrder[1].push_back(c.get());
            if (!info || info->hasLateUpdate) phaseOrder[2].push_back(c.get());
            if (info && !info->referenceFields.empty()) {
              if (info->index >= referrers.size()) referrers.resize(info->index + 1);
              referrers[info->index].info = info;
              referrers[info->index].components.push_back(c.get());
            }
          }
        });
      }
      orderDirty = false;
    }
    return phaseOrder[static_cast<size_t>(phase)];
  }

  static bool Callable(const Component& c) {
    return c.started_ && !c.destroyed_ && c.enabled_ && c.gameObject_->activeInHierarchy_;
  }

  template <class F>
  void ForEachCallable(const char* what, Phase phase, F&& call) {
    // The order list is rebuilt only between phases, and nothing is freed before step 7,
    // so it stays valid while calls add or destroy objects.
    const std::vector<Component*>& list = Order(phase);
    ++phasesWalking;
    for (size_t i = 0, n = list.size(); i < n; ++i) {
      Component& c = *list[i];
      if (Callable(c)) w.Guard(c, what, [&] { call(c); });
    }
    --phasesWalking;
  }
  // Inside a phase's walk the order lists must stay as they are.
  int phasesWalking = 0;

  // ---- sequences ----
  void Resume(SequenceTask& t) {
    t.wait = WaitKind::None;
    t.running = true;
    t.current.resume();
    t.running = false;
    if (t.stopped) DestroyTaskFrame(t);
  }

  static void DestroyTaskFrame(SequenceTask& t) {
    if (t.running || !t.root) return;
    t.root.destroy();
    t.root = {};
    t.current = {};
  }

  void StopTasksOf(const Component& owner, StopWhich which, std::string_view name) {
    for (auto& t : tasks) {
      if (t->owner != &owner || t->done || t->stopped) continue;
      bool match = false;
      switch (which) {
        case StopWhich::All: match = true; break;
        case StopWhich::Named: match = t->name == name; break;
        case StopWhich::DelayedAll: match = t->delayedCall; break;
        case StopWhich::DelayedNamed: match = t->delayedCall && t->name == name; break;
      }
      if (!match) continue;
      t->stopped = true;
      DestroyTaskFrame(*t);  // a running one goes when it next suspends
    }
  }

  bool Ready(const SequenceTask& t) const {
    const Time& time = w.time;
    switch (t.wait) {
      case WaitKind::Frame: return time.frameCount > t.waitFrame;
      case WaitKind::Scaled: return time.frameCount > t.waitFrame && time.time + kTimeEpsilon >= t.until;
      case WaitKind::Real:
        return time.frameCount > t.waitFrame && time.realtimeSinceStartup + kTimeEpsilon >= t.until;
      case WaitKind::PhysicsStep:
      case WaitKind::None: return false;
    }
    return false;
  }

  void ResumeTasks(bool physicsStep) {
    // Sequences started while resuming others already ran to their first wait.
    for (size_t i = 0, n = tasks.size(); i < n; ++i) {
      SequenceTask& t = *tasks[i];
      if (t.done || t.stopped || t.running) continue;
      const bool ready = physicsStep ? t.wait == WaitKind::PhysicsStep : Ready(t);
      if (ready) Resume(t);
    }
    PurgeTasks();
  }

  void PurgeTasks() {
    size_t kept = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
      std::unique_ptr<SequenceTask>& t = tasks[i];
      if (t->running || !(t->done || t->stopped)) {
        if (kept != i) tasks[kept] = std::move(t);
        ++kept;
        continue;
      }
      DestroyTaskFrame(*t);
      if (spareTasks.size() < kMaxSpareTasks) spareTasks.push_back(std::move(t));
    }
    tasks.resize(kept);
  }

  std::unique_ptr<SequenceTask> NewTask() {
    if (spareTasks.empty()) return std::make_unique<SequenceTask>();
    std::unique_ptr<SequenceTask> task = std::move(spareTasks.back());
    spareTasks.pop_back();
    std::string name = std::move(task->name);  // its room is reused
    *task = SequenceTask{};
    task->name = std::move(name);
    return task;
  }

  // ---- removal ----
  void RemoveObject(GameObject& o) {
    MarkDestroyed(o);
    SetTreeActive(o, false);
    o.ForEachInTree([&](GameObject& each) {
      for (auto& c : each.components_) ForgetComponent(*c);
      std::erase_if(delayedDestroys, [&](const auto& d) { return d.second == &each; });
      std::erase(destroyQueue, &each);
      for (WorldSystem* s : systems) s->ObjectRemoved(w, each);
    });
    if (std::unique_ptr<GameObject> owned = Detach(o)) KeepUntilFreed(std::move(owned));
  }

  // A tree out of the world (removed, or a failed build's), freed by FreeRemoved.
  void KeepUntilFreed(std::unique_ptr<GameObject> tree) {
    tree->ForEachInTree([&](GameObject& each) {
      freed.objects.push_back(&each);
      for (const auto& c : each.components_) freed.components.push_back(c.get());
    });
    removedTrees.push_back(std::move(tree));
  }

  // Frees what was removed. First every registered reference to it, in every component
  // still in the world (the scene, what a build is making, the templates), is set to
  // null, so a field never points at freed memory. Nothing is done when nothing was
  // removed; otherwise the walk over the scene is the one the phase lists need anyway
  // after a removal.
  void FreeRemoved() {
    if (freed.empty() || freeing) return;
    freed.Seal();
    ++freeingStamp;
    freedOfType.clear();
    auto clear = [&](Component& c) {
      const ComponentTypeInfo& info = *c.typeInfo_;
      for (size_t i : FieldsThatMayPointAtFreed(info)) info.fields[i].clearFreed(c, freed);
    };
    auto clearTrees = [&](std::vector<std::unique_ptr<GameObject>>& trees) {
      for (auto& tree : trees) {
        tree->ForEachInTree([&](GameObject& o) {
          for (auto& c : o.components_) {
            if (c->typeInfo_ && !c->typeInfo_->referenceFields.empty()) clear(*c);
          }
        });
      }
    };
    if (phasesWalking == 0 || !orderDirty) {
      Order(Phase::Update);
      for (const Referrers& r : referrers) {
        if (r.components.empty()) continue;
        for (size_t i : FieldsThatMayPointAtFreed(*r.info)) {
          const FieldInfo& f = r.info->fields[i];
          for (Component* c : r.components) f.clearFreed(*c, freed);
        }
      }
    } else {
      clearTrees(roots);  // a failed build in the middle of a phase
    }
    clearTrees(stagedOwned);
    clearTrees(templates);
    freed.Clear();
    // Swapped out first: what a destructor removes waits for the next time.
    freeing = true;
    freeingTrees.swap(removedTrees);
    freeingComponents.swap(removedComponents);
    freeingComponents.clear();
    freeingTrees.clear();
    freeing = false;
  }

  // Ends everything that still points at a component that is about to be freed.
  void ForgetComponent(Component& c) {
    c.destroyed_ = true;
    if (c.awoken_ && !c.destroyCalled_) {
      c.destroyCalled_ = true;
      w.Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    StopTasksOf(c, StopWhich::All, {});
    std::erase(pendingStart, &c);
    std::erase(componentDestroyQueue, &c);
    orderDirty = true;
    ComponentCameOrWent(c);
  }

  static void MarkDestroyed(GameObject& o) {
    o.destroyed_ = true;
    for (auto& c : o.children_) MarkDestroyed(*c);
  }

  void EndOfFrame() {
    // Delayed destroys that are due join this frame's removals.
    for (size_t i = 0; i < delayedDestroys.size();) {
      if (w.time.time + kTimeEpsilon >= delayedDestroys[i].first) {
        GameObject* o = delayedDestroys[i].second;
        delayedDestroys.erase(delayedDestroys.begin() + static_cast<long>(i));
        w.Destroy(*o);
      } else {
        ++i;
      }
    }
    // Removal calls may destroy more; those go in another round of this same pass.
    while (!destroyQueue.empty()) {
      std::vector<GameObject*> round;
      round.swap(destroyQueue);
      // Whatever lies inside a tree that is removed too goes with that tree.
      std::erase_if(round, [](const GameObject* o) {
        for (const GameObject* p = o->parent_; p; p = p->parent_) {
          if (p->destroyed_) return true;
        }
        return false;
      });
      for (GameObject* o : round) RemoveObject(*o);
    }
    while (!componentDestroyQueue.empty()) {
      Component* c = componentDestroyQueue.front();
      GameObject& o = c->gameObject();
      CallDisable(*c);
      ForgetComponent(*c);  // also takes it out of the queue
      auto it = std::find_if(o.components_.begin(), o.components_.end(),
                             [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != o.components_.end()) {
        freed.components.push_back(c);
        removedComponents.push_back(std::move(*it));
        o.components_.erase(it);
      }
    }
    PurgeTasks();
    FreeRemoved();
  }

  // ---- copies ----
  GameObject& CopyTree(const GameObject& src, GameObject* parent, std::unordered_map<const GameObject*, GameObject*>& objects,
                       std::unordered_map<const Component*, Component*>& components) {
    GameObject& copy = w.CreateObject(src.name_, parent);
    copy.tag_ = src.tag_;
    copy.layer_ = src.layer_;
    copy.activeSelf_ = src.activeSelf_;
    copy.transform.SetLocalPosition(src.transform.localPosition());
    copy.transform.SetLocalRotation(src.transform.localRotation());
    copy.transform.SetLocalScale(src.transform.localScale());
    objects[&src] = &copy;
    for (const auto& c : src.components_) {
      const ComponentTypeInfo* info = c->typeInfo_;
      if (!info) {
        log::Error("{}: component {} is not registered and cannot be copied", src.Path(), c->typeName());
        continue;
      }
      std::unique_ptr<Component> made = info->create();
      made->enabled_ = c->enabled_;
      // On its object before its fields are set, so assets load from this world's content.
      made->gameObject_ = &copy;
      for (const FieldInfo& f : info->fields) f.set(*made, f.get(*c));
      components[c.get()] = &copy.AddComponent(std::move(made));
    }
    for (const auto& child : src.children_) CopyTree(*child, &copy, objects, components);
    return copy;
  }

  static bool Remap(Value& v, const std::unordered_map<const GameObject*, GameObject*>& objects,
                    const std::unordered_map<const Component*, Component*>& components) {
    bool changed = false;
    if (auto* o = std::get_if<GameObject*>(&v.v)) {
      if (auto it = objects.find(*o); it != objects.end()) *o = it->second, changed = true;
    } else if (auto* c = std::get_if<Component*>(&v.v)) {
      if (auto it = components.find(*c); it != components.end()) *c = it->second, changed = true;
    } else if (auto* h = std::get_if<Handler>(&v.v)) {
      if (auto it = objects.find(h->target); it != objects.end()) h->target = it->second, changed = true;
      for (Value& a : h->args) changed = Remap(a, objects, components) || changed;
    } else if (auto* list = std::get_if<Value::List>(&v.v)) {
      for (Value& e : *list) changed = Remap(e, objects, components) || changed;
    }
    return changed;
  }

  static void RemapCopy(const std::unordered_map<const GameObject*, GameObject*>& objects,
                        const std::unordered_map<const Component*, Component*>& components) {
    for (const auto& [original, made] : components) {
      const ComponentTypeInfo* info = made->typeInfo_;
      for (const FieldInfo& f : info->fields) {
        const ValueKind k = f.type.elementOrKind();
        if (k != ValueKind::Object && k != ValueKind::Component && k != ValueKind::Handler) continue;
        Value v = f.get(*made);
        if (Remap(v, objects, components)) f.set(*made, v);
      }
    }
  }

  // ---- scene change ----
  void ChangeScene(std::string_view name) {
    if (!w.services_.content) throw ContentError("no content library to load scene \"" + std::string(name) + "\" from");
    Build build(w);
    w.services_.content->BuildScene(name, w);
    // The new scene is built; only now does the old one go.
    w.prefs().Checkpoint();
    std::vector<GameObject*> old;
    for (auto& r : roots) {
      if (!r->survivesSceneChange_) old.push_back(r.get());
    }
    for (GameObject* o : old) RemoveObject(*o);
    PurgeTasks();
    FreeRemoved();
    w.activeScene_ = std::string(name);
    w.time.timeSinceLevelLoad = 0;
    build.Commit();
  }
};

// ---- World ------------------------------------------------------------------------------

World::World(Services services) : services_(std::move(services)), impl_(std::make_unique<Impl>(*this)) {}

World::~World() {
  // Leave as a scene change does: every component gets its disabled and destroyed calls.
  std::vector<GameObject*> all;
  for (auto& r : impl_->roots) all.push_back(r.get());
  for (GameObject* o : all) impl_->RemoveObject(*o);
  impl_->PurgeTasks();
  impl_->FreeRemoved();
  impl_->templates.clear();
}

PrefStore& World::prefs() const { return services_.prefs ? *services_.prefs : impl_->memoryPrefs; }

Input& World::input() const { return services_.input ? *services_.input : impl_->noInput; }

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  Impl& im = *impl_;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else if (im.buildDepth > 0) {
    im.stagedOwned.push_back(std::move(owned));
  } else {
    im.roots.push_back(std::move(owned));
  }
  if (im.buildDepth > 0) {
    // Built objects join the scene when the build ends.
    if (!parent || parent->inScene_) im.stagedRoots.push_back(&o);
    return o;
  }
  o.inScene_ = parent ? parent->inScene_ : true;
  im.SetTreeActive(o, parent ? parent->activeInHierarchy_ : true);
  im.orderDirty = true;
  return o;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  GameObject* copy = nullptr;
  {
    Build build(*this);
    copy = &impl_->CopyTree(original, parent, objects, components);
    Impl::RemapCopy(objects, components);
    build.Commit();
  }
  return *copy;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  GameObject* copy = nullptr;
  {
    Build build(*this);
    copy = &impl_->CopyTree(original, parent, objects, components);
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(rotation);
    Impl::RemapCopy(objects, components);
    build.Commit();
  }
  return *copy;
}

GameObject& World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, GameObject* parent) {
  if (!services_.content) throw ContentError("no content library for template \"" + std::string(templateName) + "\"");
  return Instantiate(services_.content->GetTemplate(templateName, *this), position, rotation, parent);
}

void World::Destroy(GameObject& object, double delaySeconds) {
  if (object.destroyed_) return;
  if (delaySeconds > 0) {
    impl_->delayedDestroys.emplace_back(time.time + delaySeconds, &object);
    return;
  }
  Impl::MarkDestroyed(object);
  std::erase_if(impl_->delayedDestroys, [&](const auto& d) { return d.second->destroyed_; });
  impl_->destroyQueue.push_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroyed_) return;
  component.destroyed_ = true;
  impl_->componentDestroyQueue.push_back(&component);
}

void World::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->survivesSceneChange_ = true;
}

GameObject* World::FindWithTag(std::string_view tag, bool includeInactive) const {
  auto all = FindAllWithTag(tag, includeInactive);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag, bool includeInactive) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (o.tag_ == tag && (includeInactive || o.activeInHierarchy_)) out.push_back(&o);
  });
  return out;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  out.reserve(impl_->roots.size());
  for (const auto& r : impl_->roots) out.push_back(r.get());
  return out;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  for (size_t i = 0; i < impl_->roots.size(); ++i) impl_->roots[i]->ForEachInTree(fn);
}

uint64_t World::hierarchyVersion() const { return impl_->hierarchyVersion; }

const std::vector<Component*>& World::ComponentsOfType(std::type_index type, bool (*matches)(const Component&)) const {
  Impl::TypeList& list = impl_->byType[type];
  if (!list.valid) {
    list.valid = true;
    list.matches = matches;
    list.components.clear();
    ForEachObject([&](GameObject& o) {
      for (const auto& c : o.components_) {
        if (matches(*c)) list.components.push_back(c.get());
      }
    });
  }
  return list.components;
}

size_t World::objectCount() const {
  size_t n = 0;
  ForEachObject([&](GameObject&) { ++n; });
  return n;
}

size_t World::runningSequenceCount() const {
  return static_cast<size_t>(std::count_if(impl_->tasks.begin(), impl_->tasks.end(),
                                           [](const auto& t) { return !t->done && !t->stopped; }));
}

void World::LoadScene(std::string_view name) {
  if (!services_.content || !services_.content->HasScene(name)) {
    log::Error("no scene named \"{}\" in content/scenes; staying in \"{}\"", name, activeScene_);
    return;
  }
  pendingScene_ = std::string(name);
}

void World::LoadSceneNow(std::string_view name) {
  if (!services_.content || !services_.content->HasScene(name)) {
    throw ContentError("no scene named \"" + std::string(name) + "\" in content/scenes");
  }
  pendingScene_.clear();
  impl_->ChangeScene(name);
  for (WorldSystem* s : impl_->systems) s->SceneChanged(*this);
}

void World::AddSystem(WorldSystem& system) { impl_->systems.push_back(&system); }

void World::RemoveSystem(WorldSystem& system) { std::erase(impl_->systems, &system); }

void World::Frame(double realDeltaSeconds) {
  Impl& im = *impl_;
  inFrame_ = true;
  const float unscaled = static_cast<float>(std::clamp(realDeltaSeconds, 0.0, static_cast<double>(time.maximumDeltaTime)));
  time.unscaledDeltaTime = unscaled;
  time.realtimeSinceStartup += unscaled;
  const float scaled = unscaled * std::max(time.timeScale, 0.0f);
  time.deltaTime = scaled;
  time.time += scaled;
  time.timeSinceLevelLoad += scaled;
  time.smoothDeltaTime = time.frameCount == 0 ? scaled : time.smoothDeltaTime + 0.2f * (scaled - time.smoothDeltaTime);
  time.audioTime = services_.audioClock ? services_.audioClock() : time.realtimeSinceStartup;

  // 1. input
  for (WorldSystem* s : im.systems) s->SampleInput(*this);

  // 2. physics steps
  im.FlushStarts();
  im.physicsAccumulator += scaled;
  const float step = std::max(time.fixedDeltaTime, 1e-4f);
  int steps = 0;
  while (im.physicsAccumulator + kTimeEpsilon >= step) {
    if (steps == kMaxPhysicsStepsPerFrame) {
      im.physicsAccumulator = 0;
      break;
    }
    im.physicsAccumulator -= step;
    ++steps;
    time.deltaTime = step;
    im.FlushStarts();
    im.ForEachCallable("FixedUpdate", Impl::Phase::FixedUpdate, [](Component& c) { c.FixedUpdate(); });
    for (WorldSystem* s : im.systems) s->PhysicsStep(*this, step);
    im.ResumeTasks(true);
    time.deltaTime = scaled;
  }

  // 3. per frame
  im.FlushStarts();
  im.ForEachCallable("Update", Impl::Phase::Update, [](Component& c) { c.Update(); });
  // 4. sequences
  im.ResumeTasks(false);
  for (WorldSystem* s : im.systems) s->Advance(*this, scaled);
  // 5. late per frame
  im.ForEachCallable("LateUpdate", Impl::Phase::LateUpdate, [](Component& c) { c.LateUpdate(); });
  // 6. render and audio
  for (WorldSystem* s : im.systems) s->Render(*this);
  // 7. end of frame
  im.EndOfFrame();
  if (!pendingScene_.empty()) {
    const std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    try {
      im.ChangeScene(next);
      log::Info("scene \"{}\" loaded", next);
      for (WorldSystem* s : im.systems) s->SceneChanged(*this);
    } catch (const std::exception& e) {
      log::Error("scene \"{}\" could not be loaded, staying in \"{}\": {}", next, activeScene_, e.what());
    }
  }
  ++time.frameCount;
  inFrame_ = false;
}

SequenceTask* World::StartTask(Component& owner, std::string_view name, Sequence sequence, bool delayedCall) {
  std::unique_ptr<SequenceTask> task = impl_->NewTask();
  task->world = this;
  task->owner = &owner;
  task->name.assign(name);
  task->delayedCall = delayedCall;
  task->root = sequence.Release();
  if (!task->root) return nullptr;
  task->root.promise().task = task.get();
  task->current = task->root;
  SequenceTask* t = task.get();
  impl_->tasks.push_back(std::move(task));
  impl_->Resume(*t);  // runs at once up to its first wait
  return t->done || t->stopped ? nullptr : t;
}

void World::StopTasks(const Component& owner, StopWhich which, std::string_view name) {
  impl_->StopTasksOf(owner, which, name);
}

bool World::HasTask(const Component& owner, std::string_view name) const {
  return std::any_of(impl_->tasks.begin(), impl_->tasks.end(), [&](const auto& t) {
    return t->owner == &owner && t->name == name && !t->done && !t->stopped;
  });
}

void World::GuardFailed(Component& component, const char* what, const char* message) {
  log::Error("{}: {}.{} failed: {}", component.gameObject().Path(), component.typeName(), what, message);
}

// ---- World::Build ---------------------------------------------------------------------

World::Build::Build(World& world) : world_(world), firstStaged_(world.impl_->stagedRoots.size()) {
  ++world.impl_->buildDepth;
}

std::vector<GameObject*> World::Build::builtRoots() const {
  const auto& staged = world_.impl_->stagedRoots;
  return {staged.begin() + static_cast<long>(firstStaged_), staged.end()};
}

World::Build::~Build() {
  Impl& im = *world_.impl_;
  --im.buildDepth;
  std::vector<GameObject*> mine = builtRoots();
  if (!committed_) {
    // Failed: the objects go without a single call.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
      if (auto owned = im.Detach(**it)) im.KeepUntilFreed(std::move(owned));
    }
    im.stagedRoots.resize(firstStaged_);
    im.FreeRemoved();
    return;
  }
  if (asTemplates_) {
    for (GameObject* o : mine) {
      if (auto owned = im.Detach(*o)) im.templates.push_back(std::move(owned));
    }
    im.stagedRoots.resize(firstStaged_);
    return;
  }
  if (im.buildDepth > 0) return;  // the outermost build brings everything in
  im.stagedRoots.resize(firstStaged_);
  for (GameObject* o : mine) {
    if (o->parent_) continue;
    if (auto owned = im.Detach(*o)) im.roots.push_back(std::move(owned));
    Impl::MarkInScene(*o, true);
  }
  // Copies made under a scene object join the scene with it.
  for (GameObject* o : mine) {
    const GameObject* top = o;
    while (top->parent_) top = top->parent_;
    if (o->parent_ && top->inScene_) Impl::MarkInScene(*o, true);
  }
  im.orderDirty = true;
  for (GameObject* o : mine) im.TreeCameOrWent(*o);
  for (GameObject* o : mine) im.SetTreeActive(*o, o->parent_ ? o->parent_->activeInHierarchy_ : true);
}

// ---- GameObject parts that need the world's internals ---------------------------------

GameObject::GameObject(World& world, std::string name) : transform(*this), world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Error("{}: layer {} is outside 0 to 31; keeping layer {}", Path(), layer, layer_);
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->impl_->SetTreeActive(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldTransform) {
  if (newParent == parent_) return;
  for (const GameObject* p = newParent; p; p = p->parent_) {
    if (p == this) {
      log::Error("{}: cannot be parented under its own child {}", Path(), newParent->Path());
      return;
    }
  }
  const Vec3 worldPos = transform.position();
  const Quat worldRot = transform.rotation();
  const Vec3 worldScale = transform.lossyScale();
  World::Impl& im = *world_->impl_;
  const bool wasInScene = inScene_;
  std::unique_ptr<GameObject> owned = im.Detach(*this);
  if (!owned) return;
  transform.MovedInTree();
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
  } else if (wasInScene) {
    im.roots.push_back(std::move(owned));
  } else if (im.buildDepth > 0) {
    // Taken out of a tree being built: it joins the scene with the build, as a root.
    im.stagedOwned.push_back(std::move(owned));
    im.stagedRoots.push_back(this);
  } else {
    im.templates.push_back(std::move(owned));
  }
  if (keepWorldTransform) {
    transform.SetPosition(worldPos);
    transform.SetRotation(worldRot);
    const Vec3 parentScale = newParent ? newParent->transform.lossyScale() : Vec3(1);
    transform.SetLocalScale(worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) * glm::sign(parentScale));
  }
  World::Impl::MarkInScene(*this, newParent ? newParent->inScene_ : wasInScene);
  ++im.hierarchyVersion;
  im.OrderChanged();
  im.SetTreeActive(*this, newParent ? newParent->activeInHierarchy_ : true);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->impl_->roots;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->impl_->roots;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == this; });
  if (it == list.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<long>(at), std::move(owned));
  world_->impl_->OrderChanged();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  c.typeInfo_ = registry::Find(std::type_index(typeid(c)));
  components_.push_back(std::move(component));
  World::Impl& im = *world_->impl_;
  im.orderDirty = true;
  im.ComponentCameOrWent(c);
  if (activeInHierarchy_) {
    c.awoken_ = true;
    world_->Guard(c, "Awake", [&] { c.Awake(); });
    if (activeInHierarchy_) im.CallEnable(c);
  }
  return c;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (c->typeInfo_ && c->typeInfo_->name == typeName) return c.get();
  }
  return nullptr;
}

bool GameObject::SendMessage(std::string_view message, const Value& arg) {
  bool received = false;
  for (GameObject* o = this; o; o = o->parent_) {
    if (!o->activeInHierarchy_) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      const OpInfo* op = c.typeInfo_ ? c.typeInfo_->FindOp(message) : nullptr;
      if (!op) continue;
      if (op->params.empty()) {
        received = CallOperation(c, *op, {}) || received;
      } else if (op->params.size() == 1) {
        received = CallOperation(c, *op, std::span<const Value>(&arg, 1)) || received;
      }
    }
  }
  return received;
}

void GameObject::ForEachInTree(const std::function<void(GameObject&)>& fn) {
  fn(*this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(fn);
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  World::Impl& im = *world().impl_;
  if (enabled) {
    im.CallEnable(*this);
  } else {
    im.CallDisable(*this);
  }
}

}  // namespace hw
