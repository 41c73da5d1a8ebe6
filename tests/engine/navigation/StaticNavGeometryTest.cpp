// The mesh of a scene made of real colliders: which colliders count as walkable
// geometry, and agents placed in the scene file's way (before the mesh exists) walking it.
#include "../world/WorldFixture.h"
#include "engine/navigation/GameNavigation.h"
#include "platform/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace hw::test {
namespace {

float Length(const std::vector<Vec3>& corners) {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
  return total;
}

GameObject& Box(World& world, const char* name, Vec3 center, Vec3 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetPosition(center);
  o.AddComponent<BoxCollider>().size = size;
  return o;
}

TEST(StaticNavGeometry, OnlyEnabledSolidStaticCollidersOnTheIncludedLayersAreWalkableGeometry) {
  struct Case {
    const char* name;
    std::function<void(GameObject& wall)> change;
    bool blocks;
  };
  const Case cases[] = {
      {"a plain wall", [](GameObject&) {}, true},
      {"a trigger volume", [](GameObject& w) { w.GetComponent<BoxCollider>()->isTrigger = true; }, false},
      {"a wall with a body", [](GameObject& w) { w.AddComponent<Rigidbody>().isKinematic = true; }, false},
      {"a wall on a layer left out", [](GameObject& w) { w.SetLayer(9); }, false},
      {"a disabled collider", [](GameObject& w) { w.GetComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"an inactive wall", [](GameObject& w) { w.SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FunctionScenes scenes;
    NavMeshAgent* agent = nullptr;
    scenes.scenes["Level"] = [&](World& w) {
      Box(w, "Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
      c.change(Box(w, "Wall", {-2, 1, 0}, {16, 2, 0.5f}));  // x from -10 to 6
      GameObject& zombie = w.CreateObject("Zombie");
      zombie.transform.SetPosition({0, 0, -5});
      agent = &zombie.AddComponent<NavMeshAgent>();
    };
    World world{World::Services{nullptr, &scenes, nullptr, {}}};
    world.time.fixedDeltaTime = 1.0f;
    NavigationSystem::Options options;
    options.geometry = StaticNavGeometry;
    options.settings = [](World&) {
      NavMeshSettings s;
      s.includeLayers = LayerMask::Everything().Without(9);
      return s;
    };
    NavigationSystem nav(world, std::move(options));
    world.LoadSceneNow("Level");
    ASSERT_TRUE(nav.isBuilt());
    const float length = Length(nav.CalculatePath({0, 0, -5}, {0, 0, 5}));
    if (c.blocks) {
      EXPECT_GT(length, 15);
    } else {
      EXPECT_NEAR(length, 10, 0.2f);
    }
    // The agent the scene placed is on the mesh once it is built, and walks it.
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    for (int i = 0; i < 60 * 15 && (agent->pathPending() || agent->hasPath()); ++i) world.Frame(1.0 / 60);
    EXPECT_LT(glm::length(agent->transform().position() - Vec3(0, 0, 5)), 0.3f);
  }
}

// Asks the object's agent, as a character's behaviour does when it is enabled, whether
// it stands on the mesh.
class OnMeshAtEnable : public Component {
 public:
  std::optional<bool> answer;
  void OnEnable() override { answer = gameObject().GetComponent<NavMeshAgent>()->isOnNavMesh(); }
};

TEST(StaticNavGeometry, ComponentsEnabledWithTheSceneFindTheirAgentOnTheMesh) {
  for (const bool askerFirst : {true, false}) {
    SCOPED_TRACE(askerFirst ? "asked before the agent is enabled" : "asked after");
    FunctionScenes scenes;
    OnMeshAtEnable* asker = nullptr;
    scenes.scenes["Level"] = [&](World& w) {
      GameObject& zombie = w.CreateObject("Zombie");
      zombie.transform.SetPosition({0, 0, -5});
      if (askerFirst) asker = &zombie.AddComponent<OnMeshAtEnable>();
      zombie.AddComponent<NavMeshAgent>();
      if (!askerFirst) asker = &zombie.AddComponent<OnMeshAtEnable>();
      // The floor comes later in scene order: it is not active yet when the zombie is.
      Box(w, "Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
    };
    World world{World::Services{nullptr, &scenes, nullptr, {}}};
    NavigationSystem::Options options;
    options.geometry = StaticNavGeometry;
    NavigationSystem nav(world, std::move(options));
    world.LoadSceneNow("Level");
    ASSERT_TRUE(asker->answer.has_value());
    EXPECT_TRUE(*asker->answer);
    EXPECT_EQ(nav.activeAgentCount(), 1);
    // A scene without the floor, loaded next: its agent is off the mesh from the start.
    scenes.scenes["Empty"] = [&](World& w) {
      GameObject& zombie = w.CreateObject("Zombie");
      asker = &zombie.AddComponent<OnMeshAtEnable>();
      zombie.AddComponent<NavMeshAgent>();
    };
    world.LoadSceneNow("Empty");
    ASSERT_TRUE(asker->answer.has_value());
    EXPECT_FALSE(*asker->answer);
    EXPECT_FALSE(nav.isBuilt());
  }
}

}  // namespace
}  // namespace hw::test
