/*
 * Builds scenes and templates from JSON that the tests write into a temporary content folder, then
 * inspects the resulting objects or the text of the error. Two small components registered here
 * give the JSON fields of many kinds to set and operations for handlers to call. A shared fixture
 * ties folder, library and world together, and content files are written after the library exists
 * but before the call that loads them. Broken content runs through a table of cases, where a load
 * must throw a ContentError with given fragments and leave the world empty. The last tests use
 * CheckContent, which reports its finding as a string, empty for good content.
 */
#include "engine/content/ContentLibrary.h"

#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/World.h"

#include "support/ContentRoots.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace hw::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Carries one number, so that a test can tell which of several markers it got: two on the same
// object, or a template's and its instance's. It is also the type that ContentProbe's component
// reference points to.
class ContentMarker : public Component {
 public:
  int mark = 0;
  static void Describe(ComponentType<ContentMarker>& type) { type.Field("mark", &ContentMarker::mark); }
};
// The JSON texts below name the type by this word, and several expected error messages repeat it,
// so renaming the class means changing those strings too.
HW_REGISTER_COMPONENT(ContentMarker);

/// A field of every kind the loader sets, and operations for handlers.
class ContentProbe : public Component {
 public:
  // These starting values all differ from what the "Fields" scene sets, so a field the loader
  // skipped shows up in that test.
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset{0};
  // Written in JSON as a path such as "Crate/Lid" or as an id such as "#probe". The object may
  // stand later in the file than the probe that names it.
  GameObject* target = nullptr;
  // Written in JSON as the path of an object, not of a component. The loader looks up the
  // ContentMarker there, and an object without one is an error.
  ContentMarker* marker = nullptr;
  // Written as {"template": "Crate"}. It points to the template itself, the same object
  // GetTemplate returns, and not to a copy in the scene.
  GameObject* prefab = nullptr;
  AssetRef sound;
  // Holds a target, a "Component.Operation" call and its arguments. Nothing in the probe fires it;
  // a test passes it to InvokeHandler.
  Handler onHit;
  std::vector<GameObject*> targets;
  std::vector<int> numbers;

  // Left out of Describe, as is aimedAt, so neither is a field for content to set: they change
  // through Add and Aim and show that a handler really ran.
  int received = 0;
  GameObject* aimedAt = nullptr;

  // The count lives in a function static, shared by all probes and all tests of the process, and
  // is never reset. Tests therefore take its value first and compare with that, not with a fixed
  // number.
  static int& Awakes() {
    static int awakes = 0;
    return awakes;
  }
  void Awake() override { ++Awakes(); }
  void Add(int amount) { received += amount; }
  void Aim(GameObject* at) { aimedAt = at; }

  // The strings are the keys content files use and error messages quote. Handlers name an
  // operation as "ContentProbe.Add", and the "did you mean" cases below depend on the spelling of
  // these names.
  static void Describe(ComponentType<ContentProbe>& type) {
    type.Field("flag", &ContentProbe::flag)
        .Field("count", &ContentProbe::count)
        .Field("speed", &ContentProbe::speed)
        .Field("label", &ContentProbe::label)
        .Field("offset", &ContentProbe::offset)
        .Field("target", &ContentProbe::target)
        .Field("marker", &ContentProbe::marker)
        .Field("prefab", &ContentProbe::prefab)
        .Field("sound", &ContentProbe::sound)
        .Field("onHit", &ContentProbe::onHit)
        .Field("targets", &ContentProbe::targets)
        .Field("numbers", &ContentProbe::numbers)
        .Op("Add", &ContentProbe::Add)
        .Op("Aim", &ContentProbe::Aim);
  }
};
HW_REGISTER_COMPONENT(ContentProbe);

/// A content folder in a fresh temporary directory: <root>/content, removed afterwards.
class ContentFolder {
 public:
  // root_ is initialised before this body runs, so dir() is already usable. The folder then exists
  // even for a test that writes nothing more into it.
  ContentFolder() { fs::create_directories(dir()); }

  /// Writes `text` to `relative` (from the content folder; "../x" lands beside it).
  void Write(const std::string& relative, const std::string& text) const {
    const fs::path file = dir() / relative;
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the library reads it. Binary mode keeps line ends as given.
    std::ofstream(file, std::ios::binary) << text;
  }
  // `objects` is the inside of the list, objects separated by commas and without the outer
  // brackets. An empty string gives a valid scene with no objects.
  void WriteScene(const std::string& name, const std::string& objects) const {
    Write("scenes/" + name + ".json", R"({"objects": [)" + objects + "]}");
  }
  // One level below the temporary directory, so that a file written to "../x" is outside the
  // content folder yet still removed with the rest.
  fs::path dir() const { return root_.Path() / "content"; }
  ContentRoot root() const { return ContentRoot(dir()); }

 private:
  test::TempDir root_{"hellwave-content"};
};

// Sets the content service and leaves the others at their defaults. The world gets a bare pointer,
// so the library has to outlive every world made with these services.
World::Services ServicesFor(ContentLibrary& library) {
  World::Services services;
  services.content = &library;
  return services;
}

// Gives each test its own folder, library and world, with a Crate template and one sound file in
// place. Scenes are added by the tests themselves.
class ContentLibraryTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the library already exists when these files
  // appear. The Crate's count of 1 and its Lid's mark of 3 are the values that the override tests
  // compare against. The sound file holds four letters only, as these tests check that it exists
  // and never play it.
  ContentLibraryTest() {
    folder.Write("audio/shot.wav", "RIFF");
    folder.Write("templates/Crate.json", R"({"name": "Crate",
      "components": [{"type": "ContentProbe", "count": 1, "target": "Crate/Lid"}],
      "children": [{"name": "Lid", "components": [{"type": "ContentMarker", "mark": 3}]}]})");
  }

  /// Builds the scene as a scene change does, then lets it join the world.
  void Build(const std::string& scene) {
    // The order matters: the build is opened first, the scene is made inside it, and Commit comes
    // last. When BuildScene throws, Commit is skipped and the build ends uncommitted.
    World::Build build(world);
    library.BuildScene(scene, world);
    build.Commit();
  }
  // Finds an object by path and returns its first component of type T. It throws where a check
  // would fail, because gtest's ASSERT macros cannot be used in a function that returns a value;
  // gtest reports the exception as a failure of the running test.
  template <class T>
  T& Get(std::string_view path) {
    // The second argument includes inactive objects; without it the inactive instance "C2" could
    // not be fetched.
    GameObject* o = world.Find(path, true);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    T* t = o->GetComponent<T>();
    if (!t) throw std::runtime_error("no component on " + std::string(path));
    return *t;
  }
  GameObject& Object(std::string_view path) {
    GameObject* o = world.Find(path, true);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }

  // The declaration order is needed: the library is made from the folder and the world from the
  // library, and destruction runs the other way, so the world goes first while the library it
  // points to is still there.
  ContentFolder folder;
  ContentLibrary library{folder.root()};
  World world{ServicesFor(library)};
};

// The probe stands first in the file and names "Other", which comes after it, and also itself by
// "#probe". Both work only if references are resolved once the objects of the scene exist.
TEST_F(ContentLibraryTest, SetsFieldsOfEveryKindAndResolvesForwardReferences) {
  folder.WriteScene("Fields", R"(
    {"name": "Probe", "id": "probe", "components": [{"type": "ContentProbe",
      "flag": true, "count": -7, "speed": 2, "label": "hi", "offset": [1, 2.5, -3],
      "target": "Other", "marker": "Other", "prefab": {"template": "Crate"},
      "sound": "audio/shot.wav",
      "onHit": {"target": "#probe", "call": "ContentProbe.Add", "args": [5]},
      "targets": ["Other", null, "#probe"], "numbers": [1, 2, 3]}]},
    {"name": "Other", "components": [{"type": "ContentMarker", "mark": 1}, {"type": "ContentMarker", "mark": 2}]})");
  Build("Fields");

  auto& probe = Get<ContentProbe>("Probe");
  GameObject& other = Object("Other");
  EXPECT_TRUE(probe.flag);
  EXPECT_EQ(probe.count, -7);
  EXPECT_FLOAT_EQ(probe.speed, 2.0f);
  EXPECT_EQ(probe.label, "hi");
  EXPECT_EQ(probe.offset, Vec3(1, 2.5f, -3));
  EXPECT_EQ(probe.target, &other);
  ASSERT_NE(probe.marker, nullptr);
  EXPECT_EQ(probe.marker->mark, 1) << "a component reference takes the object's first component of the type";
  EXPECT_EQ(probe.prefab, &library.GetTemplate("Crate", world));
  EXPECT_EQ(probe.sound.path, "audio/shot.wav");
  // A null in the JSON list keeps its place as a null pointer, so the later entries do not move
  // up.
  EXPECT_EQ(probe.targets, (std::vector<GameObject*>{&other, nullptr, &probe.gameObject()}));
  EXPECT_EQ(probe.numbers, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(probe.onHit.target, &probe.gameObject());
  EXPECT_EQ(probe.onHit.component, "ContentProbe");
  EXPECT_EQ(probe.onHit.operation, "Add");
  // The handler finds ContentProbe on its target and calls Add with the bound argument 5, which
  // takes `received` from 0 to 5.
  EXPECT_TRUE(InvokeHandler(probe.onHit));
  EXPECT_EQ(probe.received, 5);
}

// Layer 31 is the highest one accepted; the cases of bad content try 32 and -1. Rotation is given
// as angles in degrees and compared with a tolerance, while position and scale must come back
// exactly.
TEST_F(ContentLibraryTest, SetsObjectPropertiesInFileOrder) {
  folder.WriteScene("Props", R"(
    {"name": "Root", "tag": "Player", "layer": 31, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [2, 2, 2], "children": [
       {"name": "First", "active": false},
       {"name": "Second", "components": [{"type": "ContentMarker", "enabled": false}]}]})");
  Build("Props");

  GameObject& root = Object("Root");
  EXPECT_EQ(root.tag(), "Player");
  EXPECT_EQ(root.layer(), 31);
  EXPECT_EQ(root.transform.localPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(root.transform.localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(root.transform.localScale(), Vec3(2));
  ASSERT_EQ(root.childCount(), 2);
  EXPECT_EQ(root.GetChild(0)->name(), "First");
  // An object switched off is still a child and keeps its index, so "Second" stays at 1.
  EXPECT_FALSE(root.GetChild(0)->activeSelf());
  EXPECT_EQ(root.GetChild(1)->name(), "Second");
  EXPECT_FALSE(root.GetChild(1)->GetComponent<ContentMarker>()->enabled());
}

// The roots are Probe, the first A, the second A and D, at indexes 0 to 3. "A" alone matches the
// first A at once, but "A/B" has to go on to the second, since the first has only X. "#deep" finds
// E without any path.
TEST_F(ContentLibraryTest, PathsTakeTheFirstFullMatchAndIdsTheirObject) {
  folder.WriteScene("Paths", R"(
    {"name": "Probe", "components": [{"type": "ContentProbe",
      "target": "A/B/C", "targets": ["A", "A/B", "#deep"]}]},
    {"name": "A", "children": [{"name": "X"}]},
    {"name": "A", "children": [{"name": "B", "children": [{"name": "C"}]}]},
    {"name": "D", "children": [{"name": "E", "id": "deep"}]})");
  Build("Paths");

  const auto roots = world.roots();
  ASSERT_EQ(roots.size(), 4u);
  GameObject* secondA = roots[2];
  auto& probe = Get<ContentProbe>("Probe");
  EXPECT_EQ(probe.target, secondA->GetChild(0)->GetChild(0)) << "the first A has no B/C, so the second A's is meant";
  EXPECT_EQ(probe.targets, (std::vector<GameObject*>{roots[1], secondA->GetChild(0), roots[3]->GetChild(0)}));
}

// Places the Crate three times, once with overrides. C2's count goes from 1 to 9 and its Lid's
// mark from 3 to 4, and its target moves from its own Lid to C1's.
TEST_F(ContentLibraryTest, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
  folder.WriteScene("Instances", R"(
    {"template": "Crate", "name": "C1", "position": [4, 0, 0]},
    {"template": "Crate", "name": "C2", "active": false,
     "override": {"ContentProbe.count": 9, "Lid:ContentMarker.mark": 4, "ContentProbe.target": "C1/Lid"},
     "components": [{"type": "ContentMarker", "mark": 7}],
     "children": [{"name": "Hat"}]},
    {"template": "Crate"},
    {"name": "Watcher", "components": [{"type": "ContentProbe", "target": "C2/Lid", "marker": "C1/Lid"}]})");
  Build("Instances");

  GameObject& c1 = Object("C1");
  GameObject& c2 = Object("C2");
  auto& p1 = Get<ContentProbe>("C1");
  auto& p2 = Get<ContentProbe>("C2");
  EXPECT_EQ(c1.transform.localPosition(), Vec3(4, 0, 0));
  EXPECT_EQ(p1.count, 1);
  EXPECT_EQ(p1.target, c1.GetChild(0)) << "a template's own path names the instance's child";
  EXPECT_EQ(p2.count, 9);
  EXPECT_EQ(p2.target, c1.GetChild(0)) << "an override's path is the instancing file's";
  EXPECT_EQ(c2.GetChild(0)->GetComponent<ContentMarker>()->mark, 4);
  // The Lid's marker is not counted: GetComponents looks at the object itself, which has just the
  // one added by the scene, with mark 7.
  EXPECT_EQ(c2.GetComponents<ContentMarker>().size(), 1u);
  EXPECT_EQ(c2.GetComponent<ContentMarker>()->mark, 7);
  // The template's children come first and the instance's own are appended, so Lid is at 0 and Hat
  // at 1.
  ASSERT_EQ(c2.childCount(), 2);
  EXPECT_EQ(c2.GetChild(1)->name(), "Hat");
  EXPECT_FALSE(c2.activeSelf());
  EXPECT_NE(world.Find("Crate"), nullptr) << "an unnamed instance keeps the template's name";

  auto& watcher = Get<ContentProbe>("Watcher");
  // C2 is inactive, yet paths in content still lead to it and its children.
  EXPECT_EQ(watcher.target, c2.GetChild(0));
  EXPECT_EQ(watcher.marker, c1.GetChild(0)->GetComponent<ContentMarker>());

  // The template itself is untouched by the instances' overrides.
  GameObject& crate = library.GetTemplate("Crate", world);
  // C2 was given count 9, a Lid mark of 4 and a foreign target. The template still has 1, 3 and
  // its own Lid, so later instances start from the written values.
  EXPECT_EQ(crate.GetComponent<ContentProbe>()->count, 1);
  EXPECT_EQ(crate.GetComponent<ContentProbe>()->target, crate.GetChild(0));
  EXPECT_EQ(crate.GetChild(0)->GetComponent<ContentMarker>()->mark, 3);
}

// BigCrate is a variant: its root names the template Crate and changes it. Its Label refers to
// "BigCrate/Lid", a child that comes from the base. Stack then places BigCrate under the name
// "Bottom", and both references must lead to the Lid of that very instance, whatever the instance
// is called.
TEST_F(ContentLibraryTest, TemplatesNestAndVariantsBuildOnTheirBase) {
  folder.Write("templates/BigCrate.json", R"({"template": "Crate", "name": "BigCrate", "scale": [2, 2, 2],
    "override": {"Lid:ContentMarker.mark": 8},
    "children": [{"name": "Label", "components": [{"type": "ContentProbe", "target": "BigCrate/Lid"}]}]})");
  folder.Write("templates/Stack.json", R"({"name": "Stack", "children": [
    {"template": "BigCrate", "name": "Bottom"}, {"template": "Crate", "name": "Top"}],
    "components": [{"type": "ContentProbe", "targets": ["Stack/Bottom/Lid", "Stack/Top"]}]})");

  GameObject& stack = library.GetTemplate("Stack", world);
  GameObject* bottom = stack.FindChild("Bottom");
  GameObject* top = stack.FindChild("Top");
  // Stops the test here if a child is missing, since both pointers are followed below.
  ASSERT_TRUE(bottom && top);
  EXPECT_EQ(bottom->transform.localScale(), Vec3(2));
  GameObject* lid = bottom->GetChild(0);
  EXPECT_EQ(lid->GetComponent<ContentMarker>()->mark, 8);
  EXPECT_EQ(bottom->GetComponent<ContentProbe>()->target, lid) << "the base's own reference, in the variant";
  EXPECT_EQ(bottom->FindChild("Label")->GetComponent<ContentProbe>()->target, lid);
  // Paths from an outer template reach into the ones it contains: "Stack/Bottom/Lid" starts at
  // Stack's root and ends at an object written in the Crate file.
  EXPECT_EQ(stack.GetComponent<ContentProbe>()->targets, (std::vector<GameObject*>{lid, top}));
}

// Asking twice returns the same object, which is neither in the scene nor active and does not
// count among the world's objects. Since its Awake is not called either, loading a template has no
// effect on a running game.
TEST_F(ContentLibraryTest, TemplatesAreBuiltOnceOutsideTheSceneWithoutCalls) {
  const int awakesBefore = ContentProbe::Awakes();
  GameObject& crate = library.GetTemplate("Crate", world);
  EXPECT_EQ(&library.GetTemplate("Crate", world), &crate);
  EXPECT_FALSE(crate.inScene());
  EXPECT_FALSE(crate.activeInHierarchy());
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_EQ(ContentProbe::Awakes(), awakesBefore);

  // The quaternion has w first, so this is no rotation. The copy joins the scene, its reference
  // points to its own Lid, and its single probe raises the Awake count by one.
  GameObject& copy = world.Instantiate("Crate", Vec3(0), Quat(1, 0, 0, 0));
  EXPECT_TRUE(copy.inScene());
  EXPECT_EQ(copy.GetComponent<ContentProbe>()->target, copy.GetChild(0));
  EXPECT_EQ(ContentProbe::Awakes(), awakesBefore + 1);
}

// Aim takes an object, so its argument "Canvas/Buy" is resolved as a path like a reference field,
// not passed on as text. The handler's target "Shop" stands after the button in the file.
TEST_F(ContentLibraryTest, ButtonPressRunsTheOperationBoundInTheScene) {
  folder.WriteScene("Menu", R"(
    {"name": "Canvas", "children": [
      {"name": "Buy", "components": [{"type": "Button",
        "onClick": {"target": "Shop", "call": "ContentProbe.Aim", "args": ["Canvas/Buy"]}}]}]},
    {"name": "Shop", "components": [{"type": "ContentProbe"}]})");
  Build("Menu");

  ASSERT_TRUE(Get<Button>("Canvas/Buy").Press());
  EXPECT_EQ(Get<ContentProbe>("Shop").aimedAt, &Object("Canvas/Buy"));
}

// Both ways of surviving are covered: Keeper sets it in the scene, Music gets it from its template
// without the scene saying so.
TEST_F(ContentLibraryTest, SurvivingRootsOutliveASceneChange) {
  folder.Write("templates/Music.json", R"({"name": "Music", "survives": true})");
  folder.WriteScene("First", R"({"name": "Keeper", "survives": true}, {"name": "Gone"}, {"template": "Music"})");
  folder.WriteScene("Second", R"({"name": "Fresh"})");
  world.LoadSceneNow("First");
  world.LoadSceneNow("Second");

  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_NE(world.Find("Music"), nullptr);
  EXPECT_NE(world.Find("Fresh"), nullptr);
  // Inactive objects are searched too, so a root merely switched off instead of removed would be
  // noticed.
  EXPECT_EQ(world.Find("Gone", true), nullptr);
}

// The wrong "count" is in the last object, after others that are fine, so a build that kept what
// it had made before the error would leave New, Kid or NewCrate behind.
TEST_F(ContentLibraryTest, FailedBuildLeavesTheWorldAsItWas) {
  folder.WriteScene("Good", R"({"name": "Old"})");
  folder.Write("templates/Barrel.json", R"({"name": "Barrel"})");
  folder.WriteScene("Bad", R"(
    {"name": "New", "children": [{"name": "Kid"}]},
    {"template": "Crate", "name": "NewCrate"},
    {"name": "Late", "components": [{"type": "ContentProbe", "prefab": {"template": "Barrel"}, "count": "x"}]})");
  world.LoadSceneNow("Good");
  const size_t before = world.objectCount();

  // The caller catches the error and ends its build normally: still nothing may stay.
  {
    World::Build build(world);
    EXPECT_THROW(library.BuildScene("Bad", world), ContentError);
    // Committing after a failed BuildScene must add nothing, so a caller that catches the error
    // need not skip this call.
    build.Commit();
  }
  // The same failure through a scene change: the error reaches the caller, and "Good" stays the
  // active scene with its objects.
  EXPECT_THROW(world.LoadSceneNow("Bad"), ContentError);

  EXPECT_EQ(world.objectCount(), before);
  EXPECT_EQ(world.ActiveScene(), "Good");
  EXPECT_NE(world.Find("Old"), nullptr);
  for (const char* name : {"New", "Kid", "NewCrate", "Late"}) EXPECT_EQ(world.Find(name, true), nullptr) << name;
  // Templates loaded on the way stay usable.
  EXPECT_EQ(library.GetTemplate("Crate", world).GetChild(0)->name(), "Lid");
  EXPECT_EQ(library.GetTemplate("Barrel", world).name(), "Barrel");
}

TEST_F(ContentLibraryTest, HasSceneAcceptsOnlyPlainNamesOfExistingFiles) {
  // Most of the refused names below have a real file behind them, so they fail because of the name
  // and not because nothing is there. From the scenes folder, "../Secret" leads to Secret.json and
  // "../../Outside" to the file beside the content folder.
  for (const char* file : {"scenes/Main.json", "scenes/Level 2.json", "scenes/a-b_C.json", "scenes/Ma.in.json",
                           "scenes/ Main.json", "scenes/Main .json", "Secret.json", "../Outside.json"}) {
    folder.Write(file, R"({"objects": []})");
  }
  // A space is allowed inside a name but not at either end, and a dot, a slash or a backslash is
  // refused. "Ma.in" is false although scenes/Ma.in.json exists.
  const std::map<std::string, bool> cases = {
      {"Main", true},           {"Level 2", true},       {"a-b_C", true},        {"Missing", false},
      {"", false},              {"Ma.in", false},        {" Main", false},       {"Main ", false},
      {"../Secret", false},     {"../../Outside", false}, {"../scenes/Main", false}, {"./Main", false},
      {"sub\\Main", false},     {"Main.json", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(library.HasScene(name), expected) << '"' << name << '"';

  // Loading applies the same rule as asking: "../scenes/Main" from the templates folder would
  // reach an existing file and is still an error.
  EXPECT_THROW(library.BuildScene("../Secret", world), ContentError);
  EXPECT_THROW(library.GetTemplate("../scenes/Main", world), ContentError);
  // The lists hold only names that can be loaded. Capitals sort before small letters, which puts
  // "a-b_C" last.
  EXPECT_EQ(library.SceneNames(), (std::vector<std::string>{"Level 2", "Main", "a-b_C"}));
  EXPECT_EQ(library.TemplateNames(), (std::vector<std::string>{"Crate"}));
}

TEST_F(ContentLibraryTest, AssetExistsStaysInsideTheContentFolder) {
  folder.Write("../outside.wav", "x");
  folder.Write("scenes/Main.json", R"({"objects": []})");
  // Points to a file that is in the content folder, to show that an absolute path is refused even
  // then.
  const std::string absolute = (folder.dir() / "audio/shot.wav").string();
  // A leading "./" is accepted, but ".." is refused even where the path ends inside the folder
  // again, as in "audio/../audio/shot.wav". A folder is not an asset, and neither are scene and
  // template files.
  const std::map<std::string, bool> cases = {
      {"audio/shot.wav", true},   {"./audio/shot.wav", true},       {"audio/missing.wav", false},
      {"", false},                {absolute, false},                 {"../outside.wav", false},
      {"audio/../audio/shot.wav", false}, {"audio\\shot.wav", false}, {"audio", false},
      {"scenes/Main.json", false}, {"templates/Crate.json", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(library.AssetExists(path), expected) << '"' << path << '"';
}

// The settings are handed over as JSON, compared here as a whole, and can be read without building
// the scene. A null pointer means either that the scene has no settings or that there is no such
// scene, so it does not tell the two apart.
TEST_F(ContentLibraryTest, SceneSettingsAreKeptAsWritten) {
  folder.Write("scenes/Tuned.json", R"({"settings": {"gravity": -9.5, "fog": [1, 2]}, "objects": []})");
  folder.WriteScene("Plain", "");
  const nlohmann::json* settings = library.SceneSettings("Tuned");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(*settings, nlohmann::json::parse(R"({"gravity": -9.5, "fog": [1, 2]})"));
  EXPECT_EQ(library.SceneSettings("Plain"), nullptr);
  EXPECT_EQ(library.SceneSettings("Missing"), nullptr);
}

// ---- bad content ----------------------------------------------------------------------

struct BadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char* name;
  std::map<std::string, std::string> files;  // written over a good base
  const char* load;                          // a scene, or "template:NAME"
  // Each one must occur in the message, in no particular order. Parts leave out wording that a
  // case does not care about.
  std::vector<std::string> expected;         // substrings of the message
};

// gtest finds this through the namespace of BadCase, so the two must stay together. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const BadCase& bad, std::ostream* out) { *out << bad.name; }

// Wraps objects as WriteScene does, but returns the text, so that the table can hold whole files.
std::string SceneOf(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }
// Gives object "A" one ContentProbe with the given fields, as in Probe(R"("count": 2.5)").
// `fields` must not be empty, or the comma before it would make the JSON malformed.
std::string Probe(const std::string& fields) {
  return R"({"name": "A", "components": [{"type": "ContentProbe", )" + fields + "}]}";
}

// Opens `depth` objects, each in the children of the one before, then closes them all. A depth of
// 2 gives N with one child N whose list is empty. It works by loops, so the 5000 levels used below
// cost no stack here.
std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

// Each case changes as little as it can from good content, so that one mistake explains the error.
// Many expected parts spell out the whole trail, from file to object path, component and field,
// because an author needs it to find the place; changing the wording of a loader message means
// changing it here.
const std::vector<BadCase>& BadCases() {
  // Numbers are chosen just past what the field can hold: 3000000000 is above the largest 32-bit
  // int, 2147483647, and 1e39 is above the largest float, about 3.4e38. In the template cycles the
  // message lists the way round, such as TA -> TB -> TA, and names the file that closes the
  // circle.
  static const std::vector<BadCase> cases = {
      {"MalformedJson", {{"scenes/Bad.json", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}"}}, "Bad",
       {"scenes/Bad.json: malformed JSON", "line 2, column"}},
      {"UnknownTopLevelKey", {{"scenes/Bad.json", R"({"objets": []})"}}, "Bad",
       {"scenes/Bad.json", R"(unknown top-level key "objets" (did you mean "objects"?))"}},
      {"NestedTooDeep", {{"scenes/Bad.json", SceneOf(NestedObjects(5000))}}, "Bad", {"nested deeper than"}},
      {"ObjectsNotAList", {{"scenes/Bad.json", R"({"objects": {}})"}}, "Bad", {R"("objects": expected a list)"}},
      {"UnknownObjectKey",
       {{"scenes/Bad.json", SceneOf(R"({"name": "A", "children": [{"name": "B", "positon": [0, 0, 0]}]})")}},
       "Bad", {R"(scenes/Bad.json: object "A/B": unknown key "positon")"}},
      {"OverrideOnPlainObject", {{"scenes/Bad.json", SceneOf(R"({"name": "A", "override": {}})")}}, "Bad",
       {R"(object "A": unknown key "override")"}},
      {"MissingName", {{"scenes/Bad.json", SceneOf(R"({"name": "A"}, {"tag": "x"})")}}, "Bad",
       {R"(scenes/Bad.json: objects[1]: missing "name")"}},
      {"NameWithSlash", {{"scenes/Bad.json", SceneOf(R"({"name": "A/B"})")}}, "Bad", {"objects[0]", "'/'"}},
      {"UnknownComponentType",
       {{"scenes/Bad.json", SceneOf(R"({"name": "A", "components": [{"type": "ContentProbee"}]})")}}, "Bad",
       {R"(object "A": unknown component type "ContentProbee" (did you mean "ContentProbe"?))"}},
      {"UnknownField", {{"scenes/Bad.json", SceneOf(Probe(R"("cout": 1)"))}}, "Bad",
       {R"(scenes/Bad.json: object "A": component "ContentProbe": unknown field "cout" (did you mean "count"?))"}},
      {"IntGivenFraction", {{"scenes/Bad.json", SceneOf(Probe(R"("count": 2.5)"))}}, "Bad",
       {R"(component "ContentProbe": field "count": expected integer, got number 2.5)"}},
      {"IntOutOfRange", {{"scenes/Bad.json", SceneOf(Probe(R"("count": 3000000000)"))}}, "Bad",
       {R"(field "count")", "out of the range"}},
      {"BoolGivenText", {{"scenes/Bad.json", SceneOf(Probe(R"("flag": "yes")"))}}, "Bad",
       {R"(field "flag": expected boolean)"}},
      {"FloatOutOfRange", {{"scenes/Bad.json", SceneOf(Probe(R"("speed": 1e39)"))}}, "Bad",
       {R"(field "speed")", "out of the range"}},
      {"TextGivenNumber", {{"scenes/Bad.json", SceneOf(Probe(R"("label": 5)"))}}, "Bad",
       {R"(field "label": expected text)"}},
      {"VectorTooShort", {{"scenes/Bad.json", SceneOf(Probe(R"("offset": [1, 2])"))}}, "Bad",
       {R"(field "offset": expected 3-vector)"}},
      {"ListElementWrongType", {{"scenes/Bad.json", SceneOf(Probe(R"("numbers": [1, "two"])"))}}, "Bad",
       {R"(field "numbers"[1]: expected integer)"}},
      {"MissingObjectPath", {{"scenes/Bad.json", SceneOf(Probe(R"("target": "Nowhere/Thing")"))}}, "Bad",
       {R"(object "A": component "ContentProbe": field "target": no object "Nowhere/Thing")"}},
      {"MissingId", {{"scenes/Bad.json", SceneOf(Probe(R"("targets": ["A", "#ghost"])"))}}, "Bad",
       {R"(field "targets"[1]: no object with id "ghost")"}},
      {"ComponentReferenceToObjectWithout", {{"scenes/Bad.json", SceneOf(Probe(R"("marker": "A")"))}}, "Bad",
       {R"(field "marker": object "A" has no ContentMarker component)"}},
      {"MissingTemplateInstance", {{"scenes/Bad.json", SceneOf(R"({"template": "Ghost", "name": "G"})")}}, "Bad",
       {R"(scenes/Bad.json: object "G": missing template "Ghost")"}},
      {"MissingTemplateReference", {{"scenes/Bad.json", SceneOf(Probe(R"("prefab": {"template": "Ghost"})"))}},
       "Bad", {R"(field "prefab": missing template "Ghost")"}},
      {"TemplateNameWithPath", {{"scenes/Bad.json", SceneOf(R"({"template": "../scenes/Bad"})")}}, "Bad",
       {R"("../scenes/Bad" is not a template name)"}},
      {"MissingAsset", {{"scenes/Bad.json", SceneOf(Probe(R"("sound": "audio/none.wav")"))}}, "Bad",
       {R"(field "sound": missing asset "audio/none.wav")"}},
      {"AssetOutsideContent", {{"../secret.wav", "x"}, {"scenes/Bad.json", SceneOf(Probe(R"("sound": "../secret.wav")"))}},
       "Bad", {R"(field "sound")", "inside the content folder"}},
      {"HandlerUnknownComponent",
       {{"scenes/Bad.json", SceneOf(Probe(R"("onHit": {"target": "A", "call": "NoSuch.Add"})"))}}, "Bad",
       {R"(field "onHit": "call": unknown component type "NoSuch")"}},
      {"HandlerUnknownOperation",
       {{"scenes/Bad.json", SceneOf(Probe(R"("onHit": {"target": "A", "call": "ContentProbe.Remove"})"))}}, "Bad",
       {R"(field "onHit": "call": component "ContentProbe" has no operation "Remove")"}},
      {"HandlerWrongArgument",
       {{"scenes/Bad.json", SceneOf(Probe(R"("onHit": {"target": "A", "call": "ContentProbe.Add", "args": ["five"]})"))}},
       "Bad", {R"(field "onHit": "args"[0]: expected integer)"}},
      {"HandlerMissingArgument",
       {{"scenes/Bad.json", SceneOf(Probe(R"("onHit": {"target": "A", "call": "ContentProbe.Add"})"))}}, "Bad",
       {R"(field "onHit": "args": ContentProbe.Add takes 1 argument(s), got 0)"}},
      {"HandlerTargetWithoutComponent",
       {{"scenes/Bad.json",
         SceneOf(Probe(R"("onHit": {"target": "B", "call": "ContentProbe.Add", "args": [1]})") + R"(, {"name": "B"})")}},
       "Bad", {R"(field "onHit": "target": object "B" has no component "ContentProbe")"}},
      {"LayerTooHigh", {{"scenes/Bad.json", SceneOf(R"({"name": "A", "layer": 32})")}}, "Bad",
       {R"(object "A": "layer": 32 is outside 0 to 31)"}},
      {"LayerNegative", {{"scenes/Bad.json", SceneOf(R"({"name": "A", "layer": -1})")}}, "Bad",
       {R"("layer": -1 is outside 0 to 31)"}},
      {"SurvivesOnChild",
       {{"scenes/Bad.json", SceneOf(R"({"name": "A", "children": [{"name": "B", "survives": true}]})")}}, "Bad",
       {R"(object "A/B": "survives": only a root object)"}},
      {"DuplicateId", {{"scenes/Bad.json", SceneOf(R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})")}}, "Bad",
       {R"(object "B": id "x" is already used by object "A")"}},
      {"OverrideMissingChild",
       {{"scenes/Bad.json", SceneOf(R"({"template": "Crate", "override": {"Box:ContentMarker.mark": 1}})")}}, "Bad",
       {R"(object "Crate": override "Box:ContentMarker.mark": the instance has no child "Box")"}},
      {"OverrideUnknownField",
       {{"scenes/Bad.json", SceneOf(R"({"template": "Crate", "override": {"ContentProbe.cont": 1}})")}}, "Bad",
       {R"(override "ContentProbe.cont": component "ContentProbe" has no field "cont")"}},
      {"OverrideWrongType",
       {{"scenes/Bad.json", SceneOf(R"({"template": "Crate", "override": {"Lid:ContentMarker.mark": "high"}})")}},
       "Bad", {R"(override "Lid:ContentMarker.mark": expected integer)"}},
      {"ErrorInsideTemplateNamesTheTemplateFile",
       {{"templates/Broken.json",
         R"({"name": "Broken", "children": [{"name": "Arm", "components": [{"type": "ContentProbe", "count": "x"}]}]})"},
        {"scenes/Bad.json", SceneOf(R"({"template": "Broken", "name": "B1"})")}},
       "Bad", {R"(templates/Broken.json: object "Broken/Arm": component "ContentProbe": field "count")"}},
      {"TemplatePathsStartAtItsRoot",
       {{"templates/T.json", R"({"name": "T", "components": [{"type": "ContentProbe", "target": "Arm"}],
          "children": [{"name": "Arm"}]})"}},
       "template:T", {R"(templates/T.json: object "T")", R"(no object "Arm")", R"(start with its root, "T")"}},
      {"TemplateIncludesItself", {{"templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})"},
                                  {"scenes/Bad.json", SceneOf(R"({"template": "Loop"})")}},
       "Bad", {R"(templates/Loop.json: object "Loop": children[0]: template "Loop" includes itself (Loop -> Loop))"}},
      {"TemplateCycleThroughAnother",
       {{"templates/TA.json", R"({"name": "TA", "children": [{"template": "TB", "name": "B"}]})"},
        {"templates/TB.json", R"({"name": "TB", "children": [{"template": "TA", "name": "A"}]})"}},
       "template:TA", {R"(templates/TB.json: object "TB/A": template "TA" includes itself (TA -> TB -> TA))"}},
      {"TemplateReferencesItself",
       {{"templates/Self.json", R"({"name": "Self", "components": [{"type": "ContentProbe", "prefab": {"template": "Self"}}]})"}},
       "template:Self", {R"(templates/Self.json: object "Self": component "ContentProbe": field "prefab")", "includes itself"}},
  };
  return cases;
}

class ContentBadContent : public ::testing::TestWithParam<BadCase> {};

// Folder, library and world are new for each case, so a template that failed in one cannot
// influence the next.
TEST_P(ContentBadContent, IsRefusedWithOneMessageAndLeavesNothing) {
  const BadCase& bad = GetParam();
  ContentFolder folder;
  folder.Write("templates/Crate.json", R"({"name": "Crate",
    "components": [{"type": "ContentProbe", "count": 1}], "children": [{"name": "Lid", "components": [{"type": "ContentMarker"}]}]})");
  // Written after the base, so a case can add to the good Crate or replace it by using the same
  // path.
  for (const auto& [file, text] : bad.files) folder.Write(file, text);
  ContentLibrary library(folder.root());
  World world(ServicesFor(library));

  std::string message;
  try {
    const std::string_view load = bad.load;
    // Declared inside the try block, so that on an error the build is already closed when the
    // handler runs and the objects are counted.
    World::Build build(world);
    if (load.starts_with("template:")) {
      // "template:" has 9 characters, so "template:TA" asks for "TA". This way a template can be
      // tested with no scene that uses it.
      library.GetTemplate(load.substr(9), world);
    } else {
      library.BuildScene(load, world);
    }
    build.Commit();
  } catch (const ContentError& e) {
    message = e.what();
  }
  // An empty message means that no ContentError came. Any other exception is not caught above and
  // fails the test on its own.
  ASSERT_FALSE(message.empty()) << "no error";
  for (const std::string& part : bad.expected) EXPECT_THAT(message, HasSubstr(part));
  EXPECT_EQ(world.objectCount(), 0u);
}

// Names each test after its case, so that one can be run alone, for example
// ContentLibrary/ContentBadContent.IsRefusedWithOneMessageAndLeavesNothing/MalformedJson.
INSTANTIATE_TEST_SUITE_P(ContentLibrary, ContentBadContent, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

// ---- the content check ----------------------------------------------------------------

TEST(ContentCheck, PassesGoodContentWithoutCallingAnyComponent) {
  ContentFolder folder;
  folder.Write("audio/shot.wav", "x");
  folder.Write("templates/Gun.json", R"({"name": "Gun", "components": [{"type": "ContentProbe", "sound": "audio/shot.wav"}]})");
  // No scene uses this template, which is allowed: the check looks at it but does not complain
  // that it is unused.
  folder.Write("templates/Unused.json", R"({"name": "Unused"})");
  folder.Write("scenes/Main.json", SceneOf(R"({"template": "Gun"}, {"name": "P", "components": [{"type": "ContentProbe"}]})"));
  folder.Write("scenes/.Main.json.swp", "editor junk is ignored");
  const int awakesBefore = ContentProbe::Awakes();

  EXPECT_EQ(CheckContent(folder.root()), "");
  // The scene holds two probes, one of them from a template, and neither may get its Awake during
  // a check.
  EXPECT_EQ(ContentProbe::Awakes(), awakesBefore);
}

// The game's own content is checked by the executable (content/check-content).
TEST(ContentCheck, PassesEveryTestFixture) {
  for (const char* fixture : {"front_end", "render", "two_scenes"}) {
    EXPECT_EQ(CheckContent(FixtureContent(fixture)), "") << fixture;
  }
}

TEST(ContentCheck, ReportsTheFirstProblem) {
  // Has no entry to load, unlike BadCase, since the check goes through the whole folder by itself.
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> expected;
  };
  // In the last case both files hold valid scenes. Old.Main.json is reported for its name alone,
  // because a scene name may not contain a dot and so nothing could ever load it.
  const std::vector<Case> cases = {
      // A template no scene uses is checked too.
      {{{"scenes/Main.json", SceneOf("")}, {"templates/Spare.json", R"({"name": "Spare", "layer": 40})"}},
       {R"(templates/Spare.json: object "Spare": "layer": 40)"}},
      {{{"scenes/Main.json", SceneOf(Probe(R"("sound": "audio/gone.wav")"))}},
       {R"(scenes/Main.json: object "A": component "ContentProbe": field "sound": missing asset)"}},
      {{{"scenes/Main.json", SceneOf("")}, {"scenes/Old.Main.json", SceneOf("")}},
       {"scenes/Old.Main.json: cannot be loaded by any name"}},
  };
  for (const Case& c : cases) {
    // Starts empty for each case, without a Crate or a sound, so the case's files are all that the
    // check can find.
    ContentFolder folder;
    for (const auto& [file, text] : c.files) folder.Write(file, text);
    const std::string message = CheckContent(folder.root());
    for (const std::string& part : c.expected) EXPECT_THAT(message, HasSubstr(part));
  }
  // A missing folder is reported in the returned text like any other problem and must not pass as
  // content with nothing wrong in it.
  EXPECT_THAT(CheckContent(ContentRoot("/nonexistent/hellwave/content")), HasSubstr("no such content folder"));
}

}  // namespace
}  // namespace hw::test
