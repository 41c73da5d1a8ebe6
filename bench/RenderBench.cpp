// Frames drawn by the OpenGL renderer in a real window: the title scene, a 3D scene of 50
// lit meshes at each quality preset, and the same scene with 500 live particles and 200
// marks. Run under Xvfb with Mesa's software renderer
// for figures that do not depend on a GPU:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" hellwave_bench --benchmark_filter=Render
// "Time" is wall time per frame; "CPU" is the whole process's processor time per frame
// (llvmpipe draws on several threads); fps is frames per wall-clock second; main_ms is
// the game thread's own processor time per frame.
#include "engine/render/AssetData.h"
#include "engine/render/Renderers.h"
#include "engine/content/ContentLibrary.h"
#include "engine/ui/UIPointer.h"
#include "platform/Particles.h"
#include "platform/Render.h"
#include "platform/Screen.h"
#include "platform/World.h"
#include "support/ContentRoots.h"

#include "BenchWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace hw {
namespace {

using bench::ThreadCpuSeconds;
using bench::TheWindow;

void Build50LitMeshes(World& world) {
  GameObject& eye = world.CreateObject("Camera");
  eye.SetTag("MainCamera");
  eye.transform.SetPosition({0, 8, -22});
  eye.transform.SetEulerAngles({20, 0, 0});
  Camera& camera = eye.AddComponent<Camera>();
  camera.clearFlags = CameraClearFlags::SolidColor;
  eye.AddComponent<ImageEffect>().shader = "Custom/Vignette";
  GameObject& sun = world.CreateObject("Sun");
  sun.transform.SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>().type = LightType::Directional;
  for (int i = 0; i < 8; ++i) {
    GameObject& lamp = world.CreateObject(fmt::format("Lamp{}", i));
    const float a = static_cast<float>(i) / 8 * 2 * std::numbers::pi_v<float>;
    lamp.transform.SetPosition({9 * std::sin(a), 2, 9 * std::cos(a)});
    Light& light = lamp.AddComponent<Light>();
    light.type = i % 2 ? LightType::Point : LightType::Spot;
    light.range = 12;
    light.intensity = 2;
    light.spotAngle = 60;
    lamp.transform.SetEulerAngles({80, 0, 0});
  }
  const char* shapes[] = {"Box", "Sphere", "Capsule", "Cylinder"};
  for (int i = 0; i < 50; ++i) {
    GameObject& o = world.CreateObject(fmt::format("Mesh{}", i));
    o.transform.SetPosition({static_cast<float>(i % 10) * 2.5f - 11, 1, static_cast<float>(i / 10) * 3 - 6});
    o.AddComponent<MeshFilter>().mesh = render::BuiltinMesh(shapes[i % 4]);
    o.AddComponent<MeshRenderer>().materials = {Material::Create("Standard")};
    o.GetComponent<MeshRenderer>()->materials[0].SetColor(Color(0.4f + 0.012f * static_cast<float>(i), 0.5f, 0.6f, 1));
  }
  RenderSettingsOf(world).fog = true;
}

void RunFrames(benchmark::State& state, World& world, render::GlRenderer& renderer) {
  Window& window = *TheWindow();
  double mainCpu = 0;
  for (auto _ : state) {
    const double before = ThreadCpuSeconds();
    window.PumpEvents();
    world.Frame(1.0 / 60.0);
    glFinish();  // the frame is drawn when it is measured, not queued
    window.Present();
    mainCpu += ThreadCpuSeconds() - before;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["main_ms"] =
      mainCpu * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["draws"] = renderer.lastFrameStats().drawCalls;
  state.counters["pixels"] = renderer.lastFrameStats().renderWidth * renderer.lastFrameStats().renderHeight;
}

void BM_RenderTitleScene(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  ContentLibrary content(test::SourceContent());
  render::GlRenderer renderer;
  ui::PointerSystem pointer;
  World world(World::Services{nullptr, &content, nullptr, {}});
  world.AddSystem(pointer);
  world.AddSystem(renderer);
  world.LoadSceneNow("Main");
  RunFrames(state, world, renderer);
  content.ForgetTemplates();
}
BENCHMARK(BM_RenderTitleScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_Render50LitMeshes(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const int before = QualitySettings::GetQualityLevel();
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  render::GlRenderer renderer;
  World world(World::Services{});
  world.AddSystem(renderer);
  Build50LitMeshes(world);
  RunFrames(state, world, renderer);
  state.counters["lights_per_mesh"] =
      static_cast<double>(renderer.lastFrameStats().lightsUsed) / std::max(1, renderer.lastFrameStats().meshesDrawn);
  QualitySettings::SetQualityLevel(before);
}
BENCHMARK(BM_Render50LitMeshes)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// 500 particles kept alive by five looping emitters (smoke that covers, sparks that add
// light), and 200 marks on the floor, over the 50 lit meshes at High.
void BM_Render500ParticlesAnd200Marks(benchmark::State& state) {
  if (!TheWindow()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const int before = QualitySettings::GetQualityLevel();
  QualitySettings::SetQualityLevel(2);
  render::GlRenderer renderer;
  World world(World::Services{});
  world.AddSystem(renderer);
  Build50LitMeshes(world);
  for (int i = 0; i < 5; ++i) {
    GameObject& e = world.CreateObject(fmt::format("Emitter{}", i));
    e.transform.SetPosition({static_cast<float>(i) * 4 - 8, 1, 0});
    auto& p = e.AddComponent<ParticleSystem>();
    p.looping = true;
    p.duration = 1;
    p.burstCount = 0;
    p.rateOverTime = 100;  // with lives of exactly 1 s: 100 live each
    p.startLifetime = {1, 1};
    p.maxParticles = 100;
    p.startSize = {0.2f, 0.4f};
    p.blend = i % 2 ? ParticleBlend::Additive : ParticleBlend::Alpha;
    p.velocityStretch = i % 2 ? 0.05f : 0;
  }
  for (int i = 0; i < 200; ++i) {
    GameObject& m = world.CreateObject(fmt::format("Mark{}", i));
    m.transform.SetPosition({static_cast<float>(i % 20) - 10, 0.02f, static_cast<float>(i / 20) - 5});
    m.AddComponent<Decal>().size = {0.3f, 0.3f};
  }
  for (int i = 0; i < 90; ++i) world.Frame(1.0 / 60.0);  // the emitters fill up
  RunFrames(state, world, renderer);
  state.counters["particles"] = renderer.lastFrameStats().particlesDrawn;
  state.counters["marks"] = renderer.lastFrameStats().decalsDrawn;
  QualitySettings::SetQualityLevel(before);
}
BENCHMARK(BM_Render500ParticlesAnd200Marks)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace hw
