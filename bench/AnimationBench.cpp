// Animation over a crowd: 200 objects, each playing a looping clip of three curves
// (position, rotation and scale of a child, five keys each). Measured: one animation
// update of the whole crowd (WorldSystem::Advance), with one clip each and with every
// object half-way through a cross-fade between two clips.
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationWorld.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <stdexcept>

namespace hw {
namespace {

constexpr int kObjects = 200;

AnimationClip MakeClip(const char* name, float amplitude) {
  const std::string text = fmt::format(R"({{"name": "{0}", "wrapMode": "Loop", "curves": [
      {{"path": "Body", "property": "localPosition",
        "keys": [[0, 0, 0, 0], [0.25, 0, {1}, 0], [0.5, 0, 0, 0], [0.75, 0, -{1}, 0], [1, 0, 0, 0]]}},
      {{"path": "Body", "property": "localRotation",
        "keys": [[0, 0, 0, 0], [0.25, 10, 20, 0], [0.5, 0, 40, 0], [0.75, -10, 20, 0], [1, 0, 0, 0]]}},
      {{"path": "Body", "property": "localScale",
        "keys": [[0, 1, 1, 1], [0.25, 1, {2}, 1], [0.5, 1, 1, 1], [0.75, 1, {3}, 1], [1, 1, 1, 1]]}}]}})",
                                       name, amplitude, 1 + amplitude, 1 - amplitude);
  std::string error;
  AnimationClip clip = test::ParseClipText(text, name, error);
  if (!clip) throw std::runtime_error(error);
  return clip;
}

struct Crowd : test::AnimationWorld {
  std::vector<Animation*> animations;

  explicit Crowd(bool crossFading) {
    const AnimationClip walk = MakeClip("walk", 0.1f);
    const AnimationClip run = MakeClip("run", 0.3f);
    for (int i = 0; i < kObjects; ++i) {
      GameObject& o = world.CreateObject(fmt::format("Walker{}", i));
      world.CreateObject("Body", &o);
      auto& a = o.AddComponent<Animation>();
      a.playAutomatically = false;
      a.clips = {walk, run};
      a.Play("walk");
      a.GetState("walk")->time = static_cast<float>(i) / kObjects;  // not all in step
      // A fade far longer than the run: both clips pose every frame.
      if (crossFading) a.CrossFade("run", 1e6f);
      animations.push_back(&a);
    }
    system.Advance(world, 1.0f / 60);  // binds the curves
  }
};

void BM_Animation200Objects(benchmark::State& state) {
  Crowd crowd(state.range(0) != 0);
  for (auto _ : state) {
    crowd.system.Advance(crowd.world, 1.0f / 60);
    benchmark::DoNotOptimize(crowd.animations.front()->gameObject().GetChild(0)->transform.localPosition());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Animation200Objects)->ArgName("crossFading")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
