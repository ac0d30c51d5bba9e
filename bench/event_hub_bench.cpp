// The event hub's raise against its floor (a plain loop over std::function) and two peer signal
// libraries, with identical handlers; subscribe/drop churn; and a raise whose handler drops and
// re-adds itself (the snapshot rule's cost). Allocation and list-copy counts ride along as counters.
#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/handle.h"
#include "game/core/int_event.h"
#include "instructions.h"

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

// Each way of raising to n handlers, set up the same way for the timed run and the counted one.
struct FloorCase {
  std::vector<Sink> sinks;
  std::vector<std::function<void(int)>> handlers;
  explicit FloorCase(size_t n) : sinks(n) {
    for (auto& s : sinks) handlers.emplace_back([&s](int v) { s.On(v); });
  }
  void Raise(int v) {
    for (auto& h : handlers) h(v);
  }
};

struct HubCase {
  std::vector<Sink> sinks;
  game::IntEvent event{"Bench", -1};
  explicit HubCase(size_t n) : sinks(n) {
    for (auto& s : sinks) event.Add(game::IntAction::Of<&Sink::On>(&s));
  }
  void Raise(int v) { event.Invoke(v); }
};

struct Signals2Case {
  std::vector<Sink> sinks;
  boost::signals2::signal<void(int)> signal;
  explicit Signals2Case(size_t n) : sinks(n) {
    for (auto& s : sinks) signal.connect([&s](int v) { s.On(v); });
  }
  void Raise(int v) { signal(v); }
};

struct SigcCase {
  std::vector<SinkTrackable> sinks;
  sigc::signal<void(int)> signal;
  explicit SigcCase(size_t n) : sinks(n) {
    for (auto& s : sinks) signal.connect(sigc::mem_fun(s, &SinkTrackable::On));
  }
  void Raise(int v) { signal.emit(v); }
};

template <class Case>
void TimeRaises(benchmark::State& state) {
  Case c(size_t(state.range(0)));
  for (int i = 0; i < 100; ++i) c.Raise(i);  // warm up
  int v = 0;
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    c.Raise(++v);
    benchmark::ClobberMemory();
  }
  state.counters["allocs/raise"] = allocations.PerOp(state.iterations());
}

// Instructions of `raises` raises to n handlers, after the same warm-up.
template <class Case>
void CountRaises(const char* name, size_t n, int raises) {
  Case c(n);
  for (int i = 0; i < 100; ++i) c.Raise(i);
  bench::CountInstructions(std::string(name) + "/" + std::to_string(n), raises, [&] {
    for (int v = 0; v < raises; ++v) c.Raise(v);
  });
}

void BM_Raise_Floor(benchmark::State& state) { TimeRaises<FloorCase>(state); }
void BM_Raise_Hub(benchmark::State& state) { TimeRaises<HubCase>(state); }
void BM_Raise_Signals2(benchmark::State& state) { TimeRaises<Signals2Case>(state); }
void BM_Raise_Sigc(benchmark::State& state) { TimeRaises<SigcCase>(state); }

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
  const uint64_t copiesBefore = event.ListCopies();
  int v = 0;
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    event.Invoke(++v);
    event.Add(again);
  }
  const double allocs = allocations.PerOp(state.iterations());
  state.counters["allocs/raise"] = allocs;
  state.counters["copies/raise"] = double(event.ListCopies() - copiesBefore) / double(state.iterations());
}
BENCHMARK(BM_SelfDrop_Hub);

// The counted cases: enough raises that the setup's share vanishes, few enough for callgrind.
void CountAll() {
  for (size_t n : {size_t(1), size_t(10), size_t(100)}) {
    const int raises = n == 100 ? 2000 : 20000;
    CountRaises<FloorCase>("BM_Raise_Floor", n, raises);
    CountRaises<HubCase>("BM_Raise_Hub", n, raises);
    CountRaises<Signals2Case>("BM_Raise_Signals2", n, raises);
    CountRaises<SigcCase>("BM_Raise_Sigc", n, raises);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::WantsInstructions(argc, argv)) {
    CountAll();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
