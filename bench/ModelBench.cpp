// Models in a real window: 200 of the game's zombies walking (skinned on the GPU,
// instanced), beside the same scene with 200 plain capsules instead, so the skinning's own
// cost shows; and City's load, from the title's click to its first frame drawn. Run under
// Xvfb with Mesa's software renderer for figures that do not depend on a GPU:
//   vblank_mode=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" hellwave_bench --benchmark_filter=Model
// render_ms is the game thread's processor time in the renderer's frame step (up to the
// buffer swap, which the window does after the frame); frame_ms the whole frame's on the
// game thread (animation included); "Time" is wall time per frame with the drawing
// finished.
#include "engine/animation/AnimationClipData.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/content/ContentLibrary.h"
#include "engine/navigation/GameNavigation.h"
#include "engine/physics/BulletPhysics.h"
#include "engine/render/AssetData.h"
#include "engine/render/GlModels.h"
#include "engine/render/ModelData.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UIPointer.h"
#include "platform/Model.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/ContentRoots.h"

#include "BenchWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <chrono>

namespace hw {
namespace {

using bench::ThreadCpuSeconds;
using bench::TheWindow;

// The renderer's frame step, with the game thread's processor time it takes.
class TimedRenderer final : public WorldSystem {
 public:
  render::GlRenderer renderer;
  double seconds = 0;
  void Render(World& world) override {
    const double before = ThreadCpuSeconds();
    renderer.Render(world);
    seconds += ThreadCpuSeconds() - before;
  }
};

constexpr const char* kZombies[] = {"zombie_shambler", "zombie_limper", "zombie_brute", "zombie_lurcher",
                                    "zombie_twitcher"};

// A 20 × 10 crowd on a ground, lit by a sun casting shadows, all in view. `Place` puts
// what stands at each spot.
template <class F>
void BuildCrowd(World& world, F&& place) {
  GameObject& eye = world.CreateObject("Camera");
  eye.SetTag("MainCamera");
  eye.transform.SetPosition({0, 14, -26});
  eye.transform.SetEulerAngles({32, 0, 0});
  eye.AddComponent<Camera>().farClipPlane = 200;
  GameObject& sun = world.CreateObject("Sun");
  sun.transform.SetEulerAngles({50, -30, 0});
  Light& light = sun.AddComponent<Light>();
  light.type = LightType::Directional;
  light.shadows = true;
  GameObject& ground = world.CreateObject("Ground");
  ground.transform.SetLocalScale({6, 1, 6});
  ground.AddComponent<MeshFilter>().mesh = render::BuiltinMesh("Plane");
  ground.AddComponent<MeshRenderer>().materials = {Material::Create("Standard")};
  for (int i = 0; i < 200; ++i) {
    GameObject& o = world.CreateObject(fmt::format("Crowd{}", i));
    o.transform.SetPosition({static_cast<float>(i % 20) * 1.6f - 15.2f, 0, static_cast<float>(i / 20) * 2.2f - 8});
    o.transform.SetEulerAngles({0, 180, 0});
    place(o, i);
  }
}

// A zombie of the five kinds in turn, walking, out of step with its neighbours.
void PutZombie(GameObject& o, int i) {
  Animation& anim = o.AddComponent<Animation>();
  anim.playAutomatically = false;
  ModelRenderer& renderer = o.AddComponent<ModelRenderer>();
  renderer.model = Model::Load(test::SourceContent(), AssetRef{fmt::format("models/{}.glb", kZombies[i % 5])});
  renderer.Rebuild();
  anim.GetState("walk")->wrapMode = WrapMode::Loop;
  anim.Play("walk");
  anim.GetState("walk")->time = static_cast<float>(i) * 0.037f;
}

void RunFrames(benchmark::State& state, World& world, TimedRenderer& timed) {
  Window& window = *TheWindow();
  for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60.0);  // uploads done before measuring
  timed.seconds = 0;
  double frame = 0;
  for (auto _ : state) {
    const double before = ThreadCpuSeconds();
    window.PumpEvents();
    world.Frame(1.0 / 60.0);
    frame += ThreadCpuSeconds() - before;
    glFinish();  // the frame is drawn when it is measured, not queued
    window.Present();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["render_ms"] = timed.seconds * 1000 / n;
  state.counters["frame_ms"] = frame * 1000 / n;
  state.counters["draws"] = timed.renderer.lastFrameStats().drawCalls;
  state.counters["drawn"] = timed.renderer.lastFrameStats().meshesDrawn;
}

void BM_Model200SkinnedZombies(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  TimedRenderer timed;
  World world(World::Services{});
  AnimationSystem animation(world);
  world.AddSystem(timed);
  BuildCrowd(world, PutZombie);
  RunFrames(state, world, timed);
}
BENCHMARK(BM_Model200SkinnedZombies)->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer's own work for those 200 zombies, without drawing: every node's and
// joint's matrix computed and uploaded, and the batches of the shadow and camera passes
// culled, sorted and uploaded. The rest of render_ms above is the GL driver's (with
// llvmpipe, its vertex stage runs on the calling thread; a GPU takes that off the CPU).
void BM_Model200SkinPrepare(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  World world(World::Services{});
  AnimationSystem animation(world);
  BuildCrowd(world, PutZombie);
  world.Frame(1.0 / 60.0);
  render::ModelDrawer drawer;
  const Camera* camera = MainCamera(world);
  const Mat4 view = camera->projectionMatrix() * camera->worldToCameraMatrix();
  size_t batches = 0;
  for (auto _ : state) {
    drawer.Prepare(world);
    batches = drawer.Batches(LayerMask::Everything(), view, true).size();
    batches += drawer.Batches(LayerMask::Everything(), view, false).size();
  }
  state.counters["batches"] = static_cast<double>(batches);
  state.counters["instances"] = drawer.instancesDrawn();
}
BENCHMARK(BM_Model200SkinPrepare)->Unit(benchmark::kMillisecond);

void BM_Model200StaticMeshes(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  TimedRenderer timed;
  World world(World::Services{});
  world.AddSystem(timed);
  const Material material = Material::Create("Standard");
  BuildCrowd(world, [&](GameObject& o, int) {
    GameObject& body = world.CreateObject("Body", &o);
    body.transform.SetLocalPosition({0, 0.9f, 0});
    body.transform.SetLocalScale({0.5f, 0.9f, 0.5f});
    body.AddComponent<MeshFilter>().mesh = render::BuiltinMesh("Capsule");
    body.AddComponent<MeshRenderer>().materials = {material};
  });
  RunFrames(state, world, timed);
}
BENCHMARK(BM_Model200StaticMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loading router has sent the player on: City is built (its models, textures, physics and
// navigation from the warm cache) and its first frame drawn.
void BM_ModelCityLoad(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  ContentLibrary content(test::SourceContent());
  TimedRenderer timed;
  ui::PointerSystem pointer;
  World world(World::Services{nullptr, &content, nullptr, {}});
  world.AddSystem(pointer);
  const std::unique_ptr<WorldSystem> physics = StartPhysics(world);
  const std::unique_ptr<WorldSystem> navigation = StartNavigation(world, content);
  AnimationSystem animation(world);
  world.AddSystem(timed);
  world.LoadSceneNow("City");  // the navigation cache warm, as after the first play
  world.Frame(1.0 / 60.0);
  for (auto _ : state) {
    state.PauseTiming();
    world.LoadSceneNow("Main");
    world.Frame(1.0 / 60.0);
    // A fresh start of the content: nothing of City's kept but what the disk caches.
    ForgetUnusedModels();
    ForgetUnusedClips();
    glFinish();
    state.ResumeTiming();
    world.LoadSceneNow("City");
    world.Frame(1.0 / 60.0);
    glFinish();
    TheWindow()->Present();
  }
  content.ForgetTemplates();
}
BENCHMARK(BM_ModelCityLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace hw
