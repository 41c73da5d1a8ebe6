// Navigation over a level-sized scene: a 200 × 200 m ground with 81 buildings, a wall
// maze between them and ramps up onto some roofs. Measured: the bake (cold, and from
// the disk cache) and one frame of 200 agents crossing the level.
#include "../tests/support/TempDir.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace hw {
namespace {

void AddQuad(NavGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, d);
  g.AddTriangles({a, b, c, a, c, d});
}

void AddBox(NavGeometry& g, Vec3 lo, Vec3 hi) {
  const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                     {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  AddQuad(g, p[4], p[5], p[6], p[7], {0, 1, 0});
  AddQuad(g, p[0], p[1], p[2], p[3], {0, -1, 0});
  AddQuad(g, p[0], p[1], p[5], p[4], {0, 0, -1});
  AddQuad(g, p[3], p[2], p[6], p[7], {0, 0, 1});
  AddQuad(g, p[0], p[3], p[7], p[4], {-1, 0, 0});
  AddQuad(g, p[1], p[2], p[6], p[5], {1, 0, 0});
}

NavGeometry Level() {
  NavGeometry g;
  AddBox(g, {-100, -1, -100}, {100, 0, 100});
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      const Vec3 c(i * 20.0f, 0, j * 20.0f);
      if (i == 0 && j == 0) continue;  // a square in the middle
      const float h = 3.0f + static_cast<float>((i + j + 8) % 3);
      AddBox(g, c + Vec3(-5, 0, -5), c + Vec3(5, h, 5));
      // A wall off every other building, so the streets are not all straight.
      if ((i + j) % 2 == 0) AddBox(g, c + Vec3(5, 0, -0.3f), c + Vec3(12, 2.5f, 0.3f));
      // A ramp up to the roof of some.
      if ((i * 3 + j) % 4 == 0) {
        const float footZ = -5 - 2 * h;  // about 27 degrees: walkable
        AddQuad(g, c + Vec3(-3, 0, footZ), c + Vec3(3, 0, footZ), c + Vec3(3, h, -5), c + Vec3(-3, h, -5), {0, 1, 0});
      }
    }
  }
  return g;
}

struct BenchWorld {
  World world{World::Services{}};
  NavGeometry geometry = Level();
  std::unique_ptr<NavigationSystem> nav;

  explicit BenchWorld(std::filesystem::path cacheDir = {}) {
    NavigationSystem::Options options;
    options.geometry = [this](World&, LayerMask) { return geometry; };
    options.cacheDir = std::move(cacheDir);
    nav = std::make_unique<NavigationSystem>(world, std::move(options));
  }
  ~BenchWorld() { nav.reset(); }
};

void BM_NavBakeLevelCold(benchmark::State& state) {
  BenchWorld b;
  for (auto _ : state) {
    if (!b.nav->Rebuild()) state.SkipWithError("no mesh");
  }
  state.counters["polygons"] = b.nav->lastBuild().polygons;
}
BENCHMARK(BM_NavBakeLevelCold)->Unit(benchmark::kMillisecond);

void BM_NavBakeLevelCached(benchmark::State& state) {
  test::TempDir dir("hellwave-navbench");
  BenchWorld b(dir.Path());
  b.nav->Rebuild();  // bakes and keeps the file
  for (auto _ : state) {
    b.nav->Rebuild();
    if (b.nav->lastBuild().source != NavigationSystem::MeshSource::Cache) state.SkipWithError("not from the cache");
  }
  state.counters["polygons"] = b.nav->lastBuild().polygons;
}
BENCHMARK(BM_NavBakeLevelCached)->Unit(benchmark::kMillisecond);

// 200 agents walk from one side of the level to the other and back, through the streets
// and round each other. One iteration is one frame's agent update at 60 frames a second.
void BM_NavCrowd200AgentsFrame(benchmark::State& state) {
  BenchWorld b;
  b.nav->Rebuild();
  constexpr int kAgents = 200;
  std::vector<NavMeshAgent*> agents;
  std::vector<int> side(kAgents, 0);
  for (int i = 0; i < kAgents; ++i) {
    GameObject& o = b.world.CreateObject(fmt::format("Zombie{}", i));
    o.transform.SetPosition({-95.0f + static_cast<float>(i % 4) * 1.5f, 0, -90.0f + static_cast<float>(i / 4) * 3.6f});
    NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
    a.speed = 6;
    a.acceleration = 60;
    agents.push_back(&a);
  }
  auto sendAcross = [&](int i) {
    side[static_cast<size_t>(i)] ^= 1;
    const Vec3 p = agents[static_cast<size_t>(i)]->transform().position();
    agents[static_cast<size_t>(i)]->SetDestination({side[static_cast<size_t>(i)] ? 95.0f : -95.0f, 0, -p.z});
  };
  for (int i = 0; i < kAgents; ++i) sendAcross(i);
  if (b.nav->activeAgentCount() != kAgents) state.SkipWithError("agents off the mesh");
  constexpr float kDt = 1.0f / 60;
  for (auto _ : state) {
    b.nav->Advance(b.world, kDt);
    for (int i = 0; i < kAgents; ++i) {
      if (!agents[static_cast<size_t>(i)]->hasPath() && !agents[static_cast<size_t>(i)]->pathPending()) sendAcross(i);
    }
  }
  state.counters["agents"] = b.nav->activeAgentCount();
}
BENCHMARK(BM_NavCrowd200AgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
