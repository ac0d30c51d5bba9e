// The headless trace sees every sound as it starts and stops, and every haptic pulse.
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_haptics.h"

namespace platform::headless {
namespace {

using namespace engine;

// Installs a headless backend on a world with a callback that collects its JSON trace lines, runs
// some frames, triggers a sound or a haptic pulse, and compares the lines. No frame runs between
// the trigger and the check, so a line has to be written during the call itself.
TEST(HeadlessAudio, TraceLinesNameClipSourceAndFrame) {
  World world;
  std::vector<nlohmann::json> trace;
  InstallHeadlessAudio(world, [&](const nlohmann::json& j) { trace.push_back(j); });
  auto& source = world.CreateObject("CommonAudio").AddComponent<AudioSource>();
  std::vector<float> s(4800, 0.5f);
  auto clip = AudioClip::FromSamples("sounds/voice_fight.wav", s.data(), 4800, 1, kMixRate);
  HeadlessClock clock;
  clock.Run(world, 3);
  source.PlayOneShot(clip, 0.5f);
  source.Stop();
  ASSERT_EQ(trace.size(), 2u);
  nlohmann::json first = trace[0];
  EXPECT_NEAR(first["time"].get<double>(), 3.0 / 60, 1e-6);
  // The time is a rounded fraction (3/60), so it is compared with a tolerance and taken out before
  // the exact text comparison. The JSON library sorts object keys, which keeps the dumped order
  // fixed.
  first.erase("time");
  EXPECT_EQ(first.dump(), R"({"audio":"oneshot","clip":"sounds/voice_fight.wav","effectivePitch":1.0,"frame":3,)"
                          R"("gain":0.5,"loop":false,"pitch":1.0,"source":"CommonAudio","volume":0.5})");
  EXPECT_EQ(trace[1]["audio"], "stop");
}

TEST(HeadlessHaptics, TraceLinesNameTheImpactAndFrame) {
  World world;
  std::vector<nlohmann::json> trace;
  InstallHeadlessHaptics(world, [&](const nlohmann::json& j) { trace.push_back(j); });
  HeadlessClock().Run(world, 2);
  world.GetSystem<Haptics>().ImpactMedium();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0]["haptic"], "medium");
  EXPECT_EQ(trace[0]["frame"], 2);
  // The length comes from the engine's own pulse table, so retuning a pulse does not break this
  // test.
  EXPECT_EQ(trace[0]["ms"], PulseFor(HapticImpact::Medium).milliseconds);
}

}  // namespace
}  // namespace platform::headless
