// Physics against a level-sized scene: a 200 × 200 ground mesh and 400 boxes (walls,
// crates, cars) on several layers, as a city level has. A cast benchmark's iteration is
// 10,000 casts; the step benchmark's is one frame with one physics step.
#include "engine/physics/PhysicsFixture.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/World.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace hw {
namespace {

constexpr int kCasts = 10000;
constexpr float kHalfLevel = 100;

struct Level : test::PhysicsFixture {
  std::vector<Vec3> origins;
  std::vector<Vec3> directions;

  Level() {
    // Ground: a grid of 40 × 40 quads, 3200 triangles.
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    constexpr int kGrid = 40;
    for (int z = 0; z <= kGrid; ++z) {
      for (int x = 0; x <= kGrid; ++x) {
        const float fx = -kHalfLevel + 2 * kHalfLevel * static_cast<float>(x) / kGrid;
        const float fz = -kHalfLevel + 2 * kHalfLevel * static_cast<float>(z) / kGrid;
        vertices.push_back({fx, 0.3f * std::sin(fx * 0.2f) * std::cos(fz * 0.2f), fz});
      }
    }
    for (uint32_t z = 0; z < kGrid; ++z) {
      for (uint32_t x = 0; x < kGrid; ++x) {
        const uint32_t a = z * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    }
    world.CreateObject("ground").AddComponent<MeshCollider>().mesh = Mesh::Create("ground", vertices, indices);

    Random random;
    random.Seed(7);
    for (int i = 0; i < 400; ++i) {
      // Drawn in the order the level has always been made in: it stays the measured one.
      const Vec3 at{random.Range(-kHalfLevel, kHalfLevel), random.Range(0.5f, 3.0f), random.Range(-kHalfLevel, kHalfLevel)};
      const float yaw = random.Range(0.f, 360.f);
      const Vec3 size{random.Range(0.5f, 8.f), random.Range(1.f, 5.f), random.Range(0.5f, 4.f)};
      Box(fmt::format("box{}", i), at, size, i % 4 == 0 ? 9 : 0).transform().SetEulerAngles({0, yaw, 0});
    }
    // Shots from eye height in every direction, slightly downward on average.
    for (int i = 0; i < kCasts; ++i) {
      origins.push_back({random.Range(-kHalfLevel, kHalfLevel), 1.6f, random.Range(-kHalfLevel, kHalfLevel)});
      directions.push_back(
          Ray::Normalised({random.Range(-1.f, 1.f), random.Range(-0.3f, 0.1f), random.Range(-1.f, 1.f)}));
    }
    Steps(1);  // one physics step, as a running level has had
  }
};

void BM_Raycast10000(benchmark::State& state) {
  Level level;
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) {
      hits += level.physics.Raycast(Ray(level.origins[i], level.directions[i]), 100).has_value();
    }
  }
  state.counters["hitShare"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kCasts);
}
BENCHMARK(BM_Raycast10000)->Unit(benchmark::kMillisecond);

void BM_SphereCast10000(benchmark::State& state) {
  Level level;
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) {
      hits += level.physics.SphereCast(level.origins[i], 0.3f, level.directions[i], 100).has_value();
    }
  }
  state.counters["hitShare"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kCasts);
}
BENCHMARK(BM_SphereCast10000)->Unit(benchmark::kMillisecond);

void BM_RaycastAll10000(benchmark::State& state) {
  Level level;
  size_t hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCasts; ++i) {
      hits += level.physics.RaycastAll(Ray(level.origins[i], level.directions[i]), 100).size();
    }
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastAll10000)->Unit(benchmark::kMillisecond);

// One physics step of the level with 100 zombie-like capsule bodies walking about
// (kinematic, moved by code), 30 crates falling and settling, and 20 trigger zones.
void BM_PhysicsStepOfALevel(benchmark::State& state) {
  Level level;
  Random random;
  random.Seed(11);
  std::vector<GameObject*> walkers;
  for (int i = 0; i < 100; ++i) {
    GameObject& o = level.Object(fmt::format("walker{}", i),
                                 {random.Range(-kHalfLevel, kHalfLevel), 1, random.Range(-kHalfLevel, kHalfLevel)});
    o.AddComponent<CapsuleCollider>().radius = 0.4f;
    o.AddComponent<Rigidbody>().isKinematic = true;
    walkers.push_back(&o);
  }
  for (int i = 0; i < 30; ++i) {
    const Vec3 at{random.Range(-20.f, 20.f), random.Range(2.f, 10.f), random.Range(-20.f, 20.f)};
    level.Box(fmt::format("crate{}", i), at, Vec3(1)).gameObject().AddComponent<Rigidbody>().mass = 20;
  }
  for (int i = 0; i < 20; ++i) {
    const Vec3 at{random.Range(-kHalfLevel, kHalfLevel), 1, random.Range(-kHalfLevel, kHalfLevel)};
    level.Box(fmt::format("zone{}", i), at, Vec3(6), 0, /*trigger=*/true);
  }
  for (auto _ : state) {
    for (GameObject* w : walkers) w->transform.Translate({0, 0, 1.5f * Level::kStep});
    level.Steps(1);
  }
}
BENCHMARK(BM_PhysicsStepOfALevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw
