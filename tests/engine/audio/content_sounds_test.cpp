// The committed sounds and mixers load through the engine as the game will load them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Loads the game's real audio content through the AudioSystem of a World and checks what comes
// back. One test walks the .wav files listed under sounds and bounds each clip's length and peak
// level; the other loads mixers by name and reads their starting parameters. Each test builds its
// own World, so no loaded state passes between them.
TEST(ContentSounds, EverySoundLoadsAndIsAudible) {
  World world;  // the build's content folder
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  const auto files = world.resources().List("sounds", ".wav");
  ASSERT_GE(files.size(), 25u);
  LogCapture log;
  for (const auto& path : files) {
    SCOPED_TRACE(path);
    AudioClipPtr clip = audio.LoadClip(path);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->LengthSeconds(), 0.03f);
    EXPECT_LT(clip->LengthSeconds(), 3.0f);
    float peak = 0.0f;
    // Samples are interleaved left and right, so a clip holds two per frame and the peak covers
    // both channels.
    for (int64_t i = 0; i < clip->Frames() * 2; ++i) peak = std::max(peak, std::abs(clip->Samples()[i]));
    EXPECT_GT(peak, 0.3f);
  }
  EXPECT_TRUE(log.lines.empty()) << log.All();
  // The heartbeat loops: silent where it wraps.
  AudioClipPtr beat = audio.LoadClip("sounds/heartbeat_loop.wav");
  ASSERT_TRUE(beat);
  EXPECT_LT(std::abs(beat->Samples()[0]), 0.01f);
  EXPECT_LT(std::abs(beat->Samples()[(beat->Frames() - 1) * 2]), 0.01f);
}

TEST(ContentSounds, TheSettingsMixersExposeVolumeAndPitch) {
  World world;
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  for (const char* name : {"Audio/SoundEffects", "Audio/SoundEffectsUnscaled", "Audio/Music", "Audio/MusicUnscaled"}) {
    SCOPED_TRACE(name);
    AudioMixerPtr mixer = audio.LoadMixer(name);
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->GetFloat("Volume"), 0.0f);
    EXPECT_EQ(mixer->GetFloat("Pitch"), 1.0f);
  }
}

}  // namespace
}  // namespace engine
