// Audio sources through the whole engine path: source -> voices -> mixer groups and listener ->
// snapshot -> device-side mixer, heard through the recording device's capture.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_device.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/alloc_counter.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// At the mix rate of 48000 this comes to 800 mixed frames, the step the tests use to find a moment
// in the capture.
constexpr float kFrame = 1.0f / 60;

// A constant signal: what the capture holds is the gain, and its length is the duration.
AudioClipPtr Dc(float level, float seconds, const char* name = "dc") {
  // The cast drops any fraction of a sample, so 0.5 s gives 24000 samples. The clip is mono and
  // already at the mix rate, so at pitch 1 one sample is one mixed frame.
  std::vector<float> s(size_t(seconds * kMixRate), level);
  return AudioClip::FromSamples(name, s.data(), int64_t(s.size()), 1, kMixRate);
}

// One world with one source, and everything mixed from it kept for checking. Member order matters:
// the references are bound from world and from each other in the order declared, so world has to
// come first. The mixer is only created here; a test that wants the source to go through it sets
// source.output itself.
struct Rig {
  World world;
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  // Binding this reference relies on a fresh world having a recording device. A test that swaps
  // the device with SetDevice builds its own World instead.
  RecordingAudioDevice& device = *audio.Recorder();
  GameObject& speaker = world.CreateObject("Speaker");
  AudioSource& source = speaker.AddComponent<AudioSource>();
  AudioMixerPtr mixer = AudioMixer::Simple("Effects");

  // Capture is switched on before any frame runs, so index 0 of Heard() is the first mixed sample
  // of the first frame.
  Rig() { device.SetCapture(true); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }
  const std::vector<float>& Heard() { return device.Captured(); }
  // Frames of the capture whose left channel is not silent.
  int SoundingFrames() {
    // The capture is interleaved stereo, so stepping by 2 from 0 visits left samples only.
    // Comparing with exact zero works because the test clips are constant and never cross zero
    // while they sound.
    int n = 0;
    for (size_t i = 0; i < Heard().size(); i += 2) n += Heard()[i] != 0.0f;
    return n;
  }
  float Peak() {
    // Clips with a constant level reach their peak as soon as they are at full gain, so this reads
    // the summed gain times level of whatever overlapped.
    float p = 0.0f;
    for (size_t i = 0; i < Heard().size(); i += 2) p = std::max(p, std::abs(Heard()[i]));
    return p;
  }
};

TEST(AudioSource, MixerVolumeInDecibelsSourceVolumeAndListenerReachTheOutput) {
  struct Case {
    const char* name;
    // The expected peak for a clip of level 0.5. Decibels become a factor of 10^(dB/20), so -6 dB
    // is 0.50119, and with a source volume of 0.5 the peak is 0.5 * 0.5 * 0.50119, about 0.125.
    float mixerDb, sourceVolume, listener, heard;
  } const cases[] = {
      {"unity", 0.0f, 1.0f, 1.0f, 0.5f},
      {"-6 dB halves the amplitude", -6.0f, 1.0f, 1.0f, 0.5f * 0.50119f},
      {"-20 dB is a tenth", -20.0f, 1.0f, 1.0f, 0.05f},
      {"-80 dB silences", -80.0f, 1.0f, 1.0f, 0.0f},
      {"below -80 silences too", -120.0f, 1.0f, 1.0f, 0.0f},
      {"source volume multiplies", -6.0f, 0.5f, 1.0f, 0.25f * 0.50119f},
      {"listener volume over everything", 0.0f, 1.0f, 0.5f, 0.25f},
      {"listener at zero", 0.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case starts with an empty capture and no records, which the peak and the
    // single-record check below depend on.
    Rig r;
    r.source.clip = Dc(0.5f, 0.2f);
    r.source.output = AudioMixerGroupPtr(r.mixer, &r.mixer->Master());
    r.source.volume = c.sourceVolume;
    // Mixer, source and listener volumes are all set before Play, because the record checked below
    // holds the gain as it was when the voice started.
    ASSERT_TRUE(r.mixer->SetFloat("Volume", c.mixerDb));
    r.audio.SetListenerVolume(c.listener);
    r.source.Play();
    // 20 frames are a third of a second, enough for the whole 0.2 s clip as well as the silent
    // frame of Play.
    r.Run(20);
    EXPECT_NEAR(r.Peak(), c.heard, 1e-4f);
    ASSERT_EQ(r.device.Records().size(), 1u);
    // Dividing by the clip's level leaves the gain alone: with the listener at 0.5 the peak is
    // 0.25 and the gain 0.5.
    EXPECT_NEAR(r.device.Records()[0].gain, c.heard / 0.5f, 1e-4f);
  }
}

TEST(AudioSource, PitchFromTheSourceAndTheMixerScalesDurationByResampling) {
  struct Case {
    const char* name;
    float sourcePitch, mixerPitch;
  } const cases[] = {
      {"normal", 1.0f, 1.0f},
      {"pitch 2 halves the duration", 2.0f, 1.0f},
      {"mixer pitch 0.5 doubles it", 1.0f, 0.5f},
      {"source and mixer multiply", 2.0f, 0.5f},
      {"slow motion", 1.0f, 0.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.source.clip = Dc(0.5f, 0.5f);  // 24000 frames
    r.source.output = AudioMixerGroupPtr(r.mixer, &r.mixer->Master());
    r.source.pitch = c.sourcePitch;
    r.mixer->SetFloat("Pitch", c.mixerPitch);
    // The two pitches multiply, so 2 and 0.5 cancel out and the clip lasts its normal 0.5 s.
    const float pitch = c.sourcePitch * c.mixerPitch;
    const float seconds = 0.5f / pitch;
    r.source.Play();
    int framesPlaying = 0;
    // The slowest case, pitch 0.2, stretches 0.5 s to 2.5 s or 150 frames, so 200 frames let every
    // case finish.
    for (int i = 0; i < 200; ++i) {
      r.world.Frame(kFrame);
      framesPlaying += r.source.IsPlaying();
    }
    // Pitch 2 leaves 12000 sounding frames and pitch 0.2 gives 120000. Resampling may round the
    // end by one frame, hence the tolerance.
    EXPECT_NEAR(r.SoundingFrames(), 24000 / pitch, 1.0f);
    // The frame of Play is not yet heard; from the next one each frame plays 1/60 s.
    EXPECT_NEAR(framesPlaying, seconds * 60.0f, 1.01f);
    EXPECT_NEAR(r.device.Records()[0].effectivePitch, pitch, 1e-6f);
  }
}

// Runs one source through overlapping sounds, a restart and a stop, then checks the same story
// three ways: voice counts, captured samples and the order of records. The clips are long enough
// that nothing but the first two one-shots ends by itself.
TEST(AudioSource, OneShotsOverlapEachOtherAndTheClipAndStopSilencesAll) {
  Rig r;
  r.source.clip = Dc(0.25f, 1.0f, "music");
  r.source.Play();
  r.Run(1);
  r.source.PlayOneShot(Dc(0.25f, 0.5f, "hit"));
  r.Run(1);
  r.source.PlayOneShot(Dc(0.25f, 0.5f, "hit"), 0.5f);
  r.Run(2);
  EXPECT_EQ(r.audio.PlayingVoiceCount(), 3);
  EXPECT_NEAR(r.Peak(), 0.25f + 0.25f + 0.125f, 1e-5f);  // all three at once
  // Play again restarts the clip but leaves the one-shots sounding.
  r.source.Play();
  EXPECT_EQ(r.audio.PlayingVoiceCount(), 3);
  // 40 frames are 0.67 s, past the end of both 0.5 s one-shots but short of the 1 s clip that was
  // just restarted.
  r.Run(40);  // the one-shots end after 0.5 s
  EXPECT_EQ(r.audio.PlayingVoiceCount(), 1);
  EXPECT_TRUE(r.source.IsPlaying());

  r.source.PlayOneShot(Dc(0.25f, 0.5f, "hit"));
  r.Run(1);
  // Counted in floats, not frames: the capture holds two per mixed frame.
  const size_t before = r.Heard().size();
  r.source.Stop();
  EXPECT_FALSE(r.source.IsPlaying());
  r.Run(3);
  // The frame of Stop was still playing; from the next one the sound fades over a few
  // milliseconds instead of being cut, then the output is silent.
  const size_t stopHeard = before + 2 * 800;
  // The last left sample of the frame of Stop still has both voices at full level, 0.25 from the
  // music and 0.25 from the hit.
  EXPECT_NEAR(r.Heard()[stopHeard - 2], 0.5f, 1e-6f);
  // Halfway through the ramp the sum of 0.5 has dropped to half, which shows the fade is linear.
  // The index is doubled because the ramp length is in frames.
  EXPECT_NEAR(r.Heard()[stopHeard + 2 * (kGainRampFrames / 2)], 0.25f, 0.01f);
  // Stepping by 1 checks both channels. The extra 2 skips one frame after the ramp, and from there
  // the output has to be exactly zero.
  for (size_t i = stopHeard + 2 * kGainRampFrames + 2; i < r.Heard().size(); ++i) ASSERT_EQ(r.Heard()[i], 0.0f) << i;

  using K = VoiceEvent::Kind;
  std::vector<std::pair<K, std::string>> seen;
  for (const auto& rec : r.device.Records()) seen.emplace_back(rec.kind, rec.clip);
  // The Stop in the middle comes from calling Play on a clip that was still sounding. The two
  // one-shots that ran to their end add no Stop of their own.
  const std::vector<std::pair<K, std::string>> expected = {{K::Play, "music"},  {K::OneShot, "hit"},
                                                           {K::OneShot, "hit"}, {K::Stop, "music"},
                                                           {K::Play, "music"},  {K::OneShot, "hit"}};
  // The two extra records are the voices ended by the final Stop, compared apart because their
  // order is not fixed.
  ASSERT_EQ(seen.size(), expected.size() + 2);
  EXPECT_EQ(std::vector(seen.begin(), seen.end() - 2), expected);
  // Stop ends both voices, in no particular order.
  EXPECT_EQ(seen[seen.size() - 2].first, K::Stop);
  EXPECT_EQ(seen[seen.size() - 1].first, K::Stop);
  // Different clip names show that one Stop belongs to the music and the other to the hit, not
  // both to one voice.
  EXPECT_NE(seen[seen.size() - 2].second, seen[seen.size() - 1].second);
  // Record 2 is the second hit, whose volume is the 0.5 passed to PlayOneShot times the source's
  // own volume.
  EXPECT_FLOAT_EQ(r.device.Records()[2].volume, 0.5f);
}

TEST(AudioSource, ALoopPlaysOnUntilStoppedOrUntilLoopingIsTurnedOff) {
  Rig r;
  r.source.clip = Dc(0.5f, 0.1f);
  r.source.loop = true;
  r.source.Play();
  // One pass of 0.1 s is 6 frames, so 90 frames make 15 passes.
  r.Run(90);  // 1.5 s: fifteen times round
  EXPECT_TRUE(r.source.IsPlaying());
  // Heard without a gap from the frame after Play.
  const size_t start = 800 * 2;
  for (size_t i = start; i < r.Heard().size(); i += 2) ASSERT_EQ(r.Heard()[i], 0.5f) << i;
  // Changing the flag affects the voice already playing: it finishes its current pass and ends,
  // with no call to Stop.
  r.source.loop = false;
  r.Run(7);  // at most one more pass of 0.1 s
  EXPECT_FALSE(r.source.IsPlaying());
}

TEST(AudioSource, DisablingDeactivatingOrDestroyingStopsAndPlayOnEnablePlays) {
  Rig r;
  r.source.clip = Dc(0.5f, 2.0f);
  // The source was enabled when the rig added it, so setting the flag starts nothing; it takes the
  // disable and enable below to trigger it.
  r.source.playOnEnable = true;
  r.source.SetEnabled(false);
  r.source.SetEnabled(true);
  EXPECT_TRUE(r.source.IsPlaying());
  r.source.SetEnabled(false);
  EXPECT_FALSE(r.source.IsPlaying());
  r.source.SetEnabled(true);
  r.speaker.SetActive(false);
  EXPECT_FALSE(r.source.IsPlaying());
  {
    LogCapture log;
    // The component itself is enabled here and only its object is inactive, yet Play is refused
    // with the same message.
    r.source.Play();
    EXPECT_TRUE(log.Contains("cannot play while it is disabled"));
  }
  // Nothing calls Play here: activating the object counts as enabling the source, so playOnEnable
  // starts it again.
  r.speaker.SetActive(true);
  EXPECT_TRUE(r.source.IsPlaying());
  r.world.Destroy(r.speaker);
  r.Run(4);  // the destroying frame, then the short fade
  EXPECT_EQ(r.audio.PlayingVoiceCount(), 0);
  EXPECT_EQ(r.audio.LastSnapshot().count, 0);
}

// Checks a record straight after PlayOneShot, without running another frame, so it has to be
// written at the moment of the call.
TEST(AudioSource, RecordsSayWhatPlayedWhenFromWhichObject) {
  Rig r;
  GameObject& child = r.world.CreateObject("Effect", &r.speaker.transform());
  auto& effect = child.AddComponent<AudioSource>();
  effect.volume = 0.8f;
  effect.pitch = 1.2f;
  // Half speed makes game time differ from real time: 6 frames of 1/60 s give 0.05 s instead of
  // 0.1 s, while the frame number still reads 6.
  r.world.time().timeScale = 0.5f;
  r.Run(6);
  effect.PlayOneShot(Dc(0.5f, 0.1f, "sounds/fight.wav"));
  ASSERT_EQ(r.device.Records().size(), 1u);
  const PlayRecord& rec = r.device.Records()[0];
  EXPECT_EQ(rec.kind, VoiceEvent::Kind::OneShot);
  EXPECT_EQ(rec.clip, "sounds/fight.wav");
  // The source is named by its path from the root object, which tells apart objects of the same
  // name under different parents.
  EXPECT_EQ(rec.source, "Speaker/Effect");
  EXPECT_FLOAT_EQ(rec.volume, 0.8f);
  EXPECT_FLOAT_EQ(rec.pitch, 1.2f);
  EXPECT_EQ(rec.frame, 6);
  EXPECT_NEAR(rec.gameTime, 6 * kFrame * 0.5, 1e-6);  // game time is scaled time
}

// Content: sources, clips and mixer groups named in a scene file.
TEST(AudioSource, ComesFromContentWithClipsAndMixerGroupsByPath) {
  testsupport::TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "content/sounds");
  fs::create_directories(dir / "content/resources/Audio");
  fs::create_directories(dir / "content/scenes");
  // 2205 samples at 22050 Hz are 0.1 s, at a rate other than the mixer's, so loading has to
  // resample them to 4800 frames.
  PcmData pcm{22050, 1, std::vector<float>(2205, 0.5f)};
  const auto wav = EncodeWav16(pcm);
  // Each file is written through a temporary stream, which is flushed and closed at the end of its
  // statement, so the content is complete on disk before the world loads it.
  std::ofstream(dir / "content/sounds/beat.wav", std::ios::binary)
      .write((const char*)wav.data(), std::streamsize(wav.size()));
  std::ofstream(dir / "content/resources/Audio/Effects.json") << R"({
    "groups": [{"name": "Master"}, {"name": "Hits", "parent": "Master", "volume": -6}],
    "exposed": {"Volume": {"group": "Master", "property": "volume"}, "Pitch": {"group": "Master", "property": "pitch"}}})";
  std::ofstream(dir / "content/resources/Audio/Broken.json")
      << R"({"groups": [{"name": "Master", "parent": "Nobody"}]})";
  // An output is written as the mixer's path, then a colon and a group name. Heart is fully valid,
  // while Quiet names a sound that does not exist and a mixer that is refused.
  std::ofstream(dir / "content/scenes/Arena.json") << R"({"objects": [
    {"name": "Heart", "components": [{"type": "AudioSource", "clip": "sounds/beat.wav", "output": "Audio/Effects:Hits",
                                      "loop": true, "playOnEnable": true, "volume": 0.5}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "sounds/none.wav", "output": "Audio/Broken",
                                      "playOnEnable": true}]}]})";
  std::ofstream(dir / "content/scenes/Typo.json") << R"({"objects": [
    {"name": "X", "components": [{"type": "AudioSource", "clip": 3}]}]})";

  World world(WorldOptions{dir / "content"});
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  // Set up before the load, since the messages checked further down are logged while the scene is
  // loading.
  LogCapture log;
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  auto* heart = world.Find("Heart")->GetComponent<AudioSource>();
  ASSERT_TRUE(heart->clip);
  EXPECT_EQ(heart->clip->Frames(), 4800);  // 0.1 s at the mix rate
  ASSERT_TRUE(heart->output);
  EXPECT_EQ(heart->output->Name(), "Hits");
  EXPECT_TRUE(heart->IsPlaying());
  // The source volume of 0.5 times the -6 dB of Hits, about 0.25, with Master adding no change.
  // The record exists before any frame has run, because playOnEnable starts the voice during the
  // load.
  EXPECT_NEAR(audio.Recorder()->Records().at(0).gain, 0.5f * 0.50119f, 1e-4f);
  // The game's settings turn the effects off through the mixer everything shares.
  audio.LoadMixer("Audio/Effects")->SetFloat("Volume", -80.0f);
  // The volume change reaches the voice when the next frame builds its snapshot. Master is
  // silenced, and Hits falls silent with it as its child.
  world.Frame(kFrame);
  EXPECT_EQ(audio.LastSnapshot().voices[0].gainLeft, 0.0f);

  // A missing sound and a broken mixer are logged and skipped; the scene still loads.
  auto* quiet = world.Find("Quiet")->GetComponent<AudioSource>();
  EXPECT_FALSE(quiet->clip);
  EXPECT_FALSE(quiet->output);
  EXPECT_FALSE(quiet->IsPlaying());
  EXPECT_TRUE(log.Contains("Load failed: sounds/none.wav"));
  EXPECT_TRUE(log.Contains("Bad audio mixer Audio/Broken: /groups/0: the first group is the root and has no parent"));
  // A value of the wrong type is an authoring error: the file is refused like any other.
  EXPECT_FALSE(world.LoadSceneNow("Typo"));
  EXPECT_TRUE(log.Contains("expected a sound file path or null"));
}

TEST(AudioMixer, ExposedParametersByNameGroupChainsAndBadAssets) {
  auto mixer = AudioMixer::FromJson(nlohmann::json::parse(R"({
    "groups": [{"name": "Master", "volume": -3}, {"name": "Voice", "volume": -3, "pitch": 2}],
    "exposed": {"Volume": {"group": "Master", "property": "volume"}, "VoicePitch": {"group": "Voice", "property": "pitch"}}})"),
                                    "Mix");
  ASSERT_TRUE(mixer);
  AudioMixerGroup& voice = *mixer->FindGroup("Voice");
  // Voice names no parent in the JSON, so it is attached to the root group.
  EXPECT_EQ(voice.Parent(), &mixer->Master());
  EXPECT_NEAR(voice.EffectiveGain(), 0.50119f, 1e-4f);  // -3 dB twice
  EXPECT_FLOAT_EQ(voice.EffectivePitch(), 2.0f);
  EXPECT_TRUE(mixer->SetFloat("VoicePitch", 0.5f));
  EXPECT_FLOAT_EQ(*mixer->GetFloat("VoicePitch"), 0.5f);
  EXPECT_TRUE(mixer->SetFloat("Volume", 50.0f));
  EXPECT_FLOAT_EQ(*mixer->GetFloat("Volume"), 20.0f);  // clamped
  EXPECT_TRUE(mixer->ClearFloat("Volume"));
  EXPECT_FLOAT_EQ(*mixer->GetFloat("Volume"), -3.0f);  // the asset's value
  // At -80 the gain is exactly 0, not the 0.0001 the formula would give, so the check can compare
  // for equality.
  EXPECT_TRUE(mixer->SetFloat("Volume", -80.0f));
  EXPECT_EQ(voice.EffectiveGain(), 0.0f);  // a silenced parent silences its children
  {
    LogCapture log;
    float v = 7.0f;
    // The group has a pitch, but it is exposed only as VoicePitch; lookups go by the exposed name.
    EXPECT_FALSE(mixer->SetFloat("Pitch", 1.0f));
    EXPECT_FALSE(mixer->GetFloat("Pitch", v));
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(v, 7.0f);
    EXPECT_EQ(log.lines.size(), 1u);  // once per name
    EXPECT_TRUE(log.Contains("Audio mixer Mix exposes no parameter \"Pitch\""));
  }
  // Each text is valid JSON that the mixer refuses, paired with part of the message it must log.
  // In the fourth, group C does exist but comes after B, and a parent has to be listed before its
  // children.
  const struct {
    const char* json;
    const char* reason;
  } bad[] = {
      {R"([])", "expected an object"},
      {R"({"groups": []})", "\"groups\" must be a non-empty list"},
      {R"({"groups": [{"name": "A"}, {"name": "A"}]})", "a second group named \"A\""},
      {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}, {"name": "C"}]})", "no earlier group named \"C\""},
      {R"({"groups": [{"name": "A", "volume": "loud"}]})", "/groups/0/volume: expected a number"},
      {R"({"groups": [{"name": "A"}], "exposed": {"V": {"group": "B", "property": "volume"}}})",
       "no group named \"B\""},
      {R"({"groups": [{"name": "A"}], "exposed": {"V": {"group": "A", "property": "reverb"}}})",
       "expected \"volume\" or \"pitch\""},
      {R"({"groups": [{"name": "A"}], "snapshots": []})", "unknown key \"snapshots\""},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    EXPECT_FALSE(AudioMixer::FromJson(nlohmann::json::parse(c.json), "Bad"));
    EXPECT_TRUE(log.Contains(c.reason)) << log.All();
  }
}

// A device like the desktop one: it takes snapshots and keeps no records.
struct CountingDevice final : AudioDevice {
  std::string_view Name() const override { return "counting"; }
  void Submit(const VoiceSnapshot& s, float) override { voices = s.count; }
  int voices = 0;
};

TEST(AudioSource, TheSteadyFrameAllocatesNothingWhilePlaying) {
  World world;
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  auto device = std::make_unique<CountingDevice>();
  // Taken before the move: the audio system owns the device from then on, and this reference stays
  // good while it holds it.
  CountingDevice& counting = *device;
  audio.SetDevice(std::move(device));
  auto& source = world.CreateObject("S").AddComponent<AudioSource>();
  source.clip = Dc(0.5f, 0.1f);
  source.loop = true;
  auto hit = Dc(0.5f, 0.05f);
  auto mixer = AudioMixer::Simple("M");
  source.output = AudioMixerGroupPtr(mixer, &mixer->Master());
  source.Play();
  // The warm-up does the same work as the measured loop, so buffers that grow on first use have
  // reached their size before counting starts.
  for (int i = 0; i < 120; ++i) {  // warm-up
    source.PlayOneShot(hit);
    world.Frame(kFrame);
  }
  const size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 120; ++i) {
    source.PlayOneShot(hit);
    // Varying the pitch between 0.5 and 0.99 includes parameter changes in the measurement. It
    // also stretches each 0.05 s hit beyond its usual 3 frames, so more of them overlap.
    mixer->SetFloat("Pitch", 0.5f + 0.01f * float(i % 50));
    world.Frame(kFrame);
  }
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  // More than two voices means the loop and at least two hits were sounding, so the zero above was
  // not measured on an idle mixer.
  EXPECT_GT(counting.voices, 2);
}

TEST(AudioSource, MoreVoicesThanTheLimitCutTheOldestOneShot) {
  Rig r;
  r.source.clip = Dc(0.5f, 5.0f, "bed");
  r.source.loop = true;
  r.source.Play();
  const auto shot = Dc(0.01f, 5.0f, "shot");
  // With the looping bed this asks for kMaxVoices + 6 voices, so six one-shots have to give way.
  // All clips last 5 s, so none makes room by ending.
  for (int i = 0; i < kMaxVoices + 5; ++i) r.source.PlayOneShot(shot);
  // The limit holds as soon as the calls return, before a frame has run.
  EXPECT_EQ(r.audio.PlayingVoiceCount(), kMaxVoices);
  r.Run(1);
  EXPECT_EQ(r.audio.LastSnapshot().count, kMaxVoices);
  EXPECT_TRUE(r.source.IsPlaying());
  // The looping clip survived: it is never the one cut.
  bool bed = false;
  for (int i = 0; i < r.audio.LastSnapshot().count; ++i) bed |= r.audio.LastSnapshot().voices[size_t(i)].loop;
  EXPECT_TRUE(bed);
}

}  // namespace
}  // namespace engine
