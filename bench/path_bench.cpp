// The arena path's per-frame queries against their floor: a point at a distance (binary search plus
// arc-length refinement) against one bare cubic evaluation, and the closest-point search against a
// point query. Every query should count zero allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "engine/path/bezier_path.h"

namespace {

// An arena-sized loop: twelve smooth points on a wobbly 30 m ring.
engine::BezierPath Arena() {
  std::vector<engine::Vec3> ring;
  for (int i = 0; i < 12; ++i) {
    const float a = 6.2831853f * float(i) / 12.0f;
    const float r = 30.0f + 4.0f * std::sin(3.0f * a);
    ring.push_back({r * std::cos(a), 0.3f * std::sin(a * 2.0f), r * std::sin(a)});
  }
  return engine::BezierPath::Smooth(ring);
}

void BM_CubicEvaluationFloor(benchmark::State& state) {
  const engine::Vec3 b0(0, 0, 0), b1(3, 0, 1), b2(6, 1, 2), b3(9, 0, 0);
  float t = 0.0f;
  for (auto _ : state) {
    const float u = 1.0f - t;
    engine::Vec3 p = u * u * u * b0 + 3.0f * u * u * t * b1 + 3.0f * u * t * t * b2 + t * t * t * b3;
    benchmark::DoNotOptimize(p);
    t = t > 0.99f ? 0.0f : t + 0.0137f;
  }
}
BENCHMARK(BM_CubicEvaluationFloor);

void BM_PointAtDistance(benchmark::State& state) {
  const engine::BezierPath path = Arena();
  float d = 0.0f;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.PointAtDistance(d));
    d += 0.731f;
  }
  state.counters["allocs"] = double(bench::Allocations() - before);
}
BENCHMARK(BM_PointAtDistance);

void BM_DirectionAtDistance(benchmark::State& state) {
  const engine::BezierPath path = Arena();
  float d = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.DirectionAtDistance(d));
    d -= 0.731f;
  }
}
BENCHMARK(BM_DirectionAtDistance);

void BM_ClosestDistance(benchmark::State& state) {
  const engine::BezierPath path = Arena();
  int i = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    const float a = 0.37f * float(i++);
    benchmark::DoNotOptimize(path.ClosestDistance({33.0f * std::cos(a), 0.0f, 27.0f * std::sin(a)}));
  }
  state.counters["allocs"] = double(bench::Allocations() - before);
}
BENCHMARK(BM_ClosestDistance);

}  // namespace

BENCHMARK_MAIN();
