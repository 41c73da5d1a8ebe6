// The walkable mesh and its agents: baking over small scenes, agents walking round a
// wall at their speed and acceleration, stopping and resuming, agents off the mesh, and
// the on-disk cache of baked meshes.
#include "NavFixture.h"
#include "engine/debug/DebugDraw.h"
#include "engine/navigation/NavSettings.h"
#include "engine/content/ContentLibrary.h"
#include "platform/Log.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

namespace hw::test {
namespace {

constexpr double kDt = 1.0 / 60.0;

// Whether a point of the floor lies inside the wall of FloorWithWall, grown by `margin`.
bool InWall(Vec3 p, float margin) { return p.x < 6 + margin && std::abs(p.z) < 0.25f + margin; }

// ---- baking ---------------------------------------------------------------------------------

NavGeometry Ramp(float degrees) {
  NavGeometry g;
  const float rise = 10 * std::tan(glm::radians(degrees));
  AddQuad(g, {-5, 0, -5}, {5, 0, -5}, {5, rise, 5}, {-5, rise, 5}, {0, 1, 0});
  return g;
}

NavGeometry FloorWithPlatform(float platformHeight) {
  NavGeometry g = Floor();
  AddBox(g, {2, 0, -3}, {8, platformHeight, 3});
  return g;
}

TEST(NavMeshBake, WalkableSurfacesBecomeTheMeshAndObstaclesStayOut) {
  struct Case {
    const char* name;
    NavGeometry geometry;
    bool built;
  };
  const Case cases[] = {
      {"floor with a wall", FloorWithWall(), true},
      {"no geometry", NavGeometry{}, false},
      {"a 30 degree ramp", Ramp(30), true},
      {"a 60 degree ramp, steeper than maxSlope", Ramp(60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavFixture f(c.geometry);
    f.Load();
    EXPECT_EQ(f.nav->isBuilt(), c.built);
    EXPECT_EQ(NavMeshOf(f.world).isBuilt(), c.built);
    EXPECT_EQ(f.nav->lastBuild().source,
              c.built ? NavigationSystem::MeshSource::Baked : NavigationSystem::MeshSource::None);
    // Above the floor and the ramp alike; the ramp is 1.2 high there.
    const std::optional<NavMeshHit> hit = f.nav->SamplePosition({0, 3, -3}, 3.5f);
    EXPECT_EQ(hit.has_value(), c.built);
    if (!c.built) {
      EXPECT_TRUE(f.nav->CalculatePath({0, 0, -5}, {0, 0, 5}).empty());
    }
  }
}

TEST(NavMeshBake, PathsGoRoundTheWallAndKeepTheAgentRadiusFromIt) {
  NavFixture f(FloorWithWall());
  f.Load();
  ASSERT_TRUE(f.nav->isBuilt());
  // Nothing of the mesh inside the wall, and the floor beside it is on the mesh.
  EXPECT_FALSE(f.nav->SamplePosition({0, 0, 0}, 0.4f).has_value());
  const std::optional<NavMeshHit> beside = f.nav->SamplePosition({0, 0.5f, -2}, 1);
  ASSERT_TRUE(beside.has_value());
  EXPECT_NEAR(beside->position.y, 0, 0.15f);
  EXPECT_NEAR(beside->distance, 0.5f, 0.15f);

  const std::vector<Vec3> path = f.nav->CalculatePath({0, 0, -5}, {0, 0, 5});
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().z, -5, 0.1f);
  EXPECT_NEAR(path.back().z, 5, 0.1f);
  // Round the end at x = 6, no nearer to it than about the agent radius (0.5).
  EXPECT_GT(PathLength(path), 2 * std::sqrt(6.0f * 6.0f + 5.0f * 5.0f));
  for (size_t i = 1; i < path.size(); ++i) {
    const Vec3 a = path[i - 1], b = path[i];
    if ((a.z < 0) != (b.z < 0)) {
      const float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
      EXPECT_GT(x, 6.0f + 0.4f);
    }
  }
}

TEST(NavMeshBake, StepsUpToTheStepHeightAreClimbed) {
  struct Case {
    float platformHeight;
    bool reachable;
  };
  for (const Case c : {Case{0.3f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE(c.platformHeight);
    NavFixture f(FloorWithPlatform(c.platformHeight));
    f.settings.stepHeight = 0.4f;
    f.Load();
    const Vec3 onTop{5, c.platformHeight, 0};
    ASSERT_TRUE(f.nav->SamplePosition(onTop, 0.3f).has_value());  // the top is walkable either way
    const std::vector<Vec3> path = f.nav->CalculatePath({-5, 0, 0}, onTop);
    ASSERT_FALSE(path.empty());
    // An unreachable top gives the reachable point nearest to it: down on the floor.
    EXPECT_EQ(glm::length(path.back() - onTop) < 0.3f, c.reachable);
  }
}

// A wall across the floor at z = 0 with a 1.6 wide doorway at x = 0.
NavGeometry FloorWithDoorway() {
  NavGeometry g = Floor();
  AddBox(g, {-10, 0, -0.25f}, {-0.8f, 2, 0.25f});
  AddBox(g, {0.8f, 0, -0.25f}, {10, 2, 0.25f});
  return g;
}

TEST(NavMeshBake, TheSceneFilesAgentRadiusDecidesWhoFitsThroughADoorway) {
  struct Case {
    const char* settings;
    bool through;
  };
  const Case cases[] = {
      {R"({"navigation": {"agentRadius": 0.4}})", true},
      {R"({"navigation": {"agentRadius": 0.95}})", false},
      {R"({})", true},  // the default radius, 0.5, fits through 1.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    TempDir content("hellwave-navcontent");
    std::filesystem::create_directories(content.Path() / "scenes");
    std::ofstream(content.Path() / "scenes" / "Level.json")
        << R"({"settings": )" << c.settings << R"(, "objects": []})";
    ContentLibrary library{ContentRoot(content.Path())};
    World world{World::Services{nullptr, &library, nullptr, {}}};
    NavigationSystem::Options options;
    options.geometry = [](World&, LayerMask) { return FloorWithDoorway(); };
    options.settings = SceneNavMeshSettings(library);
    NavigationSystem nav(world, std::move(options));
    world.LoadSceneNow("Level");
    const std::vector<Vec3> path = nav.CalculatePath({0, 0, -5}, {0, 0, 5});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(glm::length(path.back() - Vec3(0, 0, 5)) < 0.3f, c.through);
  }
}

TEST(NavMeshBake, TheDebugViewShowsTheMeshAndAgentPaths) {
  NavFixture f(FloorWithWall());
  NavMeshAgent* agent = nullptr;
  f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {0, 0, -5}); };
  f.Load();
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  debug::SetEnabled(false);
  f.Frames(2);
  EXPECT_TRUE(debug::Lines().empty());  // off: nothing drawn
  debug::SetEnabled(true);
  f.Frames(1);
  const std::vector<debug::Line> lines = debug::Lines();
  debug::SetEnabled(false);
  ASSERT_FALSE(lines.empty());
  // Every line lies on the floor, none across the wall.
  for (const debug::Line& l : lines) {
    for (Vec3 p : {l.from, l.to}) {
      EXPECT_LE(std::abs(p.x), 10.01f);
      EXPECT_LE(std::abs(p.z), 10.01f);
      EXPECT_NEAR(p.y, 0.05f, 0.2f);
    }
    EXPECT_FALSE(InWall((l.from + l.to) * 0.5f, 0));
  }
  // The agent's path is among them: a line from where it stands.
  const Vec3 at = agent->transform().position();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const debug::Line& l) {
    return glm::length(l.from - (at + Vec3(0, 0.05f, 0))) < 0.05f;
  }));
}

// ---- agents walking -------------------------------------------------------------------------

struct WalkCase {
  float speed;
  float acceleration;
  float baseOffset;
  bool autoBraking;
  float stoppingDistance;
};

TEST(NavMeshAgentWalk, ReachesAPointBehindTheWallAtItsSpeedAndAcceleration) {
  const WalkCase cases[] = {
      {3.5f, 8, 0, true, 0},  {1, 60, 0, true, 0},    // a walking zombie
      {6, 60, 0.9f, true, 0},                         // a running one, its origin above the ground
      {2, 2, 0, false, 0},    {3.5f, 8, 0, true, 2},  // stops 2 short
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " acceleration " << c.acceleration);
    NavFixture f(FloorWithWall());
    NavMeshAgent* agent = nullptr;
    f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {0, 0, -5}); };
    f.Load();
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->speed = c.speed;
    agent->acceleration = c.acceleration;
    agent->baseOffset = c.baseOffset;
    agent->autoBraking = c.autoBraking;
    agent->stoppingDistance = c.stoppingDistance;
    const Vec3 target{0, 0, 5};
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_NEAR(agent->remainingDistance(), 10, 0.2f);  // straight line while pending

    const float pathLength = PathLength(f.nav->CalculatePath({0, 0, -5}, target));
    float topSpeed = 0, biggestChange = 0, biggestTurn = 0, lastFacingError = 1;
    Vec3 lastVelocity(0);
    Vec3 lastForward = agent->transform().forward();
    bool sawPath = false;
    const std::optional<double> took = f.RunUntil(
        [&] {
          const Vec3 v = agent->velocity();
          topSpeed = std::max(topSpeed, glm::length(v));
          biggestChange = std::max(biggestChange, glm::length(v - lastVelocity));
          lastVelocity = v;
          const Vec3 p = agent->transform().position();
          EXPECT_FALSE(InWall(p, 0.3f)) << p.x << "," << p.z;
          EXPECT_NEAR(p.y, c.baseOffset, 0.15f);
          if (agent->hasPath()) sawPath = true;
          const Vec3 forward = agent->transform().forward();
          biggestTurn = std::max(biggestTurn, std::acos(std::clamp(glm::dot(forward, lastForward), -1.0f, 1.0f)));
          lastForward = forward;
          if (glm::length(v) > 0.9f * c.speed)
            lastFacingError = 1 - glm::dot(forward, glm::normalize(Vec3(v.x, 0, v.z)));
          return sawPath && !agent->hasPath();
        },
        60);
    ASSERT_TRUE(took.has_value()) << "never arrived";
    EXPECT_NEAR(glm::length(agent->transform().position() - Vec3(0, c.baseOffset, 5)), c.stoppingDistance, 0.3f);
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0);
    EXPECT_LE(topSpeed, c.speed * 1.01f);
    EXPECT_GE(topSpeed, c.speed * 0.9f);
    EXPECT_LE(biggestChange, c.acceleration * kDt * 1.01f);
    // No faster than the top speed allows; no slower than speeding up, braking and the
    // crowd's slow-down over the last two radii (exponential, to within 0.1) allow.
    const double walked = pathLength - c.stoppingDistance;
    EXPECT_GE(*took, 0.95 * walked / c.speed - 0.1);
    EXPECT_LE(*took, walked / c.speed + c.speed / c.acceleration + (1.0 / c.speed) * std::log(20.0) + 1.0);
    // It turns no faster than its angular speed, and faces its motion on the last stretch.
    EXPECT_LE(biggestTurn, glm::radians(agent->angularSpeed) * kDt * 1.01f + 1e-4f);
    EXPECT_LT(lastFacingError, 0.01f);
    // It comes to rest.
    f.Frames(120);
    EXPECT_LT(glm::length(agent->velocity()), 0.01f);
  }
}

TEST(NavMeshAgentWalk, StopHaltsAtOnceKeepingThePathAndResumeGoesOn) {
  NavFixture f(FloorWithWall());
  NavMeshAgent* agent = nullptr;
  f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {0, 0, -5}); };
  f.Load();
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  f.Frames(60);
  ASSERT_GT(glm::length(agent->velocity()), 1.0f);
  const float before = agent->remainingDistance();

  agent->Stop();
  EXPECT_TRUE(agent->isStopped());
  EXPECT_EQ(agent->velocity(), Vec3(0));
  const Vec3 heldAt = agent->transform().position();
  f.Frames(90);
  EXPECT_LT(glm::length(agent->transform().position() - heldAt), 1e-3f);
  EXPECT_EQ(agent->velocity(), Vec3(0));
  EXPECT_TRUE(agent->hasPath());
  EXPECT_NEAR(agent->remainingDistance(), before, 0.05f);
  // A new destination while stopped does not set it going.
  ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
  f.Frames(30);
  EXPECT_LT(glm::length(agent->transform().position() - heldAt), 1e-3f);

  agent->Resume();
  EXPECT_FALSE(agent->isStopped());
  f.Frames(30);
  EXPECT_GT(glm::length(agent->transform().position() - heldAt), 0.5f);
  ASSERT_TRUE(f.RunUntil([&] { return !agent->hasPath() && !agent->pathPending(); }, 30).has_value());
  EXPECT_LT(glm::length(agent->transform().position() - Vec3(0, 0, 6)), 0.3f);
}

TEST(NavMeshAgentWalk, ResetPathBrakesToAHaltAndTimeScaleZeroHoldsIt) {
  NavFixture f(Floor());
  NavMeshAgent* agent = nullptr;
  f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {-8, 0, 0}); };
  f.Load();
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  f.Frames(60);
  const float moving = glm::length(agent->velocity());
  ASSERT_GT(moving, 3.0f);

  f.world.time.timeScale = 0;
  const Vec3 paused = agent->transform().position();
  f.Frames(30);
  EXPECT_EQ(agent->transform().position(), paused);
  f.world.time.timeScale = 1;

  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  f.Frames(1);
  const float afterOne = glm::length(agent->velocity());
  EXPECT_LT(afterOne, moving);
  EXPECT_GT(afterOne, moving - 2 * agent->acceleration * kDt);  // braking, not a jump
  f.Frames(60);
  EXPECT_LT(glm::length(agent->velocity()), 0.01f);
  EXPECT_LT(agent->transform().position().x, 0);
}

TEST(NavMeshAgentWalk, AnAgentCopiedFromATemplateInAFrameIsOnTheMeshAtOnce) {
  NavFixture f(Floor());
  f.scenes.templates["Zombie"] = [](World& w) { MakeAgent(w, {0, 0, 0}); };
  f.Load();
  GameObject& zombie = f.world.Instantiate("Zombie", {4, 0, -4}, Quat(1, 0, 0, 0));
  NavMeshAgent* agent = zombie.GetComponent<NavMeshAgent>();
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({-4, 0, 4}));
  ASSERT_TRUE(f.RunUntil([&] { return !agent->pathPending() && !agent->hasPath(); }, 10).has_value());
  EXPECT_LT(glm::length(zombie.transform.position() - Vec3(-4, 0, 4)), 0.3f);
  // Destroyed, it leaves the crowd at the end of the frame.
  f.world.Destroy(zombie);
  f.Frames(1);
  EXPECT_EQ(f.nav->activeAgentCount(), 0);
}

TEST(NavMeshAgentWalk, TwoAgentsCrossingDoNotWalkThroughEachOther) {
  NavFixture f(Floor());
  NavMeshAgent* a = nullptr;
  NavMeshAgent* b = nullptr;
  f.placeAgents = [&](World& w) {
    a = &MakeAgent(w, {-6, 0, 0}, "A");
    b = &MakeAgent(w, {6, 0, 0}, "B");
  };
  f.Load();
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
  float closest = 100;
  f.RunUntil(
      [&] {
        closest = std::min(closest, glm::length(a->transform().position() - b->transform().position()));
        return !a->hasPath() && !b->hasPath();
      },
      20);
  EXPECT_GT(closest, 0.8f);  // radii 0.5 each: a little overlap at most
  EXPECT_GT(a->transform().position().x, 4);
  EXPECT_LT(b->transform().position().x, -4);
}

// ---- off the mesh ---------------------------------------------------------------------------

TEST(NavMeshAgentOffMesh, AnAgentWithNoMeshNearbyIsOffItAndStandsStill) {
  struct Case {
    const char* name;
    NavGeometry geometry;
    Vec3 placedAt;
    bool warpWorks;  // a Warp onto the floor puts it on
  };
  const Case cases[] = {
      {"a scene with no walkable geometry", NavGeometry{}, {0, 0, 0}, false},
      {"above the floor, beyond its height", Floor(), {0, 5, 0}, true},
      {"beside the floor", Floor(), {30, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavFixture f(c.geometry);
    NavMeshAgent* agent = nullptr;
    f.placeAgents = [&](World& w) { agent = &MakeAgent(w, c.placedAt); };
    f.Load();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    f.Frames(30);
    EXPECT_EQ(agent->transform().position(), c.placedAt);
    EXPECT_EQ(agent->velocity(), Vec3(0));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->remainingDistance(), 0);
    EXPECT_TRUE(agent->pathCorners().empty());

    EXPECT_EQ(agent->Warp({1, 0.5f, 1}), c.warpWorks);
    EXPECT_EQ(agent->isOnNavMesh(), c.warpWorks);
    if (c.warpWorks) {
      EXPECT_NEAR(agent->transform().position().y, 0, 0.15f);
      EXPECT_TRUE(agent->SetDestination({3, 0, 3}));
    }
  }
}

TEST(NavMeshAgentOffMesh, DisablingTakesItOffAndEnablingPlacesItAgain) {
  NavFixture f(Floor());
  NavMeshAgent* agent = nullptr;
  f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {0, 0.5f, 0}); };
  f.Load();
  ASSERT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->transform().position().y, 0, 0.15f);  // snapped onto the floor
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  agent->gameObject().SetActive(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(f.nav->activeAgentCount(), 0);
  agent->gameObject().SetActive(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());  // the old path is not kept
  // Moving the object from code moves the agent, and off the floor takes it off.
  agent->transform().SetPosition({-4, 0, 4});
  f.Frames(1);
  EXPECT_TRUE(agent->isOnNavMesh());
  const Vec3 moved = agent->transform().position();
  EXPECT_LT(glm::length(Vec2(moved.x, moved.z) - Vec2(-4, 4)), 0.05f);
  EXPECT_NEAR(moved.y, 0, 0.15f);
  agent->transform().SetPosition({40, 0, 0});
  f.Frames(1);
  EXPECT_FALSE(agent->isOnNavMesh());
}

TEST(NavMeshAgentOffMesh, PointsThatAreNotNumbersAreRefusedAndChangeNothing) {
  NavFixture f(Floor());
  NavMeshAgent* agent = nullptr;
  f.placeAgents = [&](World& w) { agent = &MakeAgent(w, {0, 0, 0}); };
  f.Load();
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(agent->SetDestination({nan, 0, 0}));
  EXPECT_FALSE(agent->Warp({0, inf, 0}));
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->destination().x, 5, 0.01f);
  EXPECT_FALSE(f.nav->SamplePosition({nan, 0, 0}, 1).has_value());
  EXPECT_TRUE(f.nav->CalculatePath({0, 0, 0}, {0, 0, inf}).empty());
  agent->baseOffset = nan;
  f.Frames(5);
  const Vec3 p = agent->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// ---- the cache ------------------------------------------------------------------------------

// The one cache file in `dir`.
std::filesystem::path OnlyCacheFile(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::filesystem::path{} : files.front();
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(NavMeshCacheUse, TheSecondLoadOfTheSameSceneUsesTheCachedBake) {
  NavFixture first(FloorWithWall());
  first.Load();
  ASSERT_EQ(first.nav->lastBuild().source, NavigationSystem::MeshSource::Baked);
  const std::vector<Vec3> bakedPath = first.nav->CalculatePath({0, 0, -5}, {0, 0, 5});
  const std::filesystem::path file = OnlyCacheFile(first.cacheDir.Path());

  // Another game over the same folder: same geometry and settings, so no bake.
  NavFixture second(FloorWithWall());
  std::filesystem::copy_file(file, second.cacheDir.Path() / file.filename());
  second.Load();
  EXPECT_EQ(second.nav->lastBuild().source, NavigationSystem::MeshSource::Cache);
  EXPECT_EQ(second.nav->lastBuild().polygons, first.nav->lastBuild().polygons);
  EXPECT_EQ(second.nav->CalculatePath({0, 0, -5}, {0, 0, 5}), bakedPath);
  // Loading the scene again in the same game reuses it as well.
  first.Load();
  EXPECT_EQ(first.nav->lastBuild().source, NavigationSystem::MeshSource::Cache);

  // Other settings or other geometry are another bake, kept beside the first.
  NavFixture other(FloorWithWall());
  std::filesystem::copy_file(file, other.cacheDir.Path() / file.filename());
  other.settings.agentRadius = 0.3f;
  other.Load();
  EXPECT_EQ(other.nav->lastBuild().source, NavigationSystem::MeshSource::Baked);
  other.geometry = Floor();
  other.settings = {};
  other.Load();
  EXPECT_EQ(other.nav->lastBuild().source, NavigationSystem::MeshSource::Baked);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.cacheDir.Path()), {}), 3);
}

// The cache file's checksum (64-bit FNV-1a of the data after the 48-byte header, kept at
// byte 40) made to match damaged data again, as a file damaged on purpose would.
std::string Resealed(std::string file) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 48; i < file.size(); ++i) {
    h ^= static_cast<unsigned char>(file[i]);
    h *= 0x100000001b3ull;
  }
  file.replace(40, sizeof h, reinterpret_cast<const char*>(&h), sizeof h);
  return file;
}

// Adds `delta` to the 32-bit integer of the Detour tile header at `field` (bytes from
// the start of the Detour data: 0 magic, 24 polygon count, 28 vertex count).
std::string Bumped(std::string file, size_t field, int32_t delta) {
  int32_t v = 0;
  file.copy(reinterpret_cast<char*>(&v), sizeof v, 48 + field);
  v += delta;
  file.replace(48 + field, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
  return Resealed(std::move(file));
}

TEST(NavMeshCacheUse, ADamagedCacheFileIsIgnoredAndReplacedByANewBake) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  // GCC 12 at -O3 takes each string here for one that may be in its 15-byte inline
  // buffer and calls the in-range writes below overflows (or reads of bytes it has not
  // seen written): false -Wstringop-overflow and -Wmaybe-uninitialized. Every string is a
  // whole cache file of several hundred bytes, and at() would throw before any overrun.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut inside the header", [](std::string s) { return s.substr(0, 20); }},
      {"cut inside the data", [](std::string s) { return s.substr(0, s.size() - 7); }},
      {"bytes added at the end", [](std::string s) { return s + "extra"; }},
      {"a flipped byte in the data",
       [](std::string s) {
         s[s.size() / 2] ^= 0x5a;
         return s;
       }},
      {"another magic",
       [](std::string s) {
         s.at(0) = 'X';
         return s;
       }},
      {"another format version",
       [](std::string s) {
         s.at(12) ^= 0x7f;
         return s;
       }},
      {"another baker version",
       [](std::string s) {
         s.at(20) ^= 0x01;
         return s;
       }},
      {"another hash in the header",
       [](std::string s) {
         s.at(24) ^= 0x01;
         return s;
       }},
      {"text instead of a mesh", [](std::string s) { return std::string(s.size(), 'a'); }},
      // Damage that the checksum cannot see: the tile data itself must hold together.
      {"another Detour magic", [](std::string s) { return Bumped(std::move(s), 0, 1); }},
      {"more polygons said than stored", [](std::string s) { return Bumped(std::move(s), 24, 1); }},
      {"fewer vertices said than used", [](std::string s) { return Bumped(std::move(s), 28, -1); }},
  };
#pragma GCC diagnostic pop
  NavFixture f(FloorWithWall());
  f.Load();
  const std::filesystem::path file = OnlyCacheFile(f.cacheDir.Path());
  const std::string good = ReadAll(file);
  const std::vector<Vec3> bakedPath = f.nav->CalculatePath({0, 0, -5}, {0, 0, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(file, c.damage(good));
    f.Load();
    EXPECT_EQ(f.nav->lastBuild().source, NavigationSystem::MeshSource::Baked);
    EXPECT_EQ(f.nav->CalculatePath({0, 0, -5}, {0, 0, 5}), bakedPath);
    EXPECT_EQ(ReadAll(file), good);  // written again, whole
    f.Load();
    EXPECT_EQ(f.nav->lastBuild().source, NavigationSystem::MeshSource::Cache);
  }
}

TEST(NavMeshCacheUse, CacheFolderFollowsXdgCacheHome) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    std::string expected;
  };
  const char* oldXdg = std::getenv("XDG_CACHE_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
  const Case cases[] = {
      {"/tmp/xdg", "/home/p", "/tmp/xdg/hellwave/navmesh"},
      {nullptr, "/home/p", "/home/p/.cache/hellwave/navmesh"},
      {"", "/home/p", "/home/p/.cache/hellwave/navmesh"},
      {"relative/dir", "/home/p", "/home/p/.cache/hellwave/navmesh"},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    if (c.xdg) {
      ::setenv("XDG_CACHE_HOME", c.xdg, 1);
    } else {
      ::unsetenv("XDG_CACHE_HOME");
    }
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultNavMeshCacheDir().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  auto restore = [](const char* name, const char* old, const std::string& value) {
    if (old) {
      ::setenv(name, value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  restore("XDG_CACHE_HOME", oldXdg, keepXdg);
  restore("HOME", oldHome, keepHome);
}

TEST(NavMeshCacheUse, TheFolderIsKeptUnderItsLimitByDroppingTheMeshesUsedLongestAgo) {
  namespace fs = std::filesystem;
  test::TempDir dir("hellwave-navcache");
  const NavMeshData mesh(10000, 7);  // about 10 kB a file with its header
  NavMeshCache cache(dir.Path(), 25000);
  std::string problem;
  // Somebody else's file in the folder, and a temporary file a killed game left long ago.
  const fs::path foreign = dir.Path() / "notes.txt", abandoned = dir.Path() / "00000000000000aa.navmesh.new-99999";
  std::ofstream(foreign) << "mine";
  std::ofstream(abandoned) << "half";
  fs::last_write_time(abandoned, fs::file_time_type::clock::now() - std::chrono::hours(1));

  auto age = [&](uint64_t hash, int minutes) {
    fs::last_write_time(cache.FileFor(hash), fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
  };
  ASSERT_TRUE(cache.Store(1, mesh, problem)) << problem;
  age(1, 30);
  ASSERT_TRUE(cache.Store(2, mesh, problem)) << problem;
  age(2, 20);
  // Loading 1 marks it as used: 2 is now the one used longest ago.
  ASSERT_TRUE(cache.Load(1, problem)) << problem;
  ASSERT_TRUE(cache.Store(3, mesh, problem)) << problem;

  EXPECT_TRUE(fs::exists(cache.FileFor(1)));
  EXPECT_FALSE(fs::exists(cache.FileFor(2)));
  EXPECT_TRUE(fs::exists(cache.FileFor(3)));
  EXPECT_TRUE(fs::exists(foreign)) << "only the cache's own files are ever removed";
  EXPECT_FALSE(fs::exists(abandoned));

  // A mesh larger than the whole limit is still kept, alone.
  NavMeshCache small(dir.Path(), 1000);
  ASSERT_TRUE(small.Store(4, mesh, problem)) << problem;
  EXPECT_TRUE(fs::exists(small.FileFor(4)));
  EXPECT_FALSE(fs::exists(small.FileFor(1)));
  EXPECT_FALSE(fs::exists(small.FileFor(3)));
}

// ---- settings from the scene file -----------------------------------------------------------

TEST(NavMeshSettingsFile, SceneSettingsAreReadAndBadValuesNamedAndSkipped) {
  struct Case {
    const char* json;
    NavMeshSettings expected;
    std::string error;  // a part of the one error line; empty: none
  };
  NavMeshSettings custom;
  custom.agentRadius = 0.4f;
  custom.agentHeight = 1.8f;
  custom.stepHeight = 0.3f;
  custom.maxSlope = 40;
  custom.includeLayers = LayerMask::Of({0, 13});
  NavMeshSettings radiusOnly;
  radiusOnly.agentRadius = 0.25f;
  const Case cases[] = {
      {R"({})", {}, ""},
      {R"({"navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "stepHeight": 0.3, "maxSlope": 40,
           "includeLayers": 8193}})",
       custom, ""},
      {R"({"navigation": {"agentRadius": 0.25}})", radiusOnly, ""},
      {R"({"navigation": {"agentRadius": 0.25, "maxSlope": "steep"}})", radiusOnly, "navigation.maxSlope"},
      {R"({"navigation": {"agentRadius": 0.25, "agentHeight": 0}})", radiusOnly, "navigation.agentHeight"},
      {R"({"navigation": {"agentRadius": 0.25, "maxSlope": 95}})", radiusOnly, "navigation.maxSlope"},
      {R"({"navigation": {"agentRadius": 0.25, "includeLayers": 1.5}})", radiusOnly, "navigation.includeLayers"},
      {R"({"navigation": {"agentRadius": 0.25, "radius": 1}})", radiusOnly, "unknown key \"radius\""},
      {R"({"navigation": 3})", {}, "\"navigation\" must be an object"},
  };
  test::ErrorLines caught;
  std::vector<std::string>& errors = caught.lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    errors.clear();
    const nlohmann::json settings = nlohmann::json::parse(c.json);
    EXPECT_EQ(ReadNavMeshSettings(&settings, "content/scenes/City.json"), c.expected);
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("content/scenes/City.json"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
  EXPECT_EQ(ReadNavMeshSettings(nullptr, "x"), NavMeshSettings{});
}

}  // namespace
}  // namespace hw::test
