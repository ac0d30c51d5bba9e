// A sound player on a scene object: its clip, volume, pitch, stereo pan and looping, played into a
// mixer group (or straight to the listener). Play restarts the source's clip; one-shots are extra
// voices that overlap it and each other. Stop, and disabling the source or its object, silence every
// voice of the source. Volume, pitch, pan and loop are read live every frame, so a change reaches
// sounds already playing (a pitch set before a one-shot stays for all later ones).
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  // Fields (from content).
  AudioClipPtr clip;          // "sounds/punch_light_1.wav"
  AudioMixerGroupPtr output;  // "Audio/Effects:Hits"; none plays straight to the listener
  float volume = 1.0f;        // 0..1
  float pitch = 1.0f;         // 0 (held) .. 10; 2 plays an octave up in half the time
  float panStereo = 0.0f;     // -1 left .. 1 right
  bool loop = false;
  bool mute = false;
  bool playOnEnable = false;  // plays `clip` each time the source is enabled

  // Starts `clip` from its beginning (again, if it was playing). Nothing when there is no clip or the
  // source is not active and enabled (logged).
  void Play();
  // Plays a clip once at volume * volumeScale, overlapping whatever the source plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
  void Stop();
  // Whether any voice of the source (its clip or a one-shot) is still playing.
  bool IsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint32_t voice_ = 0;  // the voice of `clip`
};

}  // namespace engine
