// The device of runs without a sound card: it plays nothing audible and keeps a record of every
// voice that started or stopped (clip, source object, volume, pitch, game time, frame), for tests
// and the headless trace. On request it also mixes what would have been heard, frame by frame in
// step with the game's real time, into a capture buffer, through the same device-side mixer the
// desktop backend uses.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

struct PlayRecord {
  VoiceEvent::Kind kind = VoiceEvent::Kind::Play;
  uint32_t voice = 0;
  std::string clip;    // the clip's name (its content path)
  std::string source;  // path of the source's object from its root ("CommonAudio/Effect")
  float volume = 1.0f, pitch = 1.0f, gain = 1.0f, effectivePitch = 1.0f;
  bool loop = false;
  double gameTime = 0.0;
  int64_t frame = 0;
};

class RecordingAudioDevice final : public AudioDevice {
 public:
  RecordingAudioDevice();
  ~RecordingAudioDevice() override;

  std::string_view Name() const override { return "recording"; }
  void OnVoiceEvent(const VoiceEvent& event) override;
  void Submit(const VoiceSnapshot& snapshot, float realSeconds) override;
  void SetPaused(bool paused) override { paused_ = paused; }
  bool MixesSamples() const override { return capture_; }

  const std::vector<PlayRecord>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  // Called with each record as it is made (the headless trace).
  void SetListener(std::function<void(const PlayRecord&)> listener) { listener_ = std::move(listener); }
  // Off: records are only made for the listener (none without one), so a long run neither grows the
  // list without end nor spends its frames naming clips and sources nobody reads.
  void SetKeepRecords(bool on) { keepRecords_ = on; }

  // Capture: interleaved stereo at kMixRate of everything played since capture was switched on.
  void SetCapture(bool on);
  const std::vector<float>& Captured() const { return captured_; }
  // Mixes further seconds with the voices of the last snapshot (to hear a sound out after the last frame).
  void RenderSeconds(double seconds);

 private:
  std::vector<PlayRecord> records_;
  std::function<void(const PlayRecord&)> listener_;
  bool keepRecords_ = true;
  bool capture_ = false;
  bool paused_ = false;
  double owedFrames_ = 0.0;
  std::unique_ptr<VoiceFeed> feed_;
  std::unique_ptr<DeviceMixer> mixer_;
  std::vector<float> captured_;
};

}  // namespace engine
