// City with a crowd of zombies hunting the player, headless: the behaviour's ticks,
// sight casts and strikes, the crowd on the walkable mesh, the body parts' clips and
// kinematic bodies, one physics step a frame. CPU per frame, and per zombie per frame
// (× 60 for a simulated second).
#include "engine/animation/AnimationSystem.h"
#include "engine/input/InputState.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/Renderers.h"
#include "engine/content/ContentLibrary.h"
#include "platform/World.h"
#include "support/ContentRoots.h"
#include "zombies/AI.h"

#include <benchmark/benchmark.h>

#include <string>

namespace hw {
namespace {

void BM_CityZombieCrowd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ContentLibrary content(test::SourceContent());
  InputState input;
  render::NullRenderer renderer;
  World world(World::Services{nullptr, &content, &input, {}});
  world.AddSystem(input);
  const std::unique_ptr<WorldSystem> physics = StartPhysics(world);
  const std::unique_ptr<WorldSystem> navigation = StartNavigation(world, content);
  AnimationSystem animation(world);
  world.AddSystem(renderer);
  world.LoadSceneNow("City");
  // Without the level's wave keeper, as before it: no warm-up, no wave spawning zombies
  // part-way through the measurement, and no level won at once for a level never chosen.
  if (GameObject* keeper = world.Find("WaveManager", true)) keeper->SetActive(false);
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
  constexpr double kStep = 1.0 / 60.0;
  for (int i = 0; i < 120; ++i) world.Frame(kStep);
  for (auto _ : state) world.Frame(kStep);
  state.counters["zombies"] = count;
  state.counters["per_zombie_per_frame"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  content.ForgetTemplates();
}
BENCHMARK(BM_CityZombieCrowd)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
