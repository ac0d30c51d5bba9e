// One steady-state frame of the first fight, headless: the test arena as the game starts it, both
// fighters, the opponent's decisions, combo routing, state machines, tweens, physics and the
// interface, with the bot's fingers on the player's buttons. Health is topped up between frames so
// the round never ends: what is measured is the middle of a fight, not its knock-out or the next
// level's loading.
//
//   fight_bench                         Google Benchmark: time and heap allocations per frame
//   fight_bench --instructions          under callgrind: the instructions of 600 frames with the draw
//                                       list and 600 without (instructions.h; bench/run runs it)
//   fight_bench --callgrind-frames=N    plays N frames with callgrind collecting, for a profiler
//                                       (valgrind --tool=callgrind --collect-atstart=no)
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "alloc_counter.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "fight_scene.h"
#include "game/flow/level_selector.h"
#include "game/presentation/fight_effects.h"
#include "game/presentation/particle_trigger.h"
#include "instructions.h"

namespace {

using bench::Fight;

// One fight for every benchmark of the run, warmed up once: the longer it goes on, the steadier.
Fight& TheFight() {
  static Fight fight;
  return fight;
}

// The frame as a phone plays it, the frame description for the GPU included (headless, nothing is
// drawn from it). With `draw` off the render system skips building it: the game's own share.
void FightFrames(benchmark::State& state, bool draw) {
  Fight& fight = TheFight();
  if (!fight.Ok()) {
    state.SkipWithError("the first fight did not start (see the log)");
    return;
  }
  fight.SetBuildFrames(draw);
  const int combosBefore = fight.BotStats().combos;
  int64_t frames = 0;
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    fight.Frame();
    ++frames;
  }
  const double allocs = allocations.PerOp(frames);
  state.counters["allocs/frame"] = allocs;
  // How much fighting the frames held: the bot's combos per minute of play.
  state.counters["combos/min"] = double(fight.BotStats().combos - combosBefore) * 3600.0 / double(frames);
  fight.SetBuildFrames(true);
}

void BM_FightFrame(benchmark::State& state) { FightFrames(state, true); }
BENCHMARK(BM_FightFrame);
void BM_FightFrameWithoutDrawList(benchmark::State& state) { FightFrames(state, false); }
BENCHMARK(BM_FightFrameWithoutDrawList);

// The same frames with every effect of the fight going at once, again and again: each trigger plays
// (sparks, stars, bursts, the guard's ring) every sixth of a second, the light flashes twice a second
// and the boost's dust runs at both feet. Its time against BM_FightFrame is what the effects cost at
// their busiest; it allocates nothing either.
void BM_FightFrameEffectHeavy(benchmark::State& state) {
  Fight& fight = TheFight();
  engine::GameObject* statics = game::LevelSelector::LevelStaticParent.Get();
  game::FighterController* player = game::Fighter::Player.Get();
  game::FighterData* data = player ? player->fighterData.Get() : nullptr;
  std::vector<game::ParticleTrigger*> triggers;
  std::vector<engine::ParticleSystem*> systems;
  game::EnvironmentHitEfffect* flash = nullptr;
  if (statics) {
    statics->GetComponentsInChildren(triggers, true);
    statics->GetComponentsInChildren(systems, true);
    flash = statics->GetComponentInChildren<game::EnvironmentHitEfffect>(true);
  }
  if (!fight.Ok() || triggers.empty() || !flash || !data) {
    state.SkipWithError("the first fight or its effects did not start (see the log)");
    return;
  }
  int64_t frames = 0;
  double particles = 0.0;
  auto everything = [&] {
    data->usingPowerBoost = true;
    if (frames % 10 == 0)
      for (game::ParticleTrigger* t : triggers) t->Play(2);
    if (frames % 30 == 0) flash->SetSkillEffect(0);
  };
  for (int i = 0; i < 60; ++i, ++frames) everything(), fight.Frame();  // every effect has played once
  frames = 0;
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    everything();
    fight.Frame();
    ++frames;
    for (const engine::ParticleSystem* p : systems) particles += p->ParticleCount();
  }
  state.counters["allocs/frame"] = allocations.PerOp(frames);
  state.counters["particles/frame"] = particles / double(frames);
  data->usingPowerBoost = false;
}
BENCHMARK(BM_FightFrameEffectHeavy);

// Plays `frames` steady-state frames with callgrind collecting only while they run.
int RunUnderCallgrind(int frames) {
  Fight fight;
  if (!fight.Ok()) {
    std::fprintf(stderr, "fight_bench: the first fight did not start\n");
    return 1;
  }
  const long long before = bench::Allocations();
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < frames; ++i) fight.Frame();
  CALLGRIND_TOGGLE_COLLECT;
  std::printf("%d frames, %lld heap allocations, %s\n", frames, bench::Allocations() - before,
              RUNNING_ON_VALGRIND ? "under valgrind" : "not under valgrind");
  return 0;
}

// The counted cases: 600 frames (ten seconds of play) with the draw list, then 600 without.
int CountInstructions() {
  constexpr int kFrames = 600;
  Fight fight;
  if (!fight.Ok()) {
    std::fprintf(stderr, "fight_bench: the first fight did not start\n");
    return 1;
  }
  for (const bool draw : {true, false}) {
    fight.SetBuildFrames(draw);
    double allocs = 0.0;
    bench::CountInstructions(draw ? "BM_FightFrame" : "BM_FightFrameWithoutDrawList", kFrames, [&] {
      const bench::LoopAllocations allocations;
      for (int i = 0; i < kFrames; ++i) fight.Frame();
      allocs = allocations.PerOp(kFrames);
    });
    std::printf("%s: %g heap allocations per frame\n", draw ? "with the draw list" : "without it", allocs);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::WantsInstructions(argc, argv)) return CountInstructions();
  constexpr std::string_view kCallgrind = "--callgrind-frames=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with(kCallgrind)) {
      const int frames = std::atoi(argv[i] + kCallgrind.size());
      if (frames <= 0) {
        std::fprintf(stderr, "fight_bench: %s needs a positive frame count\n", argv[i]);
        return 2;
      }
      return RunUnderCallgrind(frames);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
