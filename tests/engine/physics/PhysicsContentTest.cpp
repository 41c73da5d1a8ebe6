// Scene-data side of physics: material files and content mistakes, each one message.
#include "PhysicsFixture.h"
#include "platform/Log.h"
#include "engine/content/ContentPaths.h"
#include "support/TempDir.h"
#include "support/ErrorLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace hw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

TEST(PhysicMaterialFiles, ValuesAreReadAndMistakesNamedWithDefaultsKept) {
  TempDir dir("physics-material");
  std::filesystem::create_directories(dir.Path() / "physics");
  // The messages asserted further down are counted exactly, so this file holds only valid keys and
  // must produce none.
  std::ofstream(dir.File("physics/ice.json")) << R"({"dynamicFriction": 0.05, "frictionCombine": "Minimum"})";
  std::ofstream(dir.File("physics/bad.json")) << R"({"bounciness": 3, "frictionCombine": "Sticky", "colour": 1})";
  std::ofstream(dir.File("physics/broken.json")) << "{ not json";
  const ContentRoot root(dir.Path());
  ErrorLines errors;

  const PhysicMaterial ice = PhysicMaterial::Load(root, {"physics/ice.json"});
  EXPECT_FLOAT_EQ(ice.dynamicFriction, 0.05f);
  EXPECT_EQ(ice.frictionCombine, PhysicMaterialCombine::Minimum);
  EXPECT_EQ(ice.asset().path, "physics/ice.json");
  EXPECT_TRUE(errors.lines.empty());

  struct Case {
    const char* path;
    std::vector<const char*> mentions;  // in the file's key order (sorted)
  };
  // A bad value falls back to the default and is not clamped: a bounciness of 3 ends up as 0. Each
  // wrong key in a readable file gets its own message, while a file that cannot be used at all
  // gets one.
  const Case cases[] = {
      {"physics/bad.json", {"'bounciness'", "'colour'", "'frictionCombine'"}},
      {"physics/broken.json", {"not a JSON object"}},
      {"physics/missing.json", {"cannot be read"}},
      {"../outside.json", {"not a path inside the content folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Messages pile up across loads, so the list is emptied before each case to count only its
    // own.
    errors.lines.clear();
    const PhysicMaterial m = PhysicMaterial::Load(root, {c.path});
    EXPECT_FLOAT_EQ(m.bounciness, 0);
    EXPECT_EQ(m.frictionCombine, PhysicMaterialCombine::Average);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(errors.lines.size(), c.mentions.size());
    for (size_t i = 0; i < c.mentions.size(); ++i) {
      EXPECT_THAT(errors.lines[i], HasSubstr(c.path));
      EXPECT_THAT(errors.lines[i], HasSubstr(c.mentions[i]));
    }
  }
}

// The bodies run for 50 steps but exactly two messages are expected, so a mistake is reported once
// and not again on every step.
TEST(PhysicsContentMistakes, BadMassAndAMeshOnADynamicBodyAreNamedOnceAndMadeSafe) {
  ErrorLines errors;
  PhysicsFixture f;
  f.Floor();
  Rigidbody& ball = f.Ball("weightless", {0, 1, 0}, 0.5f, true);
  // Bullet treats a mass of 0 as a static body, so passing the value on would leave the ball
  // hanging at y 1.
  ball.mass = 0;
  GameObject& rock = f.Object("rock", {5, 1, 0});
  rock.AddComponent<MeshCollider>().mesh = Mesh::Create("tri", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
  // A new Rigidbody is dynamic unless made kinematic, and that is what turns the mesh collider
  // into a mistake.
  rock.AddComponent<Rigidbody>();
  f.Steps(50);
  EXPECT_THAT(errors.lines, UnorderedElementsAre(HasSubstr("weightless"), HasSubstr("rock")));
  // The body falls with mass 1 and lands; the refused mesh takes no part.
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  EXPECT_FALSE(f.physics.Raycast(Ray(Vec3(5.2f, 5, 0.2f), Vec3(0, -1, 0)), 3.5f));
}

TEST(PhysicsContentMistakes, ABadMeshIsEmptyAndNamed) {
  ErrorLines errors;
  // Indices 1 and 2 point past the single vertex.
  EXPECT_TRUE(Mesh::Create("wall", {{0, 0, 0}}, {0, 1, 2}).empty());
  // Both indices are valid here, but two of them do not make a whole triangle.
  EXPECT_TRUE(Mesh::Create("floor", {{0, 0, 0}, {1, 0, 0}}, {0, 1}).empty());
  EXPECT_THAT(errors.lines, ElementsAre(HasSubstr("'wall'"), HasSubstr("'floor'")));
}

}  // namespace
}  // namespace hw::test
