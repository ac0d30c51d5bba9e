// One steady-state frame of the first fight, headless: the test arena as the game starts it, both
// fighters, the opponent's decisions, combo routing, state machines, tweens, physics and the
// interface, with the bot's fingers on the player's buttons. Health is topped up between frames so
// the round never ends: what is measured is the middle of a fight, not its knock-out or the next
// level's loading.
//
//   fight_bench                         Google Benchmark: time and heap allocations per frame
//   fight_bench --callgrind-frames=N    plays N frames with callgrind collecting (bench/run runs it
//                                       under valgrind --tool=callgrind --collect-atstart=no)
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "alloc_counter.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_haptics.h"

namespace {

constexpr uint64_t kSeed = 7;
constexpr float kBotSkill = 0.8f;
// Frames played before measuring (a minute of play): the round begun and combos traded both ways, so
// every pool, list and routine frame the fight uses has been made.
constexpr int kWarmupFrames = 3600;

// Keeps a fighter standing: back to full health once it has lost half of it.
void TopUp(const engine::Handle<game::FighterController>& f) {
  if (!f) return;
  game::FighterData* d = f->fighterData.Get();
  if (!d) return;
  game::AttributeData& a = d->attributes;
  if (a.healthCurrent < 0.5f * float(a.healthCapacity)) a.healthCurrent = float(a.healthCapacity);
}

// The first fight, under way.
class Fight {
 public:
  Fight() {
    char folder[] = "/tmp/fight_bench.XXXXXX";
    if (::mkdtemp(folder)) saveFolder_ = folder;
    game::ResetStaticState();
    store_.SetInt("ProgressLevel", 1);
    world_ = std::make_unique<engine::World>(engine::WorldOptions{"", kSeed});
    platform::headless::InstallHeadlessHaptics(*world_);
    platform::headless::InstallHeadlessAudio(*world_);
    game::StartOptions options;
    options.store = &store_;
    options.saveFolder = saveFolder_;
    ok_ = game::Start(*world_, options);
    if (!ok_) return;
    hands_ = std::make_unique<game::EngineBotHands>(*world_);
    bot_ = std::make_unique<game::PlayerBot>(kBotSkill, game::PlayerBot::SeedFor(kSeed));
    for (int i = 0; i < kWarmupFrames; ++i) Frame();
    ok_ = game::GameLoop::IsGameStarted && game::Fighter::Player && game::Fighter::Opponent;
  }
  ~Fight() {
    bot_.reset();
    hands_.reset();
    world_.reset();
    game::ResetStaticState();
    std::error_code ec;
    if (!saveFolder_.empty()) std::filesystem::remove_all(saveFolder_, ec);
  }
  Fight(const Fight&) = delete;
  Fight& operator=(const Fight&) = delete;

  bool Ok() const { return ok_; }

  void Frame() {
    bot_->Tick(game::ReadBotView(), clock_.FrameSeconds(), *hands_);
    clock_.Run(*world_, 1);
    TopUp(game::Fighter::Player);
    TopUp(game::Fighter::Opponent);
  }

  const game::BotStats& BotStats() const { return bot_->Stats(); }
  void SetBuildFrames(bool on) { world_->GetSystem<engine::RenderSystem>().SetBuildFrames(on); }

 private:
  std::string saveFolder_;
  engine::MemoryStore store_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<game::EngineBotHands> hands_;
  std::unique_ptr<game::PlayerBot> bot_;
  platform::headless::HeadlessClock clock_;
  bool ok_ = false;
};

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
  const long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    fight.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
  // How much fighting the frames held: the bot's combos per minute of play.
  state.counters["combos/min"] = double(fight.BotStats().combos - combosBefore) * 3600.0 / double(frames);
  fight.SetBuildFrames(true);
}

void BM_FightFrame(benchmark::State& state) { FightFrames(state, true); }
BENCHMARK(BM_FightFrame);
void BM_FightFrameWithoutDrawList(benchmark::State& state) { FightFrames(state, false); }
BENCHMARK(BM_FightFrameWithoutDrawList);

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

}  // namespace

int main(int argc, char** argv) {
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
