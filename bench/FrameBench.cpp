// One headless frame of a scene of 1,000 objects with 3 components each.
#include "platform/Registry.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace hw {
namespace {

// Small per-frame work of the kind game components do: read time, move a little.
class BenchMover : public Component {
 public:
  float speed = 1;
  void Update() override { transform().Translate(Vec3(0, 0, speed * time().deltaTime)); }
};
class BenchCounter : public Component {
 public:
  int frames = 0;
  void Update() override { ++frames; }
  void LateUpdate() override { frames += 0; }
};
class BenchTicker : public Component {
 public:
  int ticks = 0;
  void Start() override { StartSequence(Tick()); }
  Sequence Tick() {
    for (;;) {
      co_await Wait{0.3};
      ++ticks;
    }
  }
};

void BM_Frame1000Objects(benchmark::State& state) {
  World world(World::Services{});
  for (int i = 0; i < 1000; ++i) {
    GameObject& o = world.CreateObject(fmt::format("o{}", i));
    o.AddComponent<BenchMover>();
    o.AddComponent<BenchCounter>();
    o.AddComponent<BenchTicker>();
  }
  world.Frame(1.0 / 60.0);
  for (auto _ : state) {
    world.Frame(1.0 / 60.0);
  }
  state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
