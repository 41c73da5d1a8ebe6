// One headless gameplay frame of City with the AK47 firing continuously: the trigger and
// the shot schedule on the audio clock, FireOneShot with its pellet handed to the shot
// resolver, the fire clip and the view kick, the muzzle flash, a shell from the object
// pool with its physics body, the scheduled shot sounds on the two auto-fire sources and
// the ammunition text, on top of everything BM_CityGameplayFrame runs. The magazine is
// kept topped up, so no frame is a reload.
#include "CityBench.h"

#include <benchmark/benchmark.h>

namespace hw {
namespace {

void BM_CityRifleFiringFrame(benchmark::State& state) {
  CityBench city;
  RifleFire fire;
  if (!fire.Start(city)) {
    state.SkipWithError("City's player rig has no AK47 at index 5");
    return;
  }
  for (auto _ : state) fire.Frame(city.world);
  state.counters["shots/frame"] = benchmark::Counter(static_cast<double>(fire.shots), benchmark::Counter::kAvgIterations);
  state.counters["objects"] = static_cast<double>(city.world.objectCount());
}
BENCHMARK(BM_CityRifleFiringFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
