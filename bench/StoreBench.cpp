// The progress store's two calls. A write is one synchronous commit to a real file,
// so it measures the disk's flush; a read is a lookup in memory.
#include "engine/store/SqlitePrefStore.h"

#include "platform/Log.h"

#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/// A store file in a fresh folder under the temporary folder ($TMPDIR), removed after.
struct BenchStore {
  BenchStore() {
    hw::log::SetQuiet(true);
    store = hw::SqlitePrefStore::Open(folder.File("progress.db"));
  }
  hw::test::TempDir folder{"hellwave-bench"};
  std::unique_ptr<hw::SqlitePrefStore> store;
};

void BM_StoreWrite(benchmark::State& state) {
  BenchStore bench;
  int gold = 0;
  for (auto _ : state) {
    gold = gold == 1'000'000 ? 0 : gold + 1;
    bench.store->SetInt("Gold", gold);
  }
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreRead(benchmark::State& state) {
  BenchStore bench;
  // About as many keys as the game keeps, so the lookup searches a realistic map.
  for (const char* key : {"Gold", "GoldLevel", "LevelUnlock", "FirstRun", "Map", "Level", "Weapon", "Weapon2",
                          "EndLevel", "Shotgun", "MP5", "AK47", "M4", "Sniper", "Bow", "Katana", "Grenade",
                          "Shield", "Soldier", "M1911Ammo", "M1911Damage", "ShotgunAmmo", "ShotgunDamage",
                          "MP5Ammo", "MP5Damage", "AK47Ammo", "AK47Damage", "M4Ammo", "M4Damage", "SniperAmmo",
                          "SniperDamage", "KnifeDamage", "BowAmmo", "BowDamage", "KatanaDamage", "GrenadeAmmo",
                          "GrenadeDamage", "ShieldDamage", "Kid", "Page", "Slender", "Game Type"}) {
    bench.store->SetInt(key, 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(bench.store->GetInt("LevelUnlock"));
}
BENCHMARK(BM_StoreRead);

}  // namespace
