// The one rule for content paths: what it refuses and why, the content root that
// resolves by it, and every caller that reads a path from content or a script keeping
// it alike (sounds, textures, meshes, clips, physics materials, the content library's
// asset check and the script's screenshot file).
#include "engine/automation/Script.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/ContentPaths.h"
#include "engine/input/InputState.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Geometry.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/ContentRoots.h"
#include "support/ErrorLines.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace hw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::HasSubstr;

/// A component with an asset path field and a sound, for scene files that name paths.
struct PathProbe : Component {
  AssetRef sound;
  AudioClip clip;
  static void Describe(ComponentType<PathProbe>& type) {
    type.Field("sound", &PathProbe::sound).Field("clip", &PathProbe::clip);
  }
};
HW_REGISTER_COMPONENT(PathProbe);

struct RuleCase {
  std::string path;
  /// What the refusal says; empty: the path keeps the rule.
  std::string reason;
  /// Where a kept path leads, relative to the root.
  std::string file = {};
};

const std::vector<RuleCase>& RuleCases() {
  static const std::vector<RuleCase> cases = {
      {"audio/shot.wav", "", "audio/shot.wav"},
      {"shot.wav", "", "shot.wav"},
      {"./audio/shot.wav", "", "audio/shot.wav"},
      {"audio//shot.wav", "", "audio/shot.wav"},
      {"audio/./shot.wav", "", "audio/shot.wav"},
      {"audio/..shot.wav", "", "audio/..shot.wav"},  // a name that starts with two dots
      {"...", "", "..."},
      {"", "it is empty"},
      {"..", "it goes up a folder (\"..\")"},
      {"../shot.wav", "it goes up a folder (\"..\")"},
      {"audio/../shot.wav", "it goes up a folder (\"..\")"},
      {"audio/..", "it goes up a folder (\"..\")"},
      {"audio/shot.wav\0.png"s, "it holds a NUL byte"},
      {"audio\\shot.wav", "it holds a backslash (folders are separated by '/')"},
      {"..\\shot.wav", "it holds a backslash"},
      {"/audio/shot.wav", "it starts with '/' (an absolute path)"},
      {"/", "it starts with '/'"},
      {"audio/", "it names a folder, not a file"},
      {"audio/.", "it names a folder, not a file"},
      {".", "it names a folder, not a file"},
      {"./", "it names a folder, not a file"},
  };
  return cases;
}

TEST(ContentPathRule, RefusesWhatLeavesTheFolderOrNamesNoFileAndResolvesTheRest) {
  const ContentRoot root("/games/hellwave/content");
  for (const RuleCase& c : RuleCases()) {
    SCOPED_TRACE(QuotePath(c.path));
    const std::string problem(RelativePathProblem(c.path));
    if (c.reason.empty()) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_THAT(problem, HasSubstr(c.reason));
    }
    const ResolvedPath resolved = root.Resolve(c.path);
    EXPECT_EQ(static_cast<bool>(resolved), c.reason.empty());
    if (c.reason.empty()) {
      EXPECT_EQ(resolved.file, fs::path("/games/hellwave/content") / c.file);
      EXPECT_EQ(resolved.error, "");
    } else {
      EXPECT_EQ(resolved.file, fs::path());
      EXPECT_THAT(resolved.error,
                  HasSubstr(fmt::format("content path {} is not a path inside the content folder: ", QuotePath(c.path))));
      EXPECT_THAT(resolved.error, HasSubstr(c.reason));
    }
  }
}

TEST(ContentPathRule, MessagesShowExactlyWhatABadPathHeld) {
  const ContentRoot root("content");
  EXPECT_EQ(root.Resolve("a\\b.wav").error,
            R"(content path "a\\b.wav" is not a path inside the content folder: it holds a backslash (folders are )"
            R"(separated by '/'))");
  EXPECT_EQ(root.Resolve("a\0b"s).error,
            R"(content path "a\0b" is not a path inside the content folder: it holds a NUL byte)");
  EXPECT_EQ(QuotePath("say \"hi\"\n\x1b"), R"("say \"hi\"\x0a\x1b")");
  // A root without a folder reads nothing, and says so naming the path.
  EXPECT_EQ(ContentRoot().Resolve("audio/shot.wav").error, R"(content path "audio/shot.wav": no content folder is set)");
  EXPECT_THAT(ContentRoot().Resolve("../x").error, HasSubstr("it goes up a folder"));
}

// ---- every caller keeps the rule alike ----------------------------------------------

/// A content folder with one good file for each kind of loader.
struct LoaderFolder {
  TempDir dir{"hellwave-paths"};
  ContentRoot root{dir.Path()};

  LoaderFolder() {
    for (const char* sub : {"audio", "textures", "clips", "physics", "meshes", "scenes"}) {
      fs::create_directories(dir.Path() / sub);
    }
    const fs::path source = SourceContent().folder();
    fs::copy_file(source / "audio/block.wav", dir.Path() / "audio/beep.wav");
    fs::copy_file(source / "textures/hitmarker.png", dir.Path() / "textures/dot.png");
    fs::copy_file(source / "clips/CameraJump.json", dir.Path() / "clips/Wave.json");
    std::ofstream(dir.Path() / "physics/ice.json") << R"({"dynamicFriction": 0.05})";
    std::ofstream(dir.Path() / "meshes/ramp.mesh") << "v 0 0 0\nv 1 0 0\nv 0 1 1\nf 0 1 2\n";
  }
};

/// One caller of the rule: its good file, and whether it takes a path (with what it
/// said when it did not).
struct Caller {
  const char* name;
  std::string folder, file;
  std::function<bool(const std::string& path, std::string& said)> takes;
  /// A script names paths as script words; content names them as they are, and there
  /// an empty path is no asset (an empty handle), not a mistake.
  bool script = false;
};

// Paths built around each caller's good file: {d} is its folder, {n} the file's name.
struct ShapeCase {
  std::string shape;
  std::string reason;  // empty: taken
};

TEST(ContentPathRule, EveryCallerTakesAndRefusesTheSamePathsAndNamesThem) {
  LoaderFolder folder;
  const ContentRoot& root = folder.root;
  // A loader's verdict, and the Error lines it logged.
  auto loads = [](auto load) {
    return [load](const std::string& path, std::string& said) {
      ErrorLines errors;
      const bool taken = load(path);
      for (const std::string& line : errors.lines) said += line + "\n";
      return taken;
    };
  };
  World world{World::Services{}};
  InputState input;
  const std::vector<Caller> callers = {
      {"sound", "audio", "beep.wav", loads([&](const std::string& p) { return !AudioClip::Load(root, {p}).empty(); })},
      {"texture", "textures", "dot.png", loads([&](const std::string& p) { return !Texture::Load(root, {p}).empty(); })},
      {"mesh", "meshes", "ramp.mesh", loads([&](const std::string& p) { return !Mesh::Load(root, {p}).empty(); })},
      {"animation clip", "clips", "Wave.json",
       loads([&](const std::string& p) { return !AnimationClip::Load(root, {p}).empty(); })},
      {"physics material", "physics", "ice.json",
       loads([&](const std::string& p) { return PhysicMaterial::Load(root, {p}).dynamicFriction == 0.05f; })},
      {"scene file", "audio", "beep.wav", [&](const std::string& p, std::string& said) {
         std::ofstream(folder.dir.Path() / "scenes/Paths.json", std::ios::binary)
             << nlohmann::json{{"objects", {{{"name", "P"}, {"components", {{{"type", "PathProbe"}, {"sound", p}}}}}}}}
                    .dump();
         try {
           ContentLibrary library(root);  // a fresh one: a library reads each file once
           World scratch{World::Services{nullptr, &library, nullptr, {}}};
           World::Build build(scratch);
           library.BuildScene("Paths", scratch);
           return true;
         } catch (const ContentError& e) {
           said = e.what();
           return false;
         }
       }},
      {"script screenshot", "shots", "menu.png", [&](const std::string& p, std::string& said) {
         std::ostringstream out, err;
         ScriptHost host{world, input, world.prefs(), [] {}, 60, {}, out, err};
         const int code = RunScriptText("screenshot " + script::QuoteWord(p), "shot.hws", host);
         said = err.str();
         return code == 0;
       }, /*script=*/true},
  };
  const std::vector<ShapeCase> shapes = {
      {"{d}/{n}", ""},
      {"./{d}/{n}", ""},
      {"{d}//{n}", ""},
      {"{d}/./{n}", ""},
      {"", "it is empty"},
      {"..", "it goes up a folder"},
      {"../{d}/{n}", "it goes up a folder"},
      {"{d}/../{d}/{n}", "it goes up a folder"},
      {"{d}/{n}\0"s, "it holds a NUL byte"},
      {"{d}\\{n}", "it holds a backslash"},
      {"/{d}/{n}", "it starts with '/'"},
      {"{d}/", "it names a folder"},
      {"{d}/.", "it names a folder"},
  };
  for (const Caller& caller : callers) {
    for (const ShapeCase& shape : shapes) {
      const std::string path =
          fmt::format(fmt::runtime(shape.shape), fmt::arg("d", caller.folder), fmt::arg("n", caller.file));
      SCOPED_TRACE(fmt::format("{}: {}", caller.name, QuotePath(path)));
      std::string said;
      const bool taken = caller.takes(path, said);
      if (path.empty() && !caller.script) {
        EXPECT_EQ(said, "") << "no asset, no message";
        continue;
      }
      EXPECT_EQ(taken, shape.reason.empty()) << said;
      if (shape.reason.empty()) {
        EXPECT_EQ(said, "");
      } else {
        EXPECT_THAT(said, HasSubstr(shape.reason));
        EXPECT_THAT(said, HasSubstr(caller.script ? script::QuoteWord(path) : QuotePath(path)));
      }
    }
  }
}

// ---- whose folder a world's assets come from ----------------------------------------

TEST(WorldContentRoot, AssetsOfAWorldsObjectsComeFromTheFolderItsScenesCameFrom) {
  LoaderFolder folder;
  std::ofstream(folder.dir.Path() / "scenes/Sound.json")
      << R"({"objects": [{"name": "P", "components": [{"type": "PathProbe", "clip": "audio/beep.wav"}]}]})";
  ContentLibrary library(folder.root);
  World world{World::Services{nullptr, &library, nullptr, {}}};
  EXPECT_EQ(world.contentRoot().folder(), folder.dir.Path());
  ErrorLines errors;
  world.LoadSceneNow("Sound");
  const PathProbe& probe = *world.Find("P")->GetComponent<PathProbe>();
  ASSERT_FALSE(probe.clip.empty());
  // A copy loads its fields again by path, from the same folder.
  const GameObject& copy = world.Instantiate(*world.Find("P"));
  EXPECT_EQ(copy.GetComponent<PathProbe>()->clip, probe.clip);
  EXPECT_TRUE(errors.lines.empty());

  // A world without a scene source reads no folder, and an asset set by hand says so.
  World bare{World::Services{}};
  PathProbe& loose = bare.CreateObject("Loose").AddComponent<PathProbe>();
  const FieldInfo* clipField = loose.typeInfo()->FindField("clip");
  clipField->set(loose, Value(AssetRef{"audio/beep.wav"}));
  EXPECT_TRUE(loose.clip.empty());
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_THAT(errors.lines[0], HasSubstr(R"(content path "audio/beep.wav": no content folder is set)"));

  // A library never builds into a world that reads its assets from elsewhere.
  EXPECT_THROW(
      {
        try {
          library.BuildScene("Sound", bare);
        } catch (const ContentError& e) {
          EXPECT_THAT(e.what(), HasSubstr("cannot be built into a world whose assets come from no folder"));
          throw;
        }
      },
      ContentError);
  EXPECT_EQ(bare.objectCount(), 1u);
  library.ForgetTemplates();
}

}  // namespace
}  // namespace hw::test
