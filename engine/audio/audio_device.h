// The audio device interface the platform backends implement. The audio system tells a device of
// every voice that starts or stops (main thread, as it happens) and hands it, once at the end of each
// frame, the snapshot of every voice that may be audible. The desktop backend mixes the snapshots
// on SDL's audio thread; the recording device (recording_device.h) keeps a log of what played when.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/audio/voice_feed.h"

namespace engine {

class AudioClip;
class AudioSource;

struct VoiceEvent {
  enum class Kind { Play, OneShot, Stop };
  Kind kind = Kind::Play;
  uint32_t voice = 0;
  const AudioClip* clip = nullptr;
  const AudioSource* source = nullptr;
  float volume = 1.0f;          // the source's volume times the one-shot's scale
  float pitch = 1.0f;           // the source's pitch
  float gain = 1.0f;            // what reaches the output: volume, mixer groups and listener volume
  float effectivePitch = 1.0f;  // the source's pitch times its mixer groups' pitch
  bool loop = false;
  double gameTime = 0.0;  // scaled seconds since start
  int64_t frame = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string_view Name() const = 0;
  virtual void OnVoiceEvent(const VoiceEvent&) {}
  // The voices as they stand at the end of a frame that took `realSeconds`.
  virtual void Submit(const VoiceSnapshot& snapshot, float realSeconds) = 0;
  // Pauses or resumes the output (the game in the background).
  virtual void SetPaused(bool) {}
  // Whether it mixes the clips' samples; one that only records what plays needs their lengths alone,
  // and clips loaded for it convert their samples only if they are ever asked for.
  virtual bool MixesSamples() const { return true; }
};

}  // namespace engine
