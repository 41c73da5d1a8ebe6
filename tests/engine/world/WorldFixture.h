#pragma once
// A world built in test code: scenes are functions, components record their calls.
#include "engine/content/ContentPaths.h"
#include "platform/Registry.h"
#include "platform/World.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hw::test {

/// Scenes made by functions instead of files.
class FunctionScenes final : public SceneSource {
 public:
  std::map<std::string, std::function<void(World&)>, std::less<>> scenes;
  std::map<std::string, std::function<void(World&)>, std::less<>> templates;
  /// Where the world's assets load from [opt]: none unless a test gives its folder.
  ContentRoot root;

  const ContentRoot& contentRoot() const override { return root; }

  bool HasScene(std::string_view name) const override { return scenes.contains(name); }
  void BuildScene(std::string_view name, World& world) override { scenes.find(name)->second(world); }
  GameObject& GetTemplate(std::string_view name, World& world) override {
    if (auto it = made_.find(name); it != made_.end()) return *it->second;
    auto t = templates.find(name);
    if (t == templates.end()) throw ContentError("no template " + std::string(name));
    World::Build build(world);
    build.KeepAsTemplates();
    t->second(world);
    GameObject* root = build.builtRoots().front();
    build.Commit();
    made_[std::string(name)] = root;
    return *root;
  }

 private:
  std::map<std::string, GameObject*, std::less<>> made_;
};

/// Everything the recorders saw, as "object:call" lines.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

/// Records every engine call it gets.
class TestRecorder : public Component {
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { Calls().push_back(gameObject().name() + ":" + what); }
};

struct WorldFixture {
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, nullptr, {}}};
  WorldFixture() {
    Calls().clear();
    world.time.fixedDeltaTime = 1.0f;  // no physics steps unless a test asks for them
  }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
};

}  // namespace hw::test
