// How the voices of a frame reach a device that mixes on its own thread. The main thread publishes
// a snapshot of every voice that may be audible once per frame; the audio thread takes the newest
// one when it next renders. The hand-over is a lock-free triple buffer, so neither side ever waits,
// and the audio thread touches nothing but the snapshot's plain values and the clips' samples.
//
// Clip lifetime: each buffer slot holds shared references to the clips its voices use. The writer
// only overwrites the slot the reader does not hold, and the reader mixes only voices of the slot it
// holds, so a clip cannot be freed while it is being mixed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mix.h"

namespace engine {

inline constexpr int kMaxVoices = 64;

struct VoiceParams {
  uint32_t id = 0;  // unique for the world's lifetime; a new id starts from the top
  const AudioClip* clip = nullptr;
  float gainLeft = 0.0f, gainRight = 0.0f;
  float pitch = 1.0f;  // resampling factor; 0 holds the voice silent
  bool loop = false;
};

struct VoiceSnapshot {
  int count = 0;
  std::array<VoiceParams, kMaxVoices> voices{};
  std::array<AudioClipPtr, kMaxVoices> clips{};  // keeps voices[i].clip alive; read by the main thread only
};

class VoiceFeed {
 public:
  // Main thread.
  void Publish(const VoiceSnapshot& snapshot);
  // Audio thread: the newest published snapshot (the same one again when nothing new came).
  const VoiceSnapshot& Take();

 private:
  static constexpr uint32_t kFresh = 4;
  std::array<VoiceSnapshot, 3> slots_{};
  std::atomic<uint32_t> middle_{1};
  uint32_t back_ = 0;   // the writer's
  uint32_t front_ = 2;  // the reader's
};

// The audio-thread side: follows the snapshots, keeps each voice's playing position, and renders.
// A voice that leaves the snapshot is dropped at once (the main thread keeps a stopped voice listed
// at zero gain for a moment, so it fades rather than clicks); a new id starts at its beginning; a
// voice that reached its end stays silent while its id is still listed.
class DeviceMixer {
 public:
  explicit DeviceMixer(VoiceFeed& feed) : feed_(&feed) {}
  // Fills `frames` interleaved stereo frames, clipped to [-1, 1].
  void Render(float* out, int frames);
  // Voices that are still sounding.
  int ActiveVoices() const;

 private:
  void Follow(const VoiceSnapshot& snapshot);

  VoiceFeed* feed_;
  std::array<uint32_t, kMaxVoices> ids_{};     // 0: free
  std::array<MixVoice, kMaxVoices> voices_{};  // free slots have no samples
};

}  // namespace engine
