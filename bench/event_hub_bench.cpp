// The hub's raise against the floor (a loop over std::function) and two signal libraries, with the
// same ten handlers; and a raise whose handler drops and re-adds itself. Heap allocations per
// iteration are counted by the replacement operator new below and reported as "allocs".
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <sigc++/sigc++.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "game/core/events.h"

namespace {
uint64_t gAllocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kHandlers = 10;

struct Counter : sigc::trackable {
  int64_t sum = 0;
  void Hear(int v) { sum += v; }
  void Once(int v);
};

Counter gCounters[kHandlers];

void Report(benchmark::State& state, uint64_t allocationsBefore) {
  state.counters["allocs"] = benchmark::Counter(double(gAllocations - allocationsBefore) / double(state.iterations()));
}

void BM_HubRaise(benchmark::State& state) {
  game::Events::Reset();
  for (auto& c : gCounters) game::Events::AddEvent(game::EventName::PlayerHit, game::IntAction::Of<&Counter::Hear>(&c));
  game::Events::PlayerHit(1);
  const uint64_t before = gAllocations;
  for (auto _ : state) {
    game::Events::PlayerHit(1);
    benchmark::ClobberMemory();
  }
  Report(state, before);
  game::Events::Reset();
}
BENCHMARK(BM_HubRaise);

void BM_StdFunctionLoop(benchmark::State& state) {
  std::vector<std::function<void(int)>> handlers;
  for (auto& c : gCounters) handlers.emplace_back([&c](int v) { c.Hear(v); });
  const uint64_t before = gAllocations;
  for (auto _ : state) {
    for (const auto& h : handlers) h(1);
    benchmark::ClobberMemory();
  }
  Report(state, before);
}
BENCHMARK(BM_StdFunctionLoop);

void BM_BoostSignals2(benchmark::State& state) {
  boost::signals2::signal<void(int)> signal;
  for (auto& c : gCounters) signal.connect([&c](int v) { c.Hear(v); });
  const uint64_t before = gAllocations;
  for (auto _ : state) {
    signal(1);
    benchmark::ClobberMemory();
  }
  Report(state, before);
}
BENCHMARK(BM_BoostSignals2);

void BM_SigcSignal(benchmark::State& state) {
  sigc::signal<void(int)> signal;
  for (auto& c : gCounters) signal.connect(sigc::mem_fun(c, &Counter::Hear));
  const uint64_t before = gAllocations;
  for (auto _ : state) {
    signal.emit(1);
    benchmark::ClobberMemory();
  }
  Report(state, before);
}
BENCHMARK(BM_SigcSignal);

// One of the ten drops itself and subscribes again inside every raise: the list is copied once per
// raise, into a recycled list.
void Counter::Once(int v) {
  sum += v;
  game::Events::RemoveEvent(game::EventName::PlayerHit, game::IntAction::Of<&Counter::Once>(this));
  game::Events::AddEvent(game::EventName::PlayerHit, game::IntAction::Of<&Counter::Once>(this));
}

void BM_HubRaiseWithSelfDrop(benchmark::State& state) {
  game::Events::Reset();
  game::Events::AddEvent(game::EventName::PlayerHit, game::IntAction::Of<&Counter::Once>(&gCounters[0]));
  for (int i = 1; i < kHandlers; ++i)
    game::Events::AddEvent(game::EventName::PlayerHit, game::IntAction::Of<&Counter::Hear>(&gCounters[i]));
  game::Events::PlayerHit(1);
  game::Events::PlayerHit(1);
  const uint64_t before = gAllocations;
  const uint64_t copies = game::Events::PlayerHit.ListCopies();
  for (auto _ : state) {
    game::Events::PlayerHit(1);
    benchmark::ClobberMemory();
  }
  Report(state, before);
  state.counters["copies"] =
      benchmark::Counter(double(game::Events::PlayerHit.ListCopies() - copies) / double(state.iterations()));
  game::Events::Reset();
}
BENCHMARK(BM_HubRaiseWithSelfDrop);

}  // namespace

BENCHMARK_MAIN();
