// The player's options: mixers, vibration, store and the option buttons.
#include "game/core/settings_controller.h"

#include "engine/audio/audio_fields.h"
#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/haptics/haptics.h"
#include "game/core/player_prefs.h"

namespace game {

engine::Handle<SettingsController> SettingsController::instance;
bool SettingsController::HapticEnabled = false;

namespace {

void SetVolume(const engine::AudioMixerPtr& mixer, bool on) {
  if (mixer) mixer->SetFloat("Volume", on ? SettingsController::kOnVolume : SettingsController::kOffVolume);
}

// Shows the button's "On" child and hides its "Off" child when on, the reverse when off. A button or
// child that is missing is skipped.
void ShowOption(const engine::Handle<engine::GameObject>& button, bool on) {
  engine::GameObject* b = button.Get();
  if (!b) return;
  if (engine::Transform* t = b->transform().Find("On")) t->gameObject().SetActive(on);
  if (engine::Transform* t = b->transform().Find("Off")) t->gameObject().SetActive(!on);
}

// The option is on while the mixer's volume is above the threshold. Without a mixer (or without the
// parameter) the stored option answers instead, so the toggle still flips what the player sees.
bool MixerSaysOn(const engine::AudioMixerPtr& mixer, const char* key) {
  if (mixer) {
    if (auto v = mixer->GetFloat("Volume")) return *v > SettingsController::kOnThreshold;
  }
  return ReadStoredInt(key) == 1;
}

}  // namespace

void SettingsController::OnCreate() { instance = this; }

void SettingsController::OnStart() {
  SetSoundEffect(ReadStoredInt(PrefKeys::SoundEffectSetting) == 1);
  SetMusic(ReadStoredInt(PrefKeys::MusicSetting) == 1);
  SetHaptic(ReadStoredInt(PrefKeys::HapticSetting) == 1);
}

void SettingsController::SetSoundEffect(bool on) {
  SetVolume(soundEffectMixer, on);
  SetVolume(soundEffectMixerUnscaled, on);
  PlayerPrefs().SetInt(PrefKeys::SoundEffectSetting, on ? 1 : 0);
  ShowOption(soundBtn, on);
}

void SettingsController::SetMusic(bool on) {
  SetVolume(musicMixer, on);
  SetVolume(musicMixerUnscaled, on);
  PlayerPrefs().SetInt(PrefKeys::MusicSetting, on ? 1 : 0);
  ShowOption(musicBtn, on);
}

void SettingsController::SetHaptic(bool on) {
  if (engine::Haptics* h = engine::Haptics::Current()) h->SetEnabled(on);
  HapticEnabled = on;
  PlayerPrefs().SetInt(PrefKeys::HapticSetting, on ? 1 : 0);
  ShowOption(hapticBtn, on);
}

void SettingsController::ToggleSoundEffect() { SetSoundEffect(!IsSoundEffectEnabled()); }
void SettingsController::ToggleMusic() { SetMusic(!IsMusicEnabled()); }
void SettingsController::ToggleHaptic() { SetHaptic(!HapticEnabled); }

bool SettingsController::IsSoundEffectEnabled() const {
  return MixerSaysOn(soundEffectMixer, PrefKeys::SoundEffectSetting);
}
bool SettingsController::IsMusicEnabled() const { return MixerSaysOn(musicMixer, PrefKeys::MusicSetting); }

void SettingsController::ResetStatics() {
  instance.Reset();
  HapticEnabled = false;
}

namespace {
const engine::Registration<SettingsController> kSettingsController("SettingsController", [](auto& t) {
  t.Field("soundEffectMixer", &SettingsController::soundEffectMixer);
  t.Field("soundEffectMixerUnscaled", &SettingsController::soundEffectMixerUnscaled);
  t.Field("musicMixer", &SettingsController::musicMixer);
  t.Field("musicMixerUnscaled", &SettingsController::musicMixerUnscaled);
  t.Field("soundBtn", &SettingsController::soundBtn);
  t.Field("musicBtn", &SettingsController::musicBtn);
  t.Field("hapticBtn", &SettingsController::hapticBtn);
  t.Operation("ToggleSoundEffect", &SettingsController::ToggleSoundEffect);
  t.Operation("ToggleMusic", &SettingsController::ToggleMusic);
  t.Operation("ToggleHaptic", &SettingsController::ToggleHaptic);
});
}  // namespace

}  // namespace game
