#pragma once
// City loaded headless from the game's own content with every backend a gameplay frame
// runs (input, Bullet physics, navigation, animation, the null renderer's layout), and
// without the level's wave keeper: no warm-up, no wave spawning zombies part-way through,
// and no level won at once for a level number never chosen. For tests and benchmarks of
// what the player does in a real level.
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

namespace hw::test {

struct HeadlessCity {
  static constexpr double kStep = 1.0 / 60.0;

  ContentLibrary content{SourceContent()};
  InputState input;
  render::NullRenderer renderer;
  World world{World::Services{nullptr, &content, &input, {}}};
  std::unique_ptr<WorldSystem> physics;
  std::unique_ptr<WorldSystem> navigation;
  std::unique_ptr<AnimationSystem> animation;

  HeadlessCity() {
    world.AddSystem(input);
    physics = StartPhysics(world);
    navigation = StartNavigation(world, content);
    animation = std::make_unique<AnimationSystem>(world);
    world.AddSystem(renderer);
    world.LoadSceneNow("City");
    if (GameObject* keeper = world.Find("WaveManager", true)) keeper->SetActive(false);
  }
  ~HeadlessCity() { content.ForgetTemplates(); }
  HeadlessCity(const HeadlessCity&) = delete;
  HeadlessCity& operator=(const HeadlessCity&) = delete;

  /// Runs whole frames of kStep for about `seconds`.
  void Run(double seconds) {
    for (long i = 0; i < std::lround(seconds / kStep); ++i) world.Frame(kStep);
  }
};

}  // namespace hw::test
