// The engine core's per-frame cost: the every-frame moment over many components, timed routines
// against a hand-written state machine, and the heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/core/world.h"

namespace {

struct Counter : engine::Component {
  int ticks = 0;
  void OnUpdate() override { ++ticks; }
};

void BM_FrameOf1000Components(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 1000; ++i) world.CreateObject("c").AddComponent<Counter>();
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);
  const long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
}
BENCHMARK(BM_FrameOf1000Components);

// A routine that waits a frame, does a little work, and loops: the common shape of game routines.
struct Looper : engine::Component {
  int work = 0;
  engine::Routine Loop() {
    for (;;) {
      co_await engine::NextFrame{};
      ++work;
    }
  }
};

void BM_1000RoutinesResuming(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 1000; ++i) {
    Looper& l = world.CreateObject("r").AddComponent<Looper>();
    l.StartRoutine(l.Loop());
  }
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);
  const long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(frames);
}
BENCHMARK(BM_1000RoutinesResuming);

// The floor for the routine scheduler: the same 1,000 loops as hand-written state machines, the
// way the game writes one without a routine: a component whose OnUpdate checks its own step. The
// world's every-frame list visits only components with an update of their own, so the floor pays
// one virtual call per loop, as the routines pay one resume per loop.
struct LoopStep : engine::Component {
  int64_t waitFrame = 0;
  int work = 0;
  void OnUpdate() override {
    const int64_t frame = world().time().frameCount;
    if (frame <= waitFrame) return;
    ++work;
    waitFrame = frame;
  }
};

void BM_1000StateMachinesFloor(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < 1000; ++i) world.CreateObject("r").AddComponent<LoopStep>();
  for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);
  for (auto _ : state) world.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_1000StateMachinesFloor);

}  // namespace

BENCHMARK_MAIN();
