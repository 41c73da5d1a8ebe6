#pragma once
// The running scene: it owns the objects, runs the frame, keeps time and the random
// source, and changes scenes. Game code reaches it as Component::world().
//
// One frame (Frame), in this order:
//   1. input is sampled (systems' SampleInput);
//   2. zero or more physics steps at the fixed step: per-physics-step calls, the
//      world step and its trigger/collision calls (systems' PhysicsStep), then the
//      sequences waiting for a physics step resume;
//   3. per-frame calls, in scene order;
//   4. timed sequences resume (those waiting for a frame or for elapsed time), then
//      animation and navigation advance (systems' Advance);
//   5. late per-frame calls;
//   6. render and audio mix (systems' Render);
//   7. end of frame: destroyed objects are removed, then a requested scene change
//      happens (the old scene is discarded but for objects marked to survive).
// Before the per-physics-step and per-frame calls, every component enabled since the
// last such point gets its scene-start call (Start).
#include "platform/Object.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hw {

class PrefStore;
class Input;

/// Bad content: names the file, the object path and the field where it can.
struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Where scenes and templates come from (the JSON content library, or a test's own).
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool HasScene(std::string_view name) const = 0;
  /// Builds the named scene's objects into `world` (called inside a build, so the
  /// objects get no calls yet). Throws ContentError for bad content.
  virtual void BuildScene(std::string_view name, World& world) = 0;
  /// The template of that name, loaded on first use and kept. Throws ContentError.
  virtual GameObject& GetTemplate(std::string_view name, World& world) = 0;
  /// The folder the assets of these scenes and templates are read from; by default
  /// none (a source without files: every asset load is refused with a message).
  virtual const ContentRoot& contentRoot() const;
};

/// A backend that takes part in the frame (physics, input devices, renderer, audio).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Step 1.
  virtual void SampleInput(World&) {}
  /// Step 2, once per physics step, after the per-physics-step calls. [Units: scaled seconds]
  virtual void PhysicsStep(World&, float /*fixedDeltaTime*/) {}
  /// Between steps 4 and 5: animation and navigation agents move. [Units: scaled seconds]
  virtual void Advance(World&, float /*deltaTime*/) {}
  /// Step 6.
  virtual void Render(World&) {}
  /// Step 7, after the old scene is gone and the new one is built and activated.
  virtual void SceneChanged(World&) {}
  /// Just before an object is removed for good (its components are still there).
  virtual void ObjectRemoved(World&, GameObject&) {}
};

class World final : public SceneLoader {
 public:
  struct Services {
    PrefStore* prefs = nullptr;
    SceneSource* content = nullptr;
    Input* input = nullptr;  // null: a world without input reads nothing held
    /// The audio device's clock; null: real time stands in for it. [Units: real seconds]
    std::function<double()> audioClock;
  };

  explicit World(Services services);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time time;
  Random random;

  PrefStore& prefs() const;
  Input& input() const;
  SceneSource* content() const { return services_.content; }
  /// Where this world's assets are read from: its scene source's content folder (none
  /// without a scene source). Pass it to T::Load of an asset handle.
  const ContentRoot& contentRoot() const;

  // ---- objects ----
  /// A new active object, last among the roots or under `parent`.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  /// A deep copy of `original` and its tree (a template or a scene object). References
  /// of the copy's registered fields that point into the original's tree point into the
  /// copy; other references are kept. The copy's components are created and enabled at
  /// once when it is active.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  /// Copies a template by name (content/templates/NAME). Throws ContentError.
  GameObject& Instantiate(std::string_view templateName, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  /// Marks the object and its tree; they are removed at the end of the frame (or after
  /// `delaySeconds` of scaled time). Until then they work as before. When they are freed,
  /// every registered reference field pointing at them or their components reads null.
  void Destroy(GameObject& object, double delaySeconds = 0);
  void Destroy(Component& component);
  /// The object's root survives scene changes.
  void DontDestroyOnLoad(GameObject& object);

  // ---- finding ----
  /// By path from the scene's roots ("Canvas/Panel/Button", the rule of FindPath) or,
  /// without '/', by name: the first object of that name in scene order. Inactive
  /// objects only when asked for.
  GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag, bool includeInactive = false) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
  /// The first component of type T in scene order (roots in order, each tree depth first).
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (Component* c : ComponentsOfType(typeid(T), &IsA<T>)) {
      if (includeInactive || c->gameObject().activeInHierarchy()) return dynamic_cast<T*>(c);
    }
    return nullptr;
  }
  /// Every component of type T in scene order. Cost: a walk over the scene the first time
  /// a type is asked for after a component of the type came or went (or objects were
  /// re-ordered), a walk over the components of that type otherwise.
  /// Calls `fn` with every component of type T in scene order, as FindComponents finds
  /// them, without making a list: for callers that look every frame.
  template <class T, class F>
  void ForEachComponent(F&& fn, bool includeInactive = false) const {
    for (Component* c : ComponentsOfType(typeid(T), &IsA<T>)) {
      if (includeInactive || c->gameObject().activeInHierarchy()) fn(*dynamic_cast<T*>(c));
    }
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : ComponentsOfType(typeid(T), &IsA<T>)) {
      if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(dynamic_cast<T*>(c));
    }
    return out;
  }
  std::vector<GameObject*> roots() const;
  /// Every object of the scene, depth first in scene order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // ---- scenes ----
  void LoadScene(std::string_view name) override;
  const std::string& ActiveScene() const override { return activeScene_; }
  /// Replaces the scene now, outside a frame (start-up, tests). Throws ContentError and
  /// then leaves the old scene as it was.
  void LoadSceneNow(std::string_view name);
  /// Whether a scene change has been asked for in this frame.
  bool sceneChangePending() const { return !pendingScene_.empty(); }

  // ---- frames ----
  /// Runs one frame of `realDeltaSeconds` (the fixed step headless). [Units: real seconds]
  void Frame(double realDeltaSeconds);
  void AddSystem(WorldSystem& system);
  void RemoveSystem(WorldSystem& system);

  /// While a build lasts, new objects get no calls and are not yet in the scene. When
  /// the outermost build ends they join the scene and, when active, are created and
  /// enabled in scene order; a failed build (Abort, or an exception unwinding through
  /// the scope) removes them without any call.
  class Build {
   public:
    explicit Build(World& world);
    ~Build();
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;
    /// Makes this build keep its roots as templates: never in the scene, never called.
    void KeepAsTemplates() { asTemplates_ = true; }
    void Commit() { committed_ = true; }
    /// The roots built so far by this build.
    std::vector<GameObject*> builtRoots() const;

   private:
    World& world_;
    size_t firstStaged_;
    bool committed_ = false;
    bool asTemplates_ = false;
  };

  /// Runs a component call, turning an escaping exception into one logged error line.
  /// Returns false when the call threw.
  template <class F>
  bool Guard(Component& component, const char* what, F&& call);

  /// Counts for the debug overlay and tests.
  size_t objectCount() const;
  /// Grows whenever an object is re-parented, so a cache of what lies under what (a
  /// collider's body) knows when to look again.
  uint64_t hierarchyVersion() const;
  size_t runningSequenceCount() const;

  // ---- engine use (components, sequences) ----
  /// Which of a component's sequences StopTasks ends.
  enum class StopWhich { Named, All, DelayedNamed, DelayedAll };
  SequenceTask* StartTask(Component& owner, std::string_view name, Sequence sequence, bool delayedCall = false);
  void StopTasks(const Component& owner, StopWhich which, std::string_view name = {});
  bool HasTask(const Component& owner, std::string_view name) const;
  /// The frame a wait begins in: the running frame, or the last one between frames.
  long WaitFrameIndex() const { return inFrame_ ? time.frameCount : time.frameCount - 1; }
  /// State an engine module keeps for this world (its scene's lighting, its light
  /// flashes): made on first use and gone with the world, so no later world inherits it.
  template <class T>
  T& EngineState() {
    std::shared_ptr<void>& slot = engineState_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  struct Impl;
  friend class GameObject;
  friend class Component;
  template <class T>
  static bool IsA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  /// Every component of the scene for which `matches` holds, active or not, in scene
  /// order; kept per type until the tree next changes.
  const std::vector<Component*>& ComponentsOfType(std::type_index type, bool (*matches)(const Component&)) const;
  void GuardFailed(Component& component, const char* what, const char* message);
  Services services_;
  std::string activeScene_;
  std::string pendingScene_;
  bool inFrame_ = false;
  // Declared before impl_, so it outlives the objects freed with the world.
  std::unordered_map<std::type_index, std::shared_ptr<void>> engineState_;
  std::unique_ptr<Impl> impl_;
};

template <class F>
bool World::Guard(Component& component, const char* what, F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    GuardFailed(component, what, e.what());
  } catch (...) {
    GuardFailed(component, what, "unknown exception");
  }
  return false;
}

}  // namespace hw
