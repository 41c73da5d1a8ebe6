#pragma once
// Small navigation scenes built in code: boxes as triangles, a world whose one scene
// places agents, and a navigation backend with its cache in a folder of its own.
#include "../../support/TempDir.h"
#include "../world/WorldFixture.h"
#include "engine/navigation/NavigationSystem.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hw::test {

/// Adds a quad a-b-c-d whose front faces along `outward`.
inline void AddQuad(NavGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, d);
  g.AddTriangles({a, b, c, a, c, d});
}

/// A closed box between `lo` and `hi`, faces outward.
inline void AddBox(NavGeometry& g, Vec3 lo, Vec3 hi) {
  const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                     {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  AddQuad(g, p[4], p[5], p[6], p[7], {0, 1, 0});
  AddQuad(g, p[0], p[1], p[2], p[3], {0, -1, 0});
  AddQuad(g, p[0], p[1], p[5], p[4], {0, 0, -1});
  AddQuad(g, p[3], p[2], p[6], p[7], {0, 0, 1});
  AddQuad(g, p[0], p[3], p[7], p[4], {-1, 0, 0});
  AddQuad(g, p[1], p[2], p[6], p[5], {1, 0, 0});
}

/// A 20 × 20 floor (top at y = 0, x and z from -10 to 10).
inline NavGeometry Floor() {
  NavGeometry g;
  AddBox(g, {-10, -0.5f, -10}, {10, 0, 10});
  return g;
}

/// The floor with a wall along z = 0 from x = -10 to x = 6: the way from z < 0 to z > 0
/// goes round the wall's end at x = 6.
inline NavGeometry FloorWithWall() {
  NavGeometry g = Floor();
  AddBox(g, {-10, 0, -0.25f}, {6, 2, 0.25f});
  return g;
}

/// Whether the navigation backend keeps baked meshes on disk (in the fixture's own
/// folder) or bakes at every load.
enum class NavCache { Kept, None };

/// A world whose scene "Level" holds the agents `placeAgents` makes, served by a
/// navigation backend baking `geometry`.
struct NavFixture {
  TempDir cacheDir{"hellwave-nav"};
  FunctionScenes scenes;
  World world{World::Services{nullptr, &scenes, nullptr, {}}};
  NavGeometry geometry;
  NavMeshSettings settings;
  std::function<void(World&)> placeAgents = [](World&) {};
  std::unique_ptr<NavigationSystem> nav;

  explicit NavFixture(NavGeometry g, NavCache cache = NavCache::Kept) : geometry(std::move(g)) {
    world.time.fixedDeltaTime = 1.0f;
    scenes.scenes["Level"] = [this](World& w) { placeAgents(w); };
    NavigationSystem::Options options;
    options.geometry = [this](World&, LayerMask) { return geometry; };
    options.settings = [this](World&) { return settings; };
    if (cache == NavCache::Kept) options.cacheDir = cacheDir.Path();
    nav = std::make_unique<NavigationSystem>(world, std::move(options));
  }
  ~NavFixture() { nav.reset(); }

  void Load() { world.LoadSceneNow("Level"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
  /// Runs frames until `done` holds or `seconds` of game time pass; the time taken.
  std::optional<double> RunUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      world.Frame(1.0 / 60.0);
      if (done()) return (i + 1) / 60.0;
    }
    return std::nullopt;
  }
};

/// Adds an agent object at `at`.
inline NavMeshAgent& MakeAgent(World& world, Vec3 at, std::string name = "Zombie") {
  GameObject& o = world.CreateObject(std::move(name));
  o.transform.SetPosition(at);
  return o.AddComponent<NavMeshAgent>();
}

inline float PathLength(const std::vector<Vec3>& corners) {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
  return total;
}

}  // namespace hw::test
