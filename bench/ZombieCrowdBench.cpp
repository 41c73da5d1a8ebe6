// City with a crowd of zombies hunting the player, headless: the behaviour's ticks,
// sight casts and strikes, the crowd on the walkable mesh, the body parts' clips and
// kinematic bodies, one physics step a frame. CPU per frame, and per zombie per
// simulated second.
#include "CityBench.h"
#include "zombies/AI.h"

#include <benchmark/benchmark.h>

#include <string>

namespace hw {
namespace {

void BM_CityZombieCrowd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CityBench city;
  World& world = city.world;
  // The crowd stands on the open ground round the main street, 2.5 units apart.
  for (int i = 0; i < count; ++i) {
    const float x = -40.0f + 2.5f * static_cast<float>(i % 32);
    const float z = 50.0f + 2.5f * static_cast<float>(i / 32);
    GameObject& z0 = world.Instantiate("Zombie" + std::to_string(1 + i % 5), Vec3(x, 0, z), Quat(1, 0, 0, 0));
    if (AI* ai = z0.GetComponent<AI>()) {
      ai->huntPlayer = true;
      ai->SpawnNPC();
    }
  }
  city.Run(2.0);
  for (auto _ : state) world.Frame(CityBench::kStep);
  state.counters["zombies"] = count;
  state.counters["us_per_zombie_per_sim_s"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CityZombieCrowd)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
