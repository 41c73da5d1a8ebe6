// Mixing one frame's worth of sound (1/60 s at 44100 Hz) for a busy fight: many
// positional sources playing at once, a few of them looping, with one-shots on top.
#include "engine/audio/AudioMixer.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace hw {
namespace {

void BM_MixOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world{World::Services{}};
  std::vector<float> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  const AudioClip clip = AudioClip::FromSamples("tone", samples, 1, 22050);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < count; ++i) {
    GameObject& o = world.CreateObject("Source");
    o.transform.SetPosition(Vec3(std::cos(static_cast<float>(i)), 0, std::sin(static_cast<float>(i))) * (2.0f + i));
    auto& s = o.AddComponent<AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.spatialBlend = 1;
    s.pitch = 0.9f + 0.01f * static_cast<float>(i % 20);
    s.Play();
    if (i % 4 == 0) s.PlayOneShot(clip, 0.5f);
    sources.push_back(&s);
  }
  AudioMixer mixer(44100);
  std::vector<float> out(735 * AudioMixer::kChannels);
  const ListenerPose ears;
  for (auto _ : state) {
    mixer.Mix(sources, ears, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 735);
}
BENCHMARK(BM_MixOneFrame)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
