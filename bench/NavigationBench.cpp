// Navigation over a level-sized scene: a 200 × 200 m ground with 81 buildings, a wall
// maze between them and ramps up onto some roofs. Measured: the bake (cold, and from
// the disk cache) and one frame of 200 agents crossing the level.
#include "engine/navigation/NavFixture.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace hw {
namespace {

using test::AddBox;
using test::AddQuad;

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

void BM_NavBakeLevelCold(benchmark::State& state) {
  test::NavFixture b(Level(), test::NavCache::None);
  for (auto _ : state) {
    if (!b.nav->Rebuild()) state.SkipWithError("no mesh");
  }
  state.counters["polygons"] = b.nav->lastBuild().polygons;
}
BENCHMARK(BM_NavBakeLevelCold)->Unit(benchmark::kMillisecond);

void BM_NavBakeLevelCached(benchmark::State& state) {
  test::NavFixture b(Level());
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
  test::NavFixture b(Level(), test::NavCache::None);
  b.nav->Rebuild();
  constexpr int kAgents = 200;
  std::vector<NavMeshAgent*> agents;
  std::vector<int> side(kAgents, 0);
  for (int i = 0; i < kAgents; ++i) {
    NavMeshAgent& a = test::MakeAgent(
        b.world, {-95.0f + static_cast<float>(i % 4) * 1.5f, 0, -90.0f + static_cast<float>(i / 4) * 3.6f},
        fmt::format("Zombie{}", i));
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
