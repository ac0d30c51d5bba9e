// Store reads, as a frame makes them, against their floor: a lookup in a plain sorted map. The
// SQLite store serves reads from memory, so the two should be within a small factor; a set is a
// committed write and is shown for scale only (it is never a per-frame operation).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "alloc_counter.h"
#include "engine/store/store.h"

namespace {

constexpr std::string_view kKeys[] = {
    "ProgressLevel",      "HealthLevel",  "PowerLevel",    "CoinAmount",    "PlayerEquiptCharacterID",
    "SoundEffectSetting", "MusicSetting", "HapticSetting", "BarSpeedLevel", "Missing"};

std::string TempPath() {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/brio-store-bench-" + std::to_string(::getpid()) + ".db";
}

void BM_SortedMapFloor(benchmark::State& state) {
  std::map<std::string, int, std::less<>> map;
  for (int i = 0; i < 9; ++i) map.emplace(std::string(kKeys[i]), i);
  size_t i = 0;
  for (auto _ : state) {
    const auto it = map.find(kKeys[i++ % 10]);
    benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
  }
}
BENCHMARK(BM_SortedMapFloor);

void BM_SqliteStoreGetInt(benchmark::State& state) {
  const std::string path = TempPath();
  {
    engine::SqliteStore store(path);
    for (int i = 0; i < 9; ++i) store.SetInt(kKeys[i], i);
    size_t i = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(kKeys[i++ % 10], -1));
    state.counters["allocs"] = double(bench::Allocations() - before);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SqliteStoreGetInt);

void BM_SqliteStoreSetInt(benchmark::State& state) {
  const std::string path = TempPath();
  {
    engine::SqliteStore store(path);
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.SetInt("CoinAmount", n++));
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}
BENCHMARK(BM_SqliteStoreSetInt)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
