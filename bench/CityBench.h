#pragma once
// City loaded headless with every backend a gameplay frame runs (input, Bullet physics,
// navigation, animation, the null renderer's layout), and run past the level's fade-in
// with the player on the ground; for the benchmarks of one gameplay frame.
#include "engine/animation/AnimationSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/input/InputState.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/Renderers.h"
#include "platform/World.h"
#include "support/ContentRoots.h"

#include <cmath>
#include <memory>

namespace hw {

struct CityBench {
  static constexpr double kStep = 1.0 / 60.0;

  ContentLibrary content{test::SourceContent()};
  InputState input;
  render::NullRenderer renderer;
  World world{World::Services{nullptr, &content, &input, {}}};
  std::unique_ptr<WorldSystem> physics;
  std::unique_ptr<WorldSystem> navigation;
  std::unique_ptr<AnimationSystem> animation;

  CityBench() {
    world.AddSystem(input);
    physics = StartPhysics(world);
    navigation = StartNavigation(world, content);
    animation = std::make_unique<AnimationSystem>(world);
    world.AddSystem(renderer);
    world.LoadSceneNow("City");
    // Without the level's wave keeper, as before it: no warm-up, no wave spawning zombies
    // part-way through the measurement, and no level won at once for a level never chosen.
    if (GameObject* keeper = world.Find("WaveManager", true)) keeper->SetActive(false);
    Run(2.0);  // past the fade-in and the level's first 2 s, on the ground
  }
  ~CityBench() { content.ForgetTemplates(); }

  void Run(double seconds) {
    for (long i = 0; i < std::lround(seconds / kStep); ++i) world.Frame(kStep);
  }
};

}  // namespace hw
