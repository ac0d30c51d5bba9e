// Reads Google Benchmark JSON results (run with repetitions) and callgrind parts written by the
// programs' counted cases (bench/instructions.h), and prints one table of medians, the figures our
// performance goals are stated in beside their limits, and pass or fail. Exits 1 when a goal is not
// met or its figure is missing. Used by bench/run.
//   bench_report [--markdown FILE] [--conditions TEXT] RESULT.json... CALLGRIND-PART...
// A callgrind part is any argument that is not a .json file; its label "NAME OPS" becomes the
// counter `instr/op` of the benchmark NAME. --markdown writes the goals as the README's table, headed
// by TEXT (the date, machine and load of the run).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// One part dumped by callgrind: "desc: Trigger: Client Request: NAME OPS" and "totals: N".
bool LoadCallgrind(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "bench_report: cannot read %s\n", path);
    return false;
  }
  static const std::string kLabel = "desc: Trigger: Client Request: ";
  std::string line, label;
  double total = -1.0;
  while (std::getline(in, line)) {
    if (line.rfind(kLabel, 0) == 0) label = line.substr(kLabel.size());
    if (line.rfind("totals: ", 0) == 0) total = std::atof(line.c_str() + 8);
  }
  if (label.empty()) return true;  // the dump at the program's end, outside every counted case
  const size_t space = label.rfind(' ');
  const double ops = space == std::string::npos ? 0.0 : std::atof(label.c_str() + space + 1);
  if (total < 0.0 || ops <= 0.0) {
    std::fprintf(stderr, "bench_report: %s is not a counted case (label \"%s\")\n", path, label.c_str());
    return false;
  }
  gResults[label.substr(0, space)].counters["instr/op"] = total / ops;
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

struct Row {
  std::string text, figure, limit, verdict;
};
std::vector<Row> gRows;

std::string Format(double v, const char* unit) {
  char buf[64];
  if (std::fabs(v) >= 1000.0) std::snprintf(buf, sizeof buf, "%.0f%s", v, unit);
  else if (std::fabs(v) >= 10.0 || v == 0.0) std::snprintf(buf, sizeof buf, "%.1f%s", v, unit);
  else std::snprintf(buf, sizeof buf, "%.3g%s", v, unit);
  std::string s = buf;
  // Thousands separated, as the docs write them.
  const size_t end = s.find_first_not_of("0123456789-");
  for (int at = int(end == std::string::npos ? s.size() : end) - 3; at > (s[0] == '-' ? 1 : 0); at -= 3)
    s.insert(size_t(at), ",");
  return s;
}

void Goal(const char* text, std::optional<double> value, const char* unit, double limit, bool atMost) {
  const std::string limitText = std::string(atMost ? "at most " : "at least ") + Format(limit, unit);
  if (!value) {
    std::printf("  %-64s %14s  %-22s missing\n", text, "-", limitText.c_str());
    gRows.push_back({text, "-", limitText, "missing"});
    ++gFailed;
    return;
  }
  const bool pass = atMost ? *value <= limit : *value >= limit;
  if (!pass) ++gFailed;
  const std::string figure = Format(*value, unit);
  std::printf("  %-64s %14s  %-22s %s\n", text, figure.c_str(), limitText.c_str(), pass ? "pass" : "FAIL");
  gRows.push_back({text, figure, limitText, pass ? "pass" : "FAIL"});
}

// A figure shown beside the goals without a limit of its own (a time ratio within the noise, a time).
void Info(const char* text, std::optional<double> value, const char* unit) {
  const std::string figure = value ? Format(*value, unit) : "-";
  std::printf("  %-64s %14s  %-22s %s\n", text, figure.c_str(), "no goal", "");
  gRows.push_back({text, figure, "no goal", ""});
}

// The largest of the counters present among (benchmark, counter) pairs; none when none is present.
std::optional<double> MaxCounter(std::initializer_list<std::pair<const char*, const char*>> counters) {
  std::optional<double> most;
  for (const auto& [name, counter] : counters)
    if (const auto c = Counter(name, counter)) most = std::max(most.value_or(0.0), *c);
  return most;
}

std::optional<double> Micro(std::optional<double> ns) {
  if (!ns) return std::nullopt;
  return *ns * 1e-3;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b == 0.0) return std::nullopt;
  return *a / *b;
}

}  // namespace

int main(int argc, char** argv) {
  std::string markdown, conditions;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--markdown" && i + 1 < argc) {
      markdown = argv[++i];
    } else if (arg == "--conditions" && i + 1 < argc) {
      conditions = argv[++i];
    } else if (arg.size() > 5 && arg.compare(arg.size() - 5, 5, ".json") == 0) {
      if (!Load(argv[i])) return 2;
    } else if (!LoadCallgrind(argv[i])) {
      return 2;
    }
  }

  std::printf("%-44s %14s  %s\n", "benchmark (median of repetitions)", "time", "counters");
  for (const auto& [name, r] : gResults) {
    std::printf("%-44s %11.1f ns ", name.c_str(), r.time);
    for (const auto& [k, v] : r.counters) std::printf(" %s=%g", k.c_str(), v);
    std::printf("\n");
  }

  std::printf("\nGoals (figures from this one run; instructions counted by callgrind):\n");
  const auto instr = [](const char* name) { return Counter(name, "instr/op"); };
  // The hub against its floor and its peers: in instructions, since their times sit within the noise.
  const auto hub10 = instr("BM_Raise_Hub/10");
  Goal("hub raise to 10 / std::function floor, instructions", Ratio(hub10, instr("BM_Raise_Floor/10")), "x", 1.25,
       true);
  Goal("libsigc++ raise to 10 / hub, instructions", Ratio(instr("BM_Raise_Sigc/10"), hub10), "x", 2.5, false);
  Goal("boost::signals2 raise to 10 / hub, instructions", Ratio(instr("BM_Raise_Signals2/10"), hub10), "x", 10.0,
       false);
  const auto timeHub10 = Time("BM_Raise_Hub/10");
  Info("  the same three in time: hub / floor", Ratio(timeHub10, Time("BM_Raise_Floor/10")), "x");
  Info("  libsigc++ / hub", Ratio(Time("BM_Raise_Sigc/10"), timeHub10), "x");
  Info("  boost::signals2 / hub", Ratio(Time("BM_Raise_Signals2/10"), timeHub10), "x");
  Goal("heap allocations per hub raise (steady state)",
       MaxCounter({{"BM_Raise_Hub/1", "allocs/raise"},
                   {"BM_Raise_Hub/10", "allocs/raise"},
                   {"BM_Raise_Hub/100", "allocs/raise"},
                   {"BM_SelfDrop_Hub", "allocs/raise"}}),
       "", 0.0, true);
  Goal("list copies per raise when a handler drops itself", Counter("BM_SelfDrop_Hub", "copies/raise"), "", 1.0, true);
  Goal("1,000 resuming routines / hand-written state machines",
       Ratio(Time("BM_1000RoutinesResuming"), Time("BM_1000StateMachinesFloor")), "x", 2.5, true);
  // The fight frame, headless.
  Goal("instructions per steady-state fight frame", instr("BM_FightFrame"), "", 150000.0, true);
  Goal("  the same without the draw list", instr("BM_FightFrameWithoutDrawList"), "", 60000.0, true);
  Goal("heap allocations per steady-state fight frame",
       MaxCounter({{"BM_FightFrame", "allocs/frame"}, {"BM_FightFrameWithoutDrawList", "allocs/frame"}}), "", 0.0,
       true);
  Info("  fight frame time", Micro(Time("BM_FightFrame")), " us");
  Info("  without the draw list", Micro(Time("BM_FightFrameWithoutDrawList")), " us");
  // Mixing against its floor: in instructions, since the time ratio moved from 4.9x to 7.3x with the
  // machine's load (the floor's tight loop suffers less from a busy neighbour).
  Goal("mixing 16 resampled voices / plainly summing them, instructions",
       Ratio(instr("BM_MixVoices/16"), instr("BM_MixFloor/16")), "x", 6.0, true);
  Info("  the same in time", Ratio(Time("BM_MixVoices/16"), Time("BM_MixFloor/16")), "x");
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
  // In instructions: the time ratio read 2.1x to 3.6x against its limit of 4 as the load changed.
  Goal("20 animated fighters / one clip sampled onto their bones, instructions",
       Ratio(instr("BM_AnimateTwentyFighters"), instr("BM_SampleTwentyFightersFloor")), "x", 4.0, true);
  Info("  the same in time", Ratio(Time("BM_AnimateTwentyFighters"), Time("BM_SampleTwentyFightersFloor")), "x");
  Goal("heap allocations per frame of 20 animated fighters", Counter("BM_AnimateTwentyFighters", "allocs/frame"), "",
       0.0, true);
  Goal("heap allocations per frame of 200 tweens, 10 made and ended", Counter("BM_TweenFrame", "allocs/frame"), "", 0.0,
       true);
  // The renderer, offscreen on this machine's GL (Mesa's llvmpipe where there is no GPU).
  Goal("draw calls per fight frame in the window", Counter("BM_FightWindowFrame", "drawCalls"), "", 80.0, true);
  Goal("draw calls per frame of the render demo", Counter("BM_RenderDemoFrame", "drawCalls"), "", 120.0, true);
  Goal("building the demo's frame description / drawing it", Ratio(Time("BM_BuildDemoFrame"), Time("BM_DrawDemoFrame")),
       "x", 0.1, true);
  Goal("heap allocations per steady-state frame, built and drawn",
       MaxCounter({{"BM_RenderDemoFrame", "allocs/frame"},
                   {"BM_BuildDemoFrame", "allocs/frame"},
                   {"BM_DrawDemoFrame", "allocs/frame"},
                   {"BM_FightWindowFrame", "allocs/frame"}}),
       "", 0.0, true);
  // The balancing simulator (brawl --simulate): whole runs of the game, one process each, each from a
  // fresh save until level 20 is won. Per second of processor time (the runs' user and system time):
  // on a busy machine a process gets less than a core's wall second.
  Goal("simulator: game seconds per second of a core, one process",
       Counter("BM_SimulateOneCore/real_time", "game_s/cpu_s"), "", 500.0, false);
  Info("  game seconds per second of a core, one process per core",
       Counter("BM_SimulateAllCores/real_time", "game_s/cpu_s"), "");
  Info("  game seconds per wall second, one process", Counter("BM_SimulateOneCore/real_time", "game_s/wall_s"), "");
  Info("  game seconds per wall second per core, one process per core",
       Counter("BM_SimulateAllCores/real_time", "game_s/wall_s/core"), "");
  Info("  all cores / one core, game seconds per wall second",
       Ratio(Counter("BM_SimulateAllCores/real_time", "game_s/wall_s"),
             Counter("BM_SimulateOneCore/real_time", "game_s/wall_s")),
       "x");
  Info("  fight frame in the window, uncapped, llvmpipe's own thread count", Micro(Time("BM_FightWindowFrame")), " us");
  Info("  with LP_NUM_THREADS=2", Micro(Time("BM_FightWindowFrame/lp2")), " us");
  Info("  with LP_NUM_THREADS=4", Micro(Time("BM_FightWindowFrame/lp4")), " us");

  std::printf("\n%s\n", gFailed == 0 ? "All goals met." : "Some goals are not met (see FAIL or missing above).");

  if (!markdown.empty()) {
    std::ofstream out(markdown);
    if (!conditions.empty()) out << conditions << "\n\n";
    out << "| goal | measured | limit | |\n|---|---|---|---|\n";
    for (const Row& r : gRows) {
      std::string text = r.text;
      const size_t lead = text.find_first_not_of(' ');
      if (lead == 2) text = "&nbsp;&nbsp;" + text.substr(2);
      out << "| " << text << " | " << r.figure << " | " << r.limit << " | " << r.verdict << " |\n";
    }
    if (!out) {
      std::fprintf(stderr, "bench_report: cannot write %s\n", markdown.c_str());
      return 2;
    }
  }
  return gFailed == 0 ? 0 : 1;
}
