// Reads Google Benchmark JSON results (run with repetitions) and prints one table of medians, the
// ratios our performance goals are stated in, and pass or fail beside each goal. Used by bench/run.
//   bench_report RESULT.json... [--instructions-per-frame N]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Result {
  double time = 0.0;  // median real time, nanoseconds
  std::map<std::string, double> counters;
};

std::map<std::string, Result> gResults;

double ToNanoseconds(double t, const std::string& unit) {
  if (unit == "us") return t * 1e3;
  if (unit == "ms") return t * 1e6;
  if (unit == "s") return t * 1e9;
  return t;
}

bool Load(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "bench_report: cannot read %s\n", path);
    return false;
  }
  // Google Benchmark writes NaN for the spread of counters that never vary, which JSON has no word
  // for: read those values as null (they are not used).
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* bad : {": NaN", ": -nan", ": nan", ": -inf", ": inf"})
    for (size_t at = text.find(bad); at != std::string::npos; at = text.find(bad, at))
      text.replace(at, std::strlen(bad), ": null");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_report: %s is not benchmark JSON: %s\n", path, e.what());
    return false;
  }
  for (const auto& b : doc.value("benchmarks", nlohmann::json::array())) {
    const bool median = b.value("run_type", "") == "aggregate" && b.value("aggregate_name", "") == "median";
    const bool single = b.value("run_type", "") == "iteration" && b.value("repetitions", 1) <= 1;
    if (!median && !single) continue;
    Result r;
    r.time = ToNanoseconds(b.value("real_time", 0.0), b.value("time_unit", "ns"));
    for (auto it = b.begin(); it != b.end(); ++it) {
      static const char* kSkip[] = {"real_time",        "cpu_time", "iterations",   "repetitions",
                                    "repetition_index", "threads",  "family_index", "per_family_instance_index"};
      bool skip = false;
      for (const char* s : kSkip) skip |= it.key() == s;
      if (!skip && it.value().is_number()) r.counters[it.key()] = it.value().get<double>();
    }
    gResults[b.value("run_name", b.value("name", ""))] = r;
  }
  return true;
}

std::optional<double> Time(const std::string& name) {
  auto it = gResults.find(name);
  if (it == gResults.end()) return std::nullopt;
  return it->second.time;
}

std::optional<double> Counter(const std::string& name, const std::string& counter) {
  auto it = gResults.find(name);
  if (it == gResults.end()) return std::nullopt;
  auto c = it->second.counters.find(counter);
  if (c == it->second.counters.end()) return std::nullopt;
  return c->second;
}

int gFailed = 0;

void Goal(const char* text, std::optional<double> value, const char* unit, double limit, bool atMost) {
  if (!value) {
    std::printf("  %-62s %12s   missing\n", text, "-");
    ++gFailed;
    return;
  }
  const bool pass = atMost ? *value <= limit : *value >= limit;
  if (!pass) ++gFailed;
  std::printf("  %-62s %10.3f%-2s   %s (goal %s %g)\n", text, *value, unit, pass ? "pass" : "FAIL",
              atMost ? "<=" : ">=", limit);
}

// The largest of the counters present among (benchmark, counter) pairs; none when none is present.
std::optional<double> MaxCounter(std::initializer_list<std::pair<const char*, const char*>> counters) {
  std::optional<double> most;
  for (const auto& [name, counter] : counters)
    if (const auto c = Counter(name, counter)) most = std::max(most.value_or(0.0), *c);
  return most;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b == 0.0) return std::nullopt;
  return *a / *b;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<double> instructionsPerFrame;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--instructions-per-frame") == 0 && i + 1 < argc) {
      instructionsPerFrame = std::atof(argv[++i]);
    } else if (!Load(argv[i])) {
      return 2;
    }
  }

  std::printf("%-44s %14s  %s\n", "benchmark (median of repetitions)", "time", "counters");
  for (const auto& [name, r] : gResults) {
    std::printf("%-44s %11.1f ns ", name.c_str(), r.time);
    for (const auto& [k, v] : r.counters) std::printf(" %s=%g", k.c_str(), v);
    std::printf("\n");
  }

  std::printf("\nGoals (ratios of medians from this one run):\n");
  const auto hub10 = Time("BM_Raise_Hub/10");
  Goal("hub raise to 10 / std::function floor", Ratio(hub10, Time("BM_Raise_Floor/10")), "x", 1.25, true);
  Goal("boost::signals2 raise to 10 / hub", Ratio(Time("BM_Raise_Signals2/10"), hub10), "x", 5.0, false);
  Goal("libsigc++ raise to 10 / hub", Ratio(Time("BM_Raise_Sigc/10"), hub10), "x", 2.0, false);
  Goal("heap allocations per hub raise (steady state)",
       MaxCounter({{"BM_Raise_Hub/1", "allocs/raise"},
                   {"BM_Raise_Hub/10", "allocs/raise"},
                   {"BM_Raise_Hub/100", "allocs/raise"},
                   {"BM_SelfDrop_Hub", "allocs/raise"}}),
       "", 0.0, true);
  Goal("list copies per raise when a handler drops itself", Counter("BM_SelfDrop_Hub", "copies/raise"), "", 1.0, true);
  Goal("1,000 resuming routines / hand-written state machines",
       Ratio(Time("BM_1000RoutinesResuming"), Time("BM_1000StateMachinesFloor")), "x", 2.5, true);
  Goal("heap allocations per steady-state frame of the first fight", Counter("BM_FightFrame", "allocs/frame"), "", 0.0,
       true);
  Goal("instructions per steady-state fight frame (callgrind)", instructionsPerFrame, "", 300000.0, true);
  Goal("mixing 16 resampled voices / plainly summing them", Ratio(Time("BM_MixVoices/16"), Time("BM_MixFloor/16")), "x",
       6.0, true);
  const auto mix16 = Time("BM_MixVoices/16");  // per 512-frame block, 10.7 ms of sound
  Goal("share of real time the audio thread spends mixing 16 voices",
       mix16 ? std::optional<double>(*mix16 * 1e-9 / (512.0 / 48000.0)) : std::nullopt, "", 0.02, true);
  Goal("heap allocations mixing or updating voices",
       MaxCounter({{"BM_MixVoices/16", "allocs"}, {"BM_AudioEndOfFrame", "allocs"}}), "", 0.0, true);
  // Each ray first follows objects that moved (one matrix compare per collider), so it grows with
  // the scene; an arena has around a hundred colliders.
  Goal("ray cast among 100 colliders / among 10", Ratio(Time("BM_Raycast/100"), Time("BM_Raycast/10")), "x", 4.0, true);
  Goal("heap allocations per physics step, ray cast and interface hit test",
       MaxCounter({{"BM_Raycast/1000", "allocs"},
                   {"BM_PhysicsStepResting", "allocs/step"},
                   {"BM_PointerOverInterface", "allocs"}}),
       "", 0.0, true);
  Goal("20 animated fighters / one clip sampled onto their bones",
       Ratio(Time("BM_AnimateTwentyFighters"), Time("BM_SampleTwentyFightersFloor")), "x", 4.0, true);
  Goal("heap allocations per frame of 20 animated fighters", Counter("BM_AnimateTwentyFighters", "allocs/frame"), "",
       0.0, true);
  Goal("heap allocations per frame of 200 tweens, 10 made and ended", Counter("BM_TweenFrame", "allocs/frame"), "", 0.0,
       true);
  // The renderer: one frame of the demo scene at 1280 x 720, offscreen.
  Goal("draw calls per frame of the render demo", Counter("BM_RenderDemoFrame", "drawCalls"), "", 120.0, true);
  Goal("building the demo's frame description / drawing it", Ratio(Time("BM_BuildDemoFrame"), Time("BM_DrawDemoFrame")),
       "x", 0.1, true);
  Goal("heap allocations per steady-state demo frame, built and drawn",
       MaxCounter({{"BM_RenderDemoFrame", "allocs/frame"},
                   {"BM_BuildDemoFrame", "allocs/frame"},
                   {"BM_DrawDemoFrame", "allocs/frame"}}),
       "", 0.0, true);
  std::printf("\n%s\n", gFailed == 0 ? "All goals met." : "Some goals are not met (see FAIL or missing above).");
  return 0;
}
