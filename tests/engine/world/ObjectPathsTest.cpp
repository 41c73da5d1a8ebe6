// The one rule for object paths, as each of its callers applies it: the world's Find
// (active objects, or all), game code's FindPath and FindChild, the script's object
// names and the references of a scene file.
#include "engine/automation/Script.h"
#include "engine/content/ContentLibrary.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace hw::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

/// A scene-file reference to one object.
struct PathTarget : Component {
  GameObject* target = nullptr;
  static void Describe(ComponentType<PathTarget>& type) { type.Field("target", &PathTarget::target); }
};
HW_REGISTER_COMPONENT(PathTarget);

// Objects are told apart by their tags: same-named siblings share a path.
//   A (tag A1)
//     B (B1)             a first B without the C
//     B (B2) / C (C2)
//     D (D1, inactive) / E (E1)
//     D (D2) / E (E2)
//   A (A2) / F (F2)      a second root of the same name
Json Tree() {
  auto object = [](const char* name, const char* tag, Json children = Json::array()) {
    return Json{{"name", name}, {"tag", tag}, {"children", std::move(children)}};
  };
  Json inactiveD = object("D", "D1", {object("E", "E1")});
  inactiveD["active"] = false;
  return Json::array({object("A", "A1", {object("B", "B1"), object("B", "B2", {object("C", "C2")}), inactiveD,
                                         object("D", "D2", {object("E", "E2")})}),
                      object("A", "A2", {object("F", "F2")})});
}

struct SceneFolder {
  TempDir dir{"hellwave-object-paths"};
  SceneFolder() { fs::create_directories(dir.Path() / "scenes"); }
  void Write(const std::string& scene, const Json& objects) const {
    std::ofstream(dir.Path() / "scenes" / (scene + ".json")) << Json{{"objects", objects}}.dump();
  }
};

std::string TagOf(const GameObject* object) { return object ? object->tag() : ""; }

struct PathCase {
  std::string path;
  // What each caller finds (the tag; empty: nothing). Where the callers differ, it is
  // by what each is documented to mean, never by how a path is walked.
  std::string world;     // World::Find: active objects only
  std::string worldAll;  // World::Find, inactive ones too
  std::string script;    // script::FindObject (inactive objects count)
  std::string scene;     // a reference in a scene file (its own roots)
  std::string findPath;  // FindPath over the scene's roots
};

TEST(ObjectPaths, EveryCallerWalksAPathByTheOneRule) {
  const PathCase cases[] = {
      // Only the second B has a C: a path tries a later sibling of the same name.
      {"A/B/C", "C2", "C2", "C2", "C2", "C2"},
      {"A/B", "B1", "B1", "B1", "B1", "B1"},
      // The second root of the name holds F.
      {"A/F", "F2", "F2", "F2", "F2", "F2"},
      // The first D is inactive: the world's active lookup passes it over, the rest
      // count inactive objects (a scene file's objects are not in the scene yet).
      {"A/D/E", "E2", "E1", "E1", "E1", "E1"},
      {"A/D", "D2", "D1", "D1", "D1", "D1"},
      // A bare name: the first of that name anywhere for the world and the script, a
      // root in a scene file (a path of one name).
      {"A", "A1", "A1", "A1", "A1", "A1"},
      {"C", "C2", "C2", "C2", "", ""},
      {"E", "E2", "E1", "E1", "", ""},
      // A leading '/' is the script's way to say "a root"; elsewhere it is an empty name.
      {"/A/B", "", "", "B1", "", ""},
      {"/C", "", "", "", "", ""},
      // Empty names match nothing.
      {"", "", "", "", "", ""},
      {"A//B", "", "", "", "", ""},
      {"A/B/", "", "", "", "", ""},
      {"A/B/C/", "", "", "", "", ""},
      // Missing names.
      {"A/X", "", "", "", "", ""},
      {"A/B/C/D", "", "", "", "", ""},
      {"X/B", "", "", "", "", ""},
  };
  SceneFolder folder;
  folder.Write("Tree", Tree());
  ContentLibrary library{ContentRoot(folder.dir.Path())};
  World world{World::Services{nullptr, &library, nullptr, {}}};
  world.LoadSceneNow("Tree");

  for (const PathCase& c : cases) {
    SCOPED_TRACE('"' + c.path + '"');
    EXPECT_EQ(TagOf(world.Find(c.path)), c.world);
    EXPECT_EQ(TagOf(world.Find(c.path, true)), c.worldAll);
    EXPECT_EQ(TagOf(script::FindObject(world, c.path)), c.script);
    EXPECT_EQ(TagOf(FindPath(world.roots(), c.path)), c.findPath);

    // The same path as a reference in a scene file, built on its own.
    Json objects = Tree();
    objects.push_back(Json{{"name", "Probe"}, {"components", {{{"type", "PathTarget"}, {"target", c.path}}}}});
    folder.Write("Reference", objects);
    ContentLibrary fresh{ContentRoot(folder.dir.Path())};
    World scratch{World::Services{nullptr, &fresh, nullptr, {}}};
    try {
      scratch.LoadSceneNow("Reference");
      EXPECT_EQ(TagOf(scratch.Find("Probe")->GetComponent<PathTarget>()->target), c.scene);
    } catch (const ContentError& e) {
      EXPECT_EQ("", c.scene) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr("no object \"" + c.path + "\""));
    }
  }
}

TEST(ObjectPaths, AChildPathStartsAmongTheObjectsOwnChildren) {
  SceneFolder folder;
  folder.Write("Tree", Tree());
  ContentLibrary library{ContentRoot(folder.dir.Path())};
  World world{World::Services{nullptr, &library, nullptr, {}}};
  world.LoadSceneNow("Tree");
  const GameObject& a = *world.roots().front();
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"B/C", "C2"}, {"B", "B1"}, {"D/E", "E1"}, {"F", ""},  // F is under the other A
      {"", ""},      {"/B", ""},  {"B/", ""},    {"B//C", ""}, {"A/B", ""},
  };
  for (auto [path, tag] : cases) EXPECT_EQ(TagOf(a.FindChild(path)), tag) << path;
  // Game code that wants active objects only says so.
  EXPECT_EQ(TagOf(a.FindChild("D/E", false)), "E2");
}

TEST(ObjectPaths, ATemplateOverrideTakesTheSameRule) {
  SceneFolder folder;
  fs::create_directories(folder.dir.Path() / "templates");
  // The template's first Arm has no Hand: the override reaches the second's.
  std::ofstream(folder.dir.Path() / "templates" / "Rig.json") << Json{
      {"name", "Rig"},
      {"children",
       {{{"name", "Arm"}, {"tag", "Arm1"}},
        {{"name", "Arm"}, {"children", {{{"name", "Hand"}, {"components", {{{"type", "PathTarget"}}}}}}}}}}}.dump();
  folder.Write("Placed", Json::array({Json{{"template", "Rig"}, {"override", {{"Arm/Hand:PathTarget.target", "Rig"}}}},
                                      Json{{"template", "Rig"}, {"override", {{"Arm/Hand/:PathTarget.target", "Rig"}}}}}));
  ContentLibrary library{ContentRoot(folder.dir.Path())};
  World world{World::Services{nullptr, &library, nullptr, {}}};
  try {
    world.LoadSceneNow("Placed");
    ADD_FAILURE() << "a trailing '/' in an override path names no child";
  } catch (const ContentError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("the instance has no child \"Arm/Hand/\""));
  }
  folder.Write("Placed", Json::array({Json{{"template", "Rig"}, {"override", {{"Arm/Hand:PathTarget.target", "Rig"}}}}}));
  ContentLibrary fresh{ContentRoot(folder.dir.Path())};
  World second{World::Services{nullptr, &fresh, nullptr, {}}};
  second.LoadSceneNow("Placed");
  const GameObject* hand = second.Find("Rig/Arm/Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->GetComponent<PathTarget>()->target, second.Find("Rig"));
  fresh.ForgetTemplates();
  library.ForgetTemplates();
}

}  // namespace
}  // namespace hw::test
