// One headless gameplay frame of City: the player rig walking up and down the main street
// (input, health, movement on Bullet, look, camera and its clips), the scene's physics,
// navigation and animation backends, and the null renderer's layout. What the game's own
// components cost a frame before anything is drawn.
#include "CityBench.h"

#include <benchmark/benchmark.h>

namespace hw {
namespace {

void BM_CityGameplayFrame(benchmark::State& state) {
  CityBench city;
  // Up the street for 2 s, back for 2 s, with a jump at each turn: the walk, the ground
  // tests, the landing and the camera clips all run.
  long frame = 0;
  for (auto _ : state) {
    const long phase = (frame / 120) % 2;
    city.input.SetButton("bench", "Forward", phase == 0);
    city.input.SetButton("bench", "Back", phase == 1);
    city.input.SetButton("bench", "Jump", frame % 120 == 0);
    city.world.Frame(CityBench::kStep);
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(city.world.objectCount());
}
BENCHMARK(BM_CityGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
