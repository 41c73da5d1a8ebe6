// One headless gameplay frame of City: the player rig walking up and down the main street
// (input, health, movement on Bullet, look, camera and its clips), the scene's physics,
// navigation and animation backends, and the null renderer's layout. What the game's own
// components cost a frame before anything is drawn.
#include "engine/animation/AnimationSystem.h"
#include "engine/input/InputState.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/Renderers.h"
#include "engine/content/ContentLibrary.h"
#include "platform/PrefStore.h"
#include "platform/World.h"
#include "support/ContentRoots.h"

#include <benchmark/benchmark.h>

namespace hw {
namespace {

void BM_CityGameplayFrame(benchmark::State& state) {
  ContentLibrary content(test::SourceContent());
  InputState input;
  render::NullRenderer renderer;
  World world(World::Services{nullptr, &content, &input, {}});
  world.AddSystem(input);
  const std::unique_ptr<WorldSystem> physics = StartPhysics(world);
  const std::unique_ptr<WorldSystem> navigation = StartNavigation(world, content);
  AnimationSystem animation(world);
  world.AddSystem(renderer);
  // Level 1 as chosen in the shop: the level is played, not won on its first frame as a
  // level number never chosen (0) would be.
  world.prefs().SetInt("Level", 1);
  world.LoadSceneNow("City");
  constexpr double kStep = 1.0 / 60.0;
  for (int i = 0; i < 120; ++i) world.Frame(kStep);  // past the fade-in, on the ground

  // Up the street for 2 s, back for 2 s, with a jump at each turn: the walk, the ground
  // tests, the landing and the camera clips all run.
  long frame = 0;
  for (auto _ : state) {
    const long phase = (frame / 120) % 2;
    input.SetButton("bench", "Forward", phase == 0);
    input.SetButton("bench", "Back", phase == 1);
    input.SetButton("bench", "Jump", frame % 120 == 0);
    world.Frame(kStep);
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(world.objectCount());
  content.ForgetTemplates();
}
BENCHMARK(BM_CityGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
