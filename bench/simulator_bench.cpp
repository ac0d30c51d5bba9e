// The balancing simulator's speed: game seconds simulated per second of a core, from real runs of
// `brawl --simulate` (the release game, its bot, scene loads, screens and saves included), on one
// process and on one process per core. A run is one of the documented batch's: the middling bot from
// a fresh save until it has won level 20 (the intro, five arenas, the result screens and the shop on
// the way). "Per core" is per second of processor time the runs took (user and system), which a busy
// machine does not shrink the way it shrinks a process's share of the wall clock; the wall-clock
// figures and the ratio of all cores to one are stated beside it. bench/run states them beside their
// goals. A run takes a second or more, so each repetition is one iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// The documented batch's goal, and the frames a run may take at most (an hour of play).
constexpr int kUntilLevel = 20;
constexpr int kRunFrames = 60 * 60 * 60;

// Runs `runs` runs on `jobs` processes; the game seconds simulated, or a negative number on failure.
double Simulate(int runs, int jobs, double& wallSeconds, double& cpuSeconds) {
  const std::string out =
      std::filesystem::temp_directory_path().string() + "/brio-simulator-bench-" + std::to_string(getpid());
  const std::string cmd = std::string("'") + BRIO_BRAWL_EXE + "' --simulate --skills 0.5 --seeds " +
                          std::to_string(runs) + " --jobs " + std::to_string(jobs) + " --until-level " +
                          std::to_string(kUntilLevel) + " --ab adaptive_difficulty=0 --frames " +
                          std::to_string(kRunFrames) + " --out '" + out + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1.0;
  double game = -1.0;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    double g = 0, w = 0;
    if (std::sscanf(line, "%lf game seconds in %lf wall seconds", &g, &w) == 2) {
      game = g;
      wallSeconds = w;
      if (const char* cpu = std::strstr(line, "; ")) std::sscanf(cpu, "; %lf processor seconds", &cpuSeconds);
    }
  }
  const int status = pclose(p);
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  return status == 0 ? game : -1.0;
}

void Run(benchmark::State& state, int jobs) {
  double game = 0, wall = 0, cpu = 0;
  for (auto _ : state) {
    double w = 0, c = 0;
    const double g = Simulate(2 * jobs, jobs, w, c);
    if (g < 0) {
      state.SkipWithError("brawl --simulate failed");
      return;
    }
    game += g;
    wall += w;
    cpu += c;
  }
  state.counters["game_s/wall_s"] = game / wall;
  state.counters["game_s/wall_s/core"] = game / wall / jobs;
  // Per second of processor time: what a core does when it is the run's alone.
  state.counters["game_s/cpu_s"] = cpu > 0 ? game / cpu : 0.0;
  state.counters["processes"] = jobs;
}

int Cores() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void BM_SimulateOneCore(benchmark::State& state) { Run(state, 1); }
BENCHMARK(BM_SimulateOneCore)->Unit(benchmark::kSecond)->UseRealTime();
void BM_SimulateAllCores(benchmark::State& state) { Run(state, Cores()); }
BENCHMARK(BM_SimulateAllCores)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
