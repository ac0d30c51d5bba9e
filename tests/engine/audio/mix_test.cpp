// The mixer core and the hand-over between the main thread and the audio thread.
#include "engine/audio/mix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/audio/voice_feed.h"

namespace engine {
namespace {

// A stereo ramp 0, 1, 2, ... on the left and its negative on the right.
std::vector<float> Ramp(int frames) {
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(float(i));
    s.push_back(-float(i));
  }
  return s;
}

TEST(Mix, ResamplesByStepWithLinearInterpolationAndEndsOrLoops) {
  const auto ramp = Ramp(4);
  struct Case {
    const char* name;
    double step;
    bool loop;
    std::vector<float> left;  // expected left output, 6 frames
    bool finished;
  } const cases[] = {
      {"unit step", 1.0, false, {0, 1, 2, 3, 0, 0}, true},
      {"half speed interpolates", 0.5, false, {0, 0.5f, 1, 1.5f, 2, 2.5f}, false},
      {"double speed skips", 2.0, false, {0, 2, 0, 0, 0, 0}, true},
      // Positions 0, 1.5, 3, then 4.5 is past the end (between the last frame and silence).
      {"past the last frame it ends", 1.5, false, {0, 1.5f, 3, 0, 0, 0}, true},
      // Positions 0, 1.5, 3, 0.5, 2, 3.5: the last one lies between frame 3 and frame 0.
      {"a loop wraps and interpolates into its start", 1.5, true, {0, 1.5f, 3, 0.5f, 2, 1.5f}, false},
      {"held", 0.0, false, {0, 0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MixVoice v;
    v.samples = ramp.data();
    v.frames = 4;
    v.step = c.step;
    v.loop = c.loop;
    float out[12];
    MixVoices(&v, 1, out, 6);
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(out[i * 2], c.left[size_t(i)]) << i;
      EXPECT_FLOAT_EQ(out[i * 2 + 1], -c.left[size_t(i)]) << i;
    }
    EXPECT_EQ(v.finished, c.finished);
  }
}

TEST(Mix, VoicesAddUpAndGainChangesRampWithoutAJump) {
  std::vector<float> ones(2000 * 2, 1.0f);
  MixVoice a, b;
  a.samples = b.samples = ones.data();
  a.frames = b.frames = 2000;
  a.gainLeft = 0.5f;
  a.gainRight = 0.25f;
  b.gainLeft = b.gainRight = 0.25f;
  MixVoice voices[] = {a, b};
  std::vector<float> out(1000 * 2);
  MixVoices(voices, 2, out.data(), 10);
  EXPECT_FLOAT_EQ(out[0], 0.75f);  // a new voice starts at its gain: attacks stay sharp
  EXPECT_FLOAT_EQ(out[1], 0.5f);

  voices[0].gainLeft = 0.0f;  // as a stop does
  MixVoices(voices, 2, out.data(), 1000);
  EXPECT_GT(out[0], 0.74f);
  EXPECT_NEAR(out[(kGainRampFrames / 2) * 2], 0.5f, 0.01f);  // halfway down the ramp
  EXPECT_FLOAT_EQ(out[kGainRampFrames * 2 + 2], 0.25f);
  for (int i = 1; i < 1000; ++i)
    EXPECT_LE(std::abs(out[size_t(i) * 2] - out[size_t(i - 1) * 2]), 0.5f / kGainRampFrames + 1e-6f);
}

TEST(Mix, DecibelsAreAmplitudeAndMinusEightyIsSilence) {
  EXPECT_FLOAT_EQ(DecibelsToGain(0.0f), 1.0f);
  EXPECT_NEAR(DecibelsToGain(-6.0f), 0.501f, 0.001f);
  EXPECT_NEAR(DecibelsToGain(-20.0f), 0.1f, 1e-6f);
  EXPECT_NEAR(DecibelsToGain(6.0f), 1.995f, 0.001f);
  EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);
  EXPECT_EQ(DecibelsToGain(-200.0f), 0.0f);
}

TEST(DeviceMixer, FollowsSnapshotsByVoiceId) {
  auto clip = AudioClip::FromSamples("c", std::vector<float>(100, 0.5f).data(), 100, 1, kMixRate);
  VoiceFeed feed;
  DeviceMixer mixer(feed);
  VoiceSnapshot s;
  s.count = 1;
  s.voices[0] = {7, clip.get(), 1.0f, 1.0f, 1.0f, false};
  s.clips[0] = clip;
  feed.Publish(s);
  float out[2 * 60];
  mixer.Render(out, 60);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_EQ(mixer.ActiveVoices(), 1);

  feed.Publish(s);  // the same id goes on where it was, it does not restart
  mixer.Render(out, 60);
  EXPECT_FLOAT_EQ(out[2 * 39], 0.5f);
  EXPECT_FLOAT_EQ(out[2 * 40], 0.0f);  // 100 frames played
  EXPECT_EQ(mixer.ActiveVoices(), 0);

  s.voices[0].id = 8;  // a new id starts from the top
  feed.Publish(s);
  mixer.Render(out, 60);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  s.count = 0;  // gone from the snapshot: dropped
  feed.Publish(s);
  mixer.Render(out, 60);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

// The reader must always see a whole snapshot: every voice of one publish carries the same stamp.
TEST(VoiceFeed, TheAudioThreadNeverSeesAHalfWrittenSnapshot) {
  VoiceFeed feed;
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, seen{0};
  std::thread reader([&] {
    uint32_t last = 0;
    while (!done.load()) {
      const VoiceSnapshot& s = feed.Take();
      if (s.count == 0) continue;
      const uint32_t stamp = s.voices[0].id;
      for (int i = 1; i < s.count; ++i) torn += s.voices[size_t(i)].id != stamp;
      if (stamp < last) ++torn;  // snapshots never go back in time
      if (stamp != last) ++seen;
      last = stamp;
    }
  });
  VoiceSnapshot s;
  s.count = kMaxVoices;
  for (uint32_t n = 1; n <= 20000; ++n) {
    for (auto& v : s.voices) v.id = n;
    feed.Publish(s);
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(seen.load(), 1);
}

}  // namespace
}  // namespace engine
