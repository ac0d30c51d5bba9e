// Physics and interface costs: a ray cast as the scene grows (the broad phase should keep it nearly
// flat), a step of resting bodies, and a hit test over a full interface, with heap allocations.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"

namespace {

// A grid of n static boxes; rays come straight down onto one of them.
void BM_Raycast(benchmark::State& state) {
  engine::World world;
  const int n = int(state.range(0));
  const int side = int(std::ceil(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    engine::GameObject& o = world.CreateObject("Box");
    o.transform().SetPosition({float(i % side) * 2.0f, 0.0f, float(i / side) * 2.0f});
    o.AddComponent<engine::BoxCollider>();
  }
  engine::Physics& physics = world.GetSystem<engine::Physics>();
  physics.SyncTransforms();
  engine::RaycastHit hit;
  int hits = 0;
  int k = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    const int i = (k++ * 7919) % n;
    hits += physics.Raycast({float(i % side) * 2.0f, 10.0f, float(i / side) * 2.0f}, {0, -1, 0}, hit, 20.0f);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs"] = double(bench::Allocations() - before);
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(100)->Arg(1000);

// 100 crates resting on a floor: one physics step.
void BM_PhysicsStepResting(benchmark::State& state) {
  engine::World world;
  engine::GameObject& ground = world.CreateObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
  for (int i = 0; i < 100; ++i) {
    engine::GameObject& o = world.CreateObject("Crate");
    o.transform().SetPosition({float(i % 10) * 1.5f - 7.0f, 0.5f, float(i / 10) * 1.5f - 7.0f});
    o.AddComponent<engine::BoxCollider>();
    o.AddComponent<engine::Rigidbody>();
  }
  engine::Physics& physics = world.GetSystem<engine::Physics>();
  for (int i = 0; i < 200; ++i) physics.FixedStep(world, 0.02f);
  const long long before = bench::Allocations();
  int64_t steps = 0;
  for (auto _ : state) {
    physics.FixedStep(world, 0.02f);
    ++steps;
  }
  state.counters["allocs/step"] = double(bench::Allocations() - before) / double(steps);
}
BENCHMARK(BM_PhysicsStepResting);

// "Is pointer 0 over an interface element" with 200 elements on screen and a finger held down.
void BM_PointerOverInterface(benchmark::State& state) {
  engine::World world;
  engine::GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<engine::RectTransform>();
  root.AddComponent<engine::Canvas>();
  for (int i = 0; i < 200; ++i) {
    engine::GameObject& o = world.CreateObject("Element", &root.transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchoredPosition = {float(i % 10) * 100.0f - 450.0f, float(i / 10) * 90.0f - 900.0f};
    o.AddComponent<engine::Image>();
    if (i % 2 == 0) o.AddComponent<engine::Button>();
  }
  engine::InputSystem& input = world.GetSystem<engine::InputSystem>();
  input.FeedTouch(0, engine::TouchPhase::Began, {5, 5});
  world.Frame(1 / 60.f);
  world.Frame(1 / 60.f);  // held: each question is a hit test (the frame it began keeps its answer)
  engine::EventSystem& events = world.GetSystem<engine::EventSystem>();
  // The first question builds the kept list of elements; the steady state is every later one.
  int over = events.IsPointerOverElement(0);
  const long long before = bench::Allocations();
  for (auto _ : state) over += events.IsPointerOverElement(0);
  benchmark::DoNotOptimize(over);
  state.counters["allocs"] = double(bench::Allocations() - before);
}
BENCHMARK(BM_PointerOverInterface);

// The drawn list of 200 elements in 20 rows, asked for once a frame, while nothing moves (Arg 0), one
// row's rectangle moves (Arg 1) or one element comes or goes (Arg 2): what reading the interface
// costs when little of it changes.
void BM_InterfaceReading(benchmark::State& state) {
  engine::World world;
  engine::GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<engine::RectTransform>();
  root.AddComponent<engine::Canvas>();
  std::vector<engine::RectTransform*> rows;
  std::vector<engine::GameObject*> elements;
  for (int r = 0; r < 20; ++r) {
    engine::GameObject& row = world.CreateObject("Row", &root.transform());
    rows.push_back(&row.AddComponent<engine::RectTransform>());
    rows.back()->anchoredPosition = {0.0f, float(r) * 90.0f - 900.0f};
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& o = world.CreateObject("Element", &row.transform());
      elements.push_back(&o);
      o.AddComponent<engine::RectTransform>().anchoredPosition = {float(i) * 100.0f - 450.0f, 0.0f};
      o.AddComponent<engine::Image>();
    }
  }
  engine::EventSystem& events = world.GetSystem<engine::EventSystem>();
  size_t drawn = events.Elements().size();
  drawn += events.Elements().size();  // the world's system lookups settle on the first frames
  const bool moves = state.range(0) == 1, reshapes = state.range(0) == 2;
  const long long before = bench::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    if (moves) rows[size_t(frames % 20)]->anchoredPosition.Edit().x = float(frames % 7);
    if (reshapes) elements[size_t(frames / 2 * 37 % 200)]->SetActive(frames % 2 != 0);
    world.Frame(1 / 60.f);  // the world's own bookkeeping of what was shown or hidden
    drawn += events.Elements().size();
    ++frames;
  }
  benchmark::DoNotOptimize(drawn);
  state.counters["allocs"] = double(bench::Allocations() - before);
}
BENCHMARK(BM_InterfaceReading)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
