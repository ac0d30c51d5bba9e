// The audio thread's work against its floor: mixing a block of resampled voices (with gain ramps)
// against plainly summing the same voices at unit step, and the main thread's end-of-frame voice
// update with its snapshot. Neither may allocate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mix.h"
#include "engine/core/world.h"
#include "instructions.h"

namespace {

constexpr int kBlock = 512;  // the desktop device's block: 10.7 ms at 48 kHz

std::vector<float> Tone(int frames) {
  std::vector<float> s(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = std::sin(0.05f * float(i));
  return s;
}

// Plainly summing the voices at unit step, one block at a time.
struct FloorCase {
  int voices;
  std::vector<float> tone = Tone(48000);
  std::vector<float> out = std::vector<float>(kBlock * 2);
  int64_t at = 0;
  explicit FloorCase(int count) : voices(count) {}
  void Block() {
    std::fill(out.begin(), out.end(), 0.0f);
    for (int v = 0; v < voices; ++v) {
      const float* s = tone.data() + ((at + v * 97) % 40000) * 2;
      for (int i = 0; i < kBlock * 2; ++i) out[size_t(i)] += s[i] * 0.5f;
    }
    at += kBlock;
    benchmark::DoNotOptimize(out.data());
  }
};

// The mixer: every voice resampled, with a gain ramp every block.
struct MixCase {
  int count;
  std::vector<float> tone = Tone(48000);
  std::vector<engine::MixVoice> voices;
  std::vector<float> out = std::vector<float>(kBlock * 2);
  int n = 0;
  explicit MixCase(int c) : count(c), voices(size_t(c)) {
    for (int v = 0; v < count; ++v) {
      voices[size_t(v)].samples = tone.data();
      voices[size_t(v)].frames = 48000;
      voices[size_t(v)].step = 0.8 + 0.03 * v;
      voices[size_t(v)].loop = true;
    }
  }
  void Block() {
    for (auto& v : voices) v.gainLeft = v.gainRight = (n & 1) ? 0.5f : 0.4f;
    engine::MixVoices(voices.data(), count, out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    ++n;
  }
};

void BM_MixFloor(benchmark::State& state) {
  FloorCase c(int(state.range(0)));
  for (auto _ : state) c.Block();
}
BENCHMARK(BM_MixFloor)->Arg(16);

void BM_MixVoices(benchmark::State& state) {
  MixCase c(int(state.range(0)));
  const bench::LoopAllocations allocations;
  for (auto _ : state) c.Block();
  state.counters["allocs"] = allocations.PerOp(state.iterations());
}
BENCHMARK(BM_MixVoices)->Arg(16);

struct NullDevice final : engine::AudioDevice {
  std::string_view Name() const override { return "null"; }
  void Submit(const engine::VoiceSnapshot& s, float) override { benchmark::DoNotOptimize(s.count); }
};

void BM_AudioEndOfFrame(benchmark::State& state) {
  engine::World world;
  auto& audio = world.GetSystem<engine::AudioSystem>();
  audio.SetDevice(std::make_unique<NullDevice>());
  const auto tone = Tone(48000 * 4);
  auto clip = engine::AudioClip::FromSamples("tone", tone.data(), 48000 * 4, 2, engine::kMixRate);
  auto mixer = engine::AudioMixer::Simple("M");
  for (int i = 0; i < 16; ++i) {
    auto& source = world.CreateObject("S").AddComponent<engine::AudioSource>();
    source.clip = clip;
    source.loop = true;
    source.output = engine::AudioMixerGroupPtr(mixer, &mixer->Master());
    source.Play();
  }
  world.Frame(1.0f / 60);
  const bench::LoopAllocations allocations;
  for (auto _ : state) audio.EndOfFrame(world);
  state.counters["allocs"] = allocations.PerOp(state.iterations());
}
BENCHMARK(BM_AudioEndOfFrame);

// The counted cases: 100 blocks of 16 voices each way, after one block to warm up.
template <class Case>
void CountBlocks(const char* name) {
  constexpr int kBlocks = 100;
  Case c(16);
  c.Block();
  bench::CountInstructions(name, kBlocks, [&] {
    for (int i = 0; i < kBlocks; ++i) c.Block();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::WantsInstructions(argc, argv)) {
    CountBlocks<FloorCase>("BM_MixFloor/16");
    CountBlocks<MixCase>("BM_MixVoices/16");
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
