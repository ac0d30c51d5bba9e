// The renderer's cost: one frame of the demo scene at 1280 x 720 drawn offscreen by the GL backend
// (Mesa's llvmpipe where there is no GPU), split into building the frame description in the engine
// and drawing it; the draw calls and triangles per frame, and the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "platform/sdl/offscreen.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kDt = 1.0f / 60.0f;

struct Demo {
  engine::World world;
  std::unique_ptr<platform::sdl::OffscreenRenderer> renderer;
  bool ok = false;
  Demo() {
    engine::Log::SetStderr(false);
    if (!world.LoadSceneNow("RenderDemo")) return;
    renderer = platform::sdl::OffscreenRenderer::Create(kWidth, kHeight);
    if (!renderer) return;
    renderer->Attach(world);
    // Warm up: particles reach their steady count, every mesh and glyph is uploaded.
    for (int i = 0; i < 90; ++i) {
      world.Frame(kDt);
      renderer->Draw(world);
    }
    renderer->Finish();
    ok = true;
  }
};

Demo& TheDemo() {
  static Demo demo;
  return demo;
}

// Steady frames of the demo: building the frame description (the world's frame), drawing it and
// waiting for the GPU, or either alone. Drawing alone draws one built description again and again.
void DemoFrames(benchmark::State& state, bool build, bool draw) {
  Demo& d = TheDemo();
  if (!d.ok) return state.SkipWithError("no GL context or no demo scene");
  if (!build) d.world.Frame(kDt);
  const long long before = bench::Allocations();
  for (auto _ : state) {
    if (build) d.world.Frame(kDt);
    if (draw) {
      d.renderer->Draw(d.world);
      d.renderer->Finish();
    }
  }
  const platform::sdl::DrawStats& s = d.renderer->Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["allocs/frame"] = double(bench::Allocations() - before) / double(state.iterations());
}

void BM_RenderDemoFrame(benchmark::State& state) { DemoFrames(state, true, true); }
BENCHMARK(BM_RenderDemoFrame)->Unit(benchmark::kMillisecond);

// The engine's part alone, no GL.
void BM_BuildDemoFrame(benchmark::State& state) { DemoFrames(state, true, false); }
BENCHMARK(BM_BuildDemoFrame)->Unit(benchmark::kMillisecond);

// The backend's part alone.
void BM_DrawDemoFrame(benchmark::State& state) { DemoFrames(state, false, true); }
BENCHMARK(BM_DrawDemoFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
