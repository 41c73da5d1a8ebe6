// City with a crowd of zombies hunting the player, headless as the game runs it: the
// behaviour's ticks, sight casts and strikes, the crowd on the walkable mesh, the body
// parts' clips and colliders, one physics step a frame (five frames in six at 50 Hz), the
// sound mixed on the null device. CPU per frame, and per zombie per frame (× 60 for a
// simulated second), and the heap allocations a frame makes once the crowd is hunting
// (none is the aim: the steady state reuses what it has).
#include "AllocationCount.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputState.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/Renderers.h"
#include "engine/content/ContentLibrary.h"
#include "platform/World.h"
#include "support/ContentRoots.h"
#include "player/FPSPlayer.h"
#include "zombies/AI.h"
#include "zombies/NPCSpawner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>

namespace hw {
namespace {

constexpr double kStep = 1.0 / 60.0;

// One measured frame, apart from the warm-up's, so a profiler can count only these
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(World& world) { world.Frame(kStep); }

// Runs City with `count` hunting zombies placed by `place(i)`, the player moved to
// `playerAt` when given (and unhurt by the strikes, so the hunt goes on).
template <class Place, class EachFrame = void (*)(World&)>
void RunCrowd(benchmark::State& state, std::optional<Vec3> playerAt, Place place, EachFrame eachFrame = [](World&) {}) {
  const int count = static_cast<int>(state.range(0));
  ContentLibrary content(test::SourceContent());
  InputState input;
  render::NullRenderer renderer;
  AudioSystem audio(false);
  World world(World::Services{nullptr, &content, &input, audio.ClockFunction()});
  world.AddSystem(input);
  const std::unique_ptr<WorldSystem> physics = StartPhysics(world);
  const std::unique_ptr<WorldSystem> navigation = StartNavigation(world, content);
  AnimationSystem animation(world);
  world.AddSystem(renderer);
  world.AddSystem(audio);
  world.LoadSceneNow("City");
  // Without the level's wave keeper: no warm-up, no wave spawning zombies part-way
  // through the measurement, and no level won at once for a level never chosen.
  if (GameObject* keeper = world.Find("WaveManager", true)) keeper->SetActive(false);
  // The crowd alone: City's spawners would add to it as the run goes on.
  for (NPCSpawner* spawner : world.FindComponents<NPCSpawner>()) spawner->pauseSpawning = true;
  if (FPSPlayer* player = world.FindComponent<FPSPlayer>()) {
    player->invulnerable = true;
    if (playerAt) {
      if (GameObject* rig = world.Find("PlayerRig")) rig->transform.SetPosition(*playerAt);
    }
  }
  for (int i = 0; i < count; ++i) {
    GameObject& z0 = world.Instantiate("Zombie" + std::to_string(1 + i % 5), place(i), Quat(1, 0, 0, 0));
    if (AI* ai = z0.GetComponent<AI>()) {
      ai->huntPlayer = true;
      ai->SpawnNPC();
    }
  }
  // Three seconds: every zombie sees the player, and the level's fade-in is over.
  for (int i = 0; i < 180; ++i) world.Frame(kStep);
  const uint64_t allocationsBefore = bench::AllocationCount();
  long frames = 0;
  for (auto _ : state) {
    eachFrame(world);
    MeasuredFrame(world);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(std::max(frames, 1L));
  state.counters["zombies"] = count;
  state.counters["per_zombie_per_frame"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  content.ForgetTemplates();
}

// The crowd stands on the open ground north of the main street, 2.5 units apart, 60
// to 80 units from the player, and walks in.
Vec3 OnOpenGround(int i) {
  return Vec3(-40.0f + 2.5f * static_cast<float>(i % 32), 0, 50.0f + 2.5f * static_cast<float>(i / 32));
}
void BM_CityZombieCrowd(benchmark::State& state) { RunCrowd(state, std::nullopt, OnOpenGround); }
BENCHMARK(BM_CityZombieCrowd)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The same crowd, with one small object destroyed every frame (a spent effect, say): the
// frame then frees it, after clearing every registered reference to it in the scene.
void BM_CityZombieCrowdFreeingAnObjectEachFrame(benchmark::State& state) {
  RunCrowd(state, std::nullopt, OnOpenGround, [](World& world) { world.Destroy(world.CreateObject("Spent")); });
}
BENCHMARK(BM_CityZombieCrowdFreeingAnObjectEachFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// The player in the open east block with the crowd all round him, 2.5 units apart from
// 2.5 units out (200 within 18 units): every zombie steers carefully, is posed every
// frame, and the nearest strike.
void BM_CityZombieCrowdAroundPlayer(benchmark::State& state) {
  const Vec3 player(50, 0, -20);
  RunCrowd(state, player, [player](int i) {
    // Square rings round the player: ring r holds 8r places.
    int r = 1;
    while (i >= 4 * r * (r + 1)) ++r;
    const int k = i - 4 * (r - 1) * r;  // place on the ring, 0 .. 8r - 1
    const int side = k / (2 * r), along = k % (2 * r) - r;
    const int x = side == 0 ? along : side == 1 ? r : side == 2 ? -along : -r;
    const int z = side == 0 ? -r : side == 1 ? along : side == 2 ? r : -along;
    return player + 2.5f * Vec3(static_cast<float>(x), 0, static_cast<float>(z));
  });
}
BENCHMARK(BM_CityZombieCrowdAroundPlayer)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
