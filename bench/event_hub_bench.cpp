// The event hub's raise against its floor (a plain loop over std::function) and two peer signal
// libraries, with identical handlers; subscribe/drop churn; and a raise whose handler drops and
// re-adds itself (the snapshot rule's cost). Allocation and list-copy counts ride along as counters.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/handle.h"
#include "game/core/int_event.h"

namespace {

// A subscriber as the game has them: an engine-tracked object with an operation taking an int.
struct Sink : engine::Tracked {
  int sum = 0;
  void On(int v) { sum += v; }
};

struct SinkTrackable : sigc::trackable {
  int sum = 0;
  void On(int v) { sum += v; }
};

template <class Raise>
void Measure(benchmark::State& state, Raise&& raise) {
  for (int i = 0; i < 100; ++i) raise(i);  // warm up
  const long long before = bench::Allocations();
  int v = 0;
  for (auto _ : state) {
    raise(++v);
    benchmark::ClobberMemory();
  }
  state.counters["allocs/raise"] = double(bench::Allocations() - before) / double(state.iterations());
}

void BM_Raise_Floor(benchmark::State& state) {
  std::vector<Sink> sinks(size_t(state.range(0)));
  std::vector<std::function<void(int)>> handlers;
  for (auto& s : sinks) handlers.emplace_back([&s](int v) { s.On(v); });
  Measure(state, [&](int v) {
    for (auto& h : handlers) h(v);
  });
}

void BM_Raise_Hub(benchmark::State& state) {
  std::vector<Sink> sinks(size_t(state.range(0)));
  game::IntEvent event("Bench", -1);
  for (auto& s : sinks) event.Add(game::IntAction::Of<&Sink::On>(&s));
  Measure(state, [&](int v) { event.Invoke(v); });
}

void BM_Raise_Signals2(benchmark::State& state) {
  std::vector<Sink> sinks(size_t(state.range(0)));
  boost::signals2::signal<void(int)> signal;
  for (auto& s : sinks) signal.connect([&s](int v) { s.On(v); });
  Measure(state, [&](int v) { signal(v); });
}

void BM_Raise_Sigc(benchmark::State& state) {
  std::vector<SinkTrackable> sinks(size_t(state.range(0)));
  sigc::signal<void(int)> signal;
  for (auto& s : sinks) signal.connect(sigc::mem_fun(s, &SinkTrackable::On));
  Measure(state, [&](int v) { signal.emit(v); });
}

BENCHMARK(BM_Raise_Floor)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Raise_Hub)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Raise_Signals2)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_Raise_Sigc)->Arg(1)->Arg(10)->Arg(100);

// Subscribing and dropping one handler among ten others.
void BM_Churn_Hub(benchmark::State& state) {
  std::vector<Sink> sinks(10);
  Sink extra;
  game::IntEvent event("Bench", -1);
  for (auto& s : sinks) event.Add(game::IntAction::Of<&Sink::On>(&s));
  const auto action = game::IntAction::Of<&Sink::On>(&extra);
  for (auto _ : state) {
    event.Add(action);
    event.Remove(action);
  }
}
void BM_Churn_Signals2(benchmark::State& state) {
  std::vector<Sink> sinks(10);
  Sink extra;
  boost::signals2::signal<void(int)> signal;
  for (auto& s : sinks) signal.connect([&s](int v) { s.On(v); });
  for (auto _ : state) {
    auto c = signal.connect([&extra](int v) { extra.On(v); });
    c.disconnect();
  }
}
void BM_Churn_Sigc(benchmark::State& state) {
  std::vector<SinkTrackable> sinks(10);
  SinkTrackable extra;
  sigc::signal<void(int)> signal;
  for (auto& s : sinks) signal.connect(sigc::mem_fun(s, &SinkTrackable::On));
  for (auto _ : state) {
    auto c = signal.connect(sigc::mem_fun(extra, &SinkTrackable::On));
    c.disconnect();
  }
}
BENCHMARK(BM_Churn_Hub);
BENCHMARK(BM_Churn_Signals2);
BENCHMARK(BM_Churn_Sigc);

// A handler that drops itself during the raise (and is added back after it), among ten others:
// the snapshot rule must cost at most one list copy per raise, and no allocation in steady state.
struct SelfDropper : engine::Tracked {
  game::IntEvent* event = nullptr;
  int sum = 0;
  void On(int v) {
    sum += v;
    event->Remove(game::IntAction::Of<&SelfDropper::On>(this));
  }
};

void BM_SelfDrop_Hub(benchmark::State& state) {
  std::vector<Sink> sinks(10);
  SelfDropper dropper;
  game::IntEvent event("Bench", -1);
  dropper.event = &event;
  for (size_t i = 0; i < sinks.size(); ++i) {
    if (i == 5) event.Add(game::IntAction::Of<&SelfDropper::On>(&dropper));
    event.Add(game::IntAction::Of<&Sink::On>(&sinks[i]));
  }
  const auto again = game::IntAction::Of<&SelfDropper::On>(&dropper);
  for (int i = 0; i < 100; ++i) {
    event.Invoke(i);
    event.Add(again);
  }
  const long long before = bench::Allocations();
  const uint64_t copiesBefore = event.ListCopies();
  int v = 0;
  for (auto _ : state) {
    event.Invoke(++v);
    event.Add(again);
  }
  const double n = double(state.iterations());
  state.counters["allocs/raise"] = double(bench::Allocations() - before) / n;
  state.counters["copies/raise"] = double(event.ListCopies() - copiesBefore) / n;
}
BENCHMARK(BM_SelfDrop_Hub);

}  // namespace

BENCHMARK_MAIN();
