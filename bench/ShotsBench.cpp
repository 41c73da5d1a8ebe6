// A full-automatic volley into a crowd, headless in City: the AK47 held on a crowd of 50
// zombies standing 8 to 20 units up the street, every pellet a ray cast delivered to a
// body part, its flesh effect, impact sound and, past the crowd, marks on the street;
// the zombies' own behaviour runs as in BM_CityZombieCrowd. The zombies are kept alive
// and the magazine topped up, so every frame of the run is a frame of the volley.
#include "CityBench.h"

#include "platform/Particles.h"
#include "zombies/AI.h"
#include "zombies/CharacterDamage.h"
#include "zombies/KeloObjectPool.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace hw {
namespace {

void BM_CityAutoVolleyIntoCrowd(benchmark::State& state) {
  CityBench city;
  World& world = city.world;
  // The crowd, in ranks across the street ahead of the player (at z -10, looking up it).
  std::vector<CharacterDamage*> crowd;
  for (int i = 0; i < 50; ++i) {
    const float x = -4.5f + 1.0f * static_cast<float>(i % 10);
    const float z = -2.0f + 3.0f * static_cast<float>(i / 10);
    GameObject& z0 = world.Instantiate("Zombie" + std::to_string(1 + i % 5), Vec3(x, 0, z), EulerToQuat(Vec3(0, 180, 0)));
    if (AI* ai = z0.GetComponent<AI>()) ai->SpawnNPC();
    crowd.push_back(z0.GetComponent<CharacterDamage>());
  }
  RifleFire fire;
  if (!fire.Start(city)) {
    state.SkipWithError("City's player rig has no AK47 at index 5");
    return;
  }
  for (auto _ : state) {
    fire.Frame(world);
    for (CharacterDamage* c : crowd) {
      if (c && c->hitPoints > 0) c->hitPoints = 1e6f;  // nobody falls: every pellet meets a body
    }
  }
  int particles = 0;
  for (ParticleSystem* p : world.FindComponents<ParticleSystem>()) particles += p->particleCount();
  int marks = 0;
  for (Decal* d : world.FindComponents<Decal>()) marks += d->Strength() > 0 ? 1 : 0;
  state.counters["rays/frame"] = benchmark::Counter(static_cast<double>(fire.shots), benchmark::Counter::kAvgIterations);
  state.counters["particles"] = particles;
  state.counters["marks"] = marks;
  state.counters["zombies"] = static_cast<double>(crowd.size());
}
BENCHMARK(BM_CityAutoVolleyIntoCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
