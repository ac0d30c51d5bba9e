// The player's three options (sound effects, music, vibration): applied to the audio mixers and the
// haptic service, stored in the persistent store, and shown on the settings panel's option buttons,
// each of which has two children named "On" and "Off" of which exactly one is shown. The stored
// options are applied on the controller's first frame; the buttons call the toggles by name.
// An option counts as on while its mixer's "Volume" is above -40 dB, so a mixer turned down by
// something else reads as off.
#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace game {

class SettingsController : public engine::Component {
 public:
  static constexpr float kOnVolume = 0.0f;     // dB
  static constexpr float kOffVolume = -80.0f;  // dB: silence
  static constexpr float kOnThreshold = -40.0f;

  void OnCreate() override;
  void OnStart() override;

  void SetSoundEffect(bool on);
  void SetMusic(bool on);
  void SetHaptic(bool on);
  void ToggleSoundEffect();
  void ToggleMusic();
  void ToggleHaptic();
  bool IsSoundEffectEnabled() const;
  bool IsMusicEnabled() const;
  static bool IsHapticEnabled() { return HapticEnabled; }

  // Test fixtures: no controller, vibration option off, as at program start.
  static void ResetStatics();

  // The most recently created settings controller.
  static engine::Handle<SettingsController> instance;
  static bool HapticEnabled;

  engine::AudioMixerPtr soundEffectMixer;
  engine::AudioMixerPtr soundEffectMixerUnscaled;
  engine::AudioMixerPtr musicMixer;
  engine::AudioMixerPtr musicMixerUnscaled;
  engine::Handle<engine::GameObject> soundBtn;
  engine::Handle<engine::GameObject> musicBtn;
  engine::Handle<engine::GameObject> hapticBtn;
};

}  // namespace game
