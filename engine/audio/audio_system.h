// The world's audio: the voices that sources play, the clip and mixer caches, the global listener
// volume and the device. Everything here runs on the main thread; the device gets a snapshot of the
// voices at the end of each frame (audio_device.h).
//
// Each voice keeps a playing position of its own, advanced by the frame's real time and its pitch
// from the frame after it started, so IsPlaying and loops follow game frames the same way on every
// device (audio plays in real time: the time scale slows it only through a mixer's "Pitch").
// A voice that ends stays listed for the device a little longer so it is heard to its end despite
// the device's latency; a stopped one stays listed at zero gain for a few milliseconds, so it fades
// instead of clicking.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/system.h"

namespace engine {

class AudioSource;
class RecordingAudioDevice;
class World;

class AudioSystem final : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;

  // Last within the end of the frame, after routines that play sounds there.
  int Order() const override { return 1000; }
  void Attach(World& world) override { world_ = &world; }
  void EndOfFrame(World& world) override;

  // The device; a world starts with a recording device. Null installs a new recording device.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& Device() { return *device_; }
  // The device if it is the recording one, else null.
  RecordingAudioDevice* Recorder();

  // Cached for the world's lifetime. A missing or bad file is logged once and gives null.
  AudioClipPtr LoadClip(std::string_view contentPath);
  // A mixer resource ("Audio/Effects"), shared by everything that names it.
  AudioMixerPtr LoadMixer(std::string_view resourcePath);
  // "Audio/Effects" (its first group) or "Audio/Effects:Hits". Null, logged, when missing.
  AudioMixerGroupPtr LoadGroup(std::string_view reference);

  // The global listener volume, 0..1, over everything.
  float ListenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  // Pauses the device's output (the game in the background); voices keep their places.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }

  int PlayingVoiceCount() const;
  // What the device was given at the end of the last frame.
  const VoiceSnapshot& LastSnapshot() const { return snapshot_; }

 private:
  friend class AudioSource;
  enum class State { Free, Playing, Ended, Stopping };
  struct Voice {
    uint32_t id = 0;
    State state = State::Free;
    AudioSource* source = nullptr;  // null once stopped
    AudioClipPtr clip;
    float volumeScale = 1.0f;
    bool oneShot = false;
    bool fresh = true;      // started this frame: not yet heard
    double position = 0.0;  // frames at kMixRate
    double linger = 0.0;    // real seconds left in the snapshot after ending or stopping
    float gainLeft = 0.0f, gainRight = 0.0f, pitch = 1.0f;  // as last computed
  };

  uint32_t Start(AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot);
  void StopVoice(uint32_t id);
  void StopSource(const AudioSource& source);
  bool VoicePlaying(uint32_t id) const;
  bool SourcePlaying(const AudioSource& source) const;
  void Compute(Voice& v) const;
  void Notify(const Voice& v, VoiceEvent::Kind kind) const;
  Voice* FreeSlot();

  World* world_ = nullptr;
  std::unique_ptr<AudioDevice> device_;
  std::array<Voice, kMaxVoices> voices_{};
  uint32_t nextId_ = 1;
  float listenerVolume_ = 1.0f;
  bool paused_ = false;
  VoiceSnapshot snapshot_;
  std::map<std::string, AudioClipPtr, std::less<>> clips_;
  std::map<std::string, AudioMixerPtr, std::less<>> mixers_;
};

// The global listener volume of the current world.
namespace AudioListener {
float Volume();
void SetVolume(float volume);
}  // namespace AudioListener

}  // namespace engine
