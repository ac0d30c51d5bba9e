// The renderer's cost, drawn offscreen by the GL backend (Mesa's llvmpipe where there is no GPU):
// one frame of the demo scene at 1280 x 720, split into building the frame description in the
// engine and drawing it; and a frame of the first fight as the window shows it (540 x 960, portrait,
// uncapped: no vsync, no frame cap), the game's frame, the drawing and the wait for the GPU. Draw
// calls and triangles per frame, and the heap allocations of a steady frame, ride along; the
// fight's draw calls also by pass and by kind.
//
// The fight's frame is named after llvmpipe's render threads when LP_NUM_THREADS is set
// (BM_FightWindowFrame/lp2): bench/run runs it again with 2 and 4 threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "fight_scene.h"
#include "platform/sdl/offscreen.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWindowWidth = 540, kWindowHeight = 960;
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

void Count(benchmark::State& state, const platform::sdl::DrawStats& s, double allocs) {
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["allocs/frame"] = allocs;
}

// Where a fight frame's draw calls go: the passes into render targets (the HUD's two portraits),
// the game view's pass, the interface; and by kind across the passes.
void CountByPass(benchmark::State& state, const platform::sdl::DrawStats& s) {
  state.counters["draws.portraits"] = s.targetPassDraws;
  state.counters["draws.view"] = s.viewPassDraws;
  state.counters["draws.interface"] = s.interfaceDraws;
  state.counters["draws.meshes"] = s.meshDraws;
  state.counters["draws.shadows"] = s.shadowDraws;
  state.counters["draws.particles"] = s.particleDraws;
  state.counters["draws.sky"] = s.skyDraws;
}

// Steady frames of the demo: building the frame description (the world's frame), drawing it and
// waiting for the GPU, or either alone. Drawing alone draws one built description again and again.
void DemoFrames(benchmark::State& state, bool build, bool draw) {
  Demo& d = TheDemo();
  if (!d.ok) return state.SkipWithError("no GL context or no demo scene");
  if (!build) d.world.Frame(kDt);
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    if (build) d.world.Frame(kDt);
    if (draw) {
      d.renderer->Draw(d.world);
      d.renderer->Finish();
    }
  }
  Count(state, d.renderer->Stats(), allocations.PerOp(state.iterations()));
}

void BM_RenderDemoFrame(benchmark::State& state) { DemoFrames(state, true, true); }
BENCHMARK(BM_RenderDemoFrame)->Unit(benchmark::kMillisecond);

// The engine's part alone, no GL.
void BM_BuildDemoFrame(benchmark::State& state) { DemoFrames(state, true, false); }
BENCHMARK(BM_BuildDemoFrame)->Unit(benchmark::kMillisecond);

// The backend's part alone.
void BM_DrawDemoFrame(benchmark::State& state) { DemoFrames(state, false, true); }
BENCHMARK(BM_DrawDemoFrame)->Unit(benchmark::kMillisecond);

// The first fight in a portrait window.
struct FightWindow {
  std::unique_ptr<platform::sdl::OffscreenRenderer> renderer;
  std::unique_ptr<bench::Fight> fight;
  bool ok = false;
  FightWindow() {
    engine::Log::SetStderr(false);
    renderer = platform::sdl::OffscreenRenderer::Create(kWindowWidth, kWindowHeight);
    if (!renderer) return;
    fight = std::make_unique<bench::Fight>();
    if (!fight->Ok()) return;
    renderer->Attach(fight->World());
    // The interface settles into the new view size; every mesh and glyph is uploaded.
    for (int i = 0; i < 120; ++i) Frame();
    renderer->Finish();
    ok = true;
  }
  void Frame() {
    fight->Frame();
    renderer->Draw(fight->World());
  }
};

void FightWindowFrames(benchmark::State& state) {
  static FightWindow w;
  if (!w.ok) return state.SkipWithError("no GL context, or the first fight did not start");
  const bench::LoopAllocations allocations;
  for (auto _ : state) {
    w.Frame();
    w.renderer->Finish();
  }
  Count(state, w.renderer->Stats(), allocations.PerOp(state.iterations()));
  CountByPass(state, w.renderer->Stats());
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = "BM_FightWindowFrame";
  if (const char* threads = std::getenv("LP_NUM_THREADS")) name += std::string("/lp") + threads;
  benchmark::RegisterBenchmark(name.c_str(), FightWindowFrames)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
