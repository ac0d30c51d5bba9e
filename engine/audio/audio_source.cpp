// Audio sources, their registration, and the loaders behind the audio field codecs.
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_fields.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Restarts only the source's own clip: the old clip voice is stopped first, while its one-shots
// keep sounding. The stop also happens when `clip` is empty, so clearing `clip` and calling this
// silences the old sound.
void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("Audio source on {} cannot play while it is disabled", gameObject().Name());
    return;
  }
  AudioSystem& audio = world().GetSystem<AudioSystem>();
  audio.StopVoice(voice_);
  // Zero means no voice, either because there is no clip or because Start found no slot; StopVoice
  // ignores it.
  voice_ = clip ? audio.Start(*this, clip, 1.0f, false) : 0;
}

// The voice id is dropped, so a one-shot can't be stopped singly; StopSource finds it through its
// source pointer.
void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Debug("Audio source on {}: a one-shot without a clip", gameObject().Name());
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("Audio source on {} cannot play while it is disabled", gameObject().Name());
    return;
  }
  world().GetSystem<AudioSystem>().Start(*this, oneShot, volumeScale, true);
}

void AudioSource::Stop() {
  voice_ = 0;
  world().GetSystem<AudioSystem>().StopSource(*this);
}

bool AudioSource::IsPlaying() const { return world().GetSystem<AudioSystem>().SourcePlaying(*this); }

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

namespace audio_fields {
namespace {
// Null when no world is current; the loaders below then return null.
AudioSystem* Audio() {
  World* w = World::CurrentOrNull();
  return w ? &w->GetSystem<AudioSystem>() : nullptr;
}
}  // namespace
AudioClipPtr LoadClip(const std::string& path) { return Audio() ? Audio()->LoadClip(path) : nullptr; }
AudioMixerPtr LoadMixer(const std::string& path) { return Audio() ? Audio()->LoadMixer(path) : nullptr; }
AudioMixerGroupPtr LoadGroup(const std::string& reference) { return Audio() ? Audio()->LoadGroup(reference) : nullptr; }
// The inverse of LoadGroup, relying on LoadMixer passing the resource path as the mixer's name.
// The root group is written in the long form too, as in "Audio/Effects:Master".
std::string GroupReference(const AudioMixerGroup& group) { return group.mixer().Name() + ":" + group.Name(); }
}  // namespace audio_fields

namespace {
// Content refers to fields and operations by these strings, so renaming one breaks the content
// that uses it.
const Registration<AudioSource> kAudioSource("AudioSource", [](auto& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("output", &AudioSource::output);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("panStereo", &AudioSource::panStereo);
  t.Field("loop", &AudioSource::loop);
  t.Field("mute", &AudioSource::mute);
  t.Field("playOnEnable", &AudioSource::playOnEnable);
  t.Operation("Play", &AudioSource::Play);
  t.Operation("Stop", &AudioSource::Stop);
});
}  // namespace

}  // namespace engine
