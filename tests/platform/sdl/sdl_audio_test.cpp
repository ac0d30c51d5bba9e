// The SDL audio output, heard through SDL's own "disk" driver: it runs the real device thread and
// our callback, and writes what the callback mixed to a file we read back.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/temp_dir.h"

namespace platform::sdl {
namespace {

using namespace engine;

// Builds a mono clip holding one constant level, so any mixed sample shows the gain applied to it
// and non-zero samples measure how long it sounded.
AudioClipPtr Dc(float level, float seconds) {
  std::vector<float> s(size_t(seconds * kMixRate), level);
  return AudioClip::FromSamples("dc", s.data(), int64_t(s.size()), 1, kMixRate);
}

TEST(SdlAudio, TheDeviceThreadMixesWhatSourcesPlay) {
  testsupport::TempDir dir;
  const std::string out = dir / "out.raw";
  // Set before InstallSdlAudio, since SDL picks its driver and output file from the environment
  // when audio starts.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    // The inner scope destroys the world before the file is read, so the device thread has stopped
    // writing by then.
    World world;
    ASSERT_TRUE(InstallSdlAudio(world));
    EXPECT_EQ(world.GetSystem<AudioSystem>().Device().Name(), "sdl");
    auto& source = world.CreateObject("S").AddComponent<AudioSource>();
    source.clip = Dc(0.5f, 0.3f);
    auto mixer = AudioMixer::Simple("M");
    source.output = AudioMixerGroupPtr(mixer, &mixer->Master());
    mixer->SetFloat("Volume", -6.0f);
    source.Play();
    // The sleeps matter because the device thread runs on its own clock: 30 x 16 ms = 480 ms
    // outlasts the 300 ms clip.
    for (int i = 0; i < 30; ++i) {  // half a second of frames in real time
      world.Frame(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_FALSE(source.IsPlaying());
  }  // closes the device
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(out, std::ios::binary);
  // Each byte becomes one float here, so samples.size() is the file's byte count; the real values
  // are read as raw floats below.
  std::vector<float> samples((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(samples.empty());
  std::vector<float> f(samples.size() / sizeof(float));
  {
    std::ifstream again(out, std::ios::binary);
    again.read(reinterpret_cast<char*>(f.data()), std::streamsize(f.size() * sizeof(float)));
  }
  int sounding = 0;
  float peak = 0.0f;
  // Steps over interleaved stereo pairs, looking at one channel, so sounding counts frames.
  for (size_t i = 0; i < f.size(); i += 2) {
    sounding += f[i] != 0.0f;
    peak = std::max(peak, f[i]);
  }
  // -6 dB is a gain of 10^(-6/20) = 0.50119, so the 0.5 level peaks near 0.2506.
  EXPECT_NEAR(peak, 0.5f * 0.50119f, 1e-4f);
  EXPECT_NEAR(sounding, 0.3 * kMixRate, 300);  // the whole clip, once
}

TEST(SdlAudio, WithoutADeviceTheGameRunsOnTheRecordingDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  World world;
  // Must exist before InstallSdlAudio to catch the line logged when the driver fails to open.
  LogCapture log;
  EXPECT_FALSE(InstallSdlAudio(world));
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("playing silently"));
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  ASSERT_TRUE(audio.Recorder());
  auto& source = world.CreateObject("S").AddComponent<AudioSource>();
  source.PlayOneShot(Dc(0.5f, 0.1f));
  world.Frame(1.0f / 60);
  EXPECT_EQ(audio.Recorder()->Records().size(), 1u);
}

}  // namespace
}  // namespace platform::sdl
