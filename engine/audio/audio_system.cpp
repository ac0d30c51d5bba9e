// The audio system: voices, caches, listener and the hand-over to the device.
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/recording_device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// How long an ended voice stays listed so that a device with latency plays it to its end.
constexpr double kEndedLingerSeconds = 0.5;
// How long a stopped voice stays listed at zero gain: longer than the device's gain ramp.
constexpr double kStopLingerSeconds = 0.05;

}  // namespace

AudioSystem::AudioSystem() : device_(std::make_unique<RecordingAudioDevice>()) {}
AudioSystem::~AudioSystem() = default;

// Keeps `device_` non-null, which the rest of the class relies on when it calls the device
// unchecked. The new device is told the current pause state, since it missed earlier SetPaused
// calls.
void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<RecordingAudioDevice>();
  device_->SetPaused(paused_);
}

RecordingAudioDevice* AudioSystem::Recorder() { return dynamic_cast<RecordingAudioDevice*>(device_.get()); }

AudioClipPtr AudioSystem::LoadClip(std::string_view contentPath) {
  // A cached null counts as a hit, so a path that failed is not tried again.
  if (auto it = clips_.find(contentPath); it != clips_.end()) return it->second;
  // The device in place at the first load decides when samples are converted; later requests get
  // the cached clip whatever the device is then.
  const AudioClip::Conversion conversion =
      device_->MixesSamples() ? AudioClip::Conversion::AtLoad : AudioClip::Conversion::OnFirstUse;
  AudioClipPtr clip = world_ ? AudioClip::Load(world_->resources(), contentPath, conversion) : nullptr;
  clips_.emplace(std::string(contentPath), clip);  // failures too: one log line per path
  return clip;
}

AudioMixerPtr AudioSystem::LoadMixer(std::string_view resourcePath) {
  if (auto it = mixers_.find(resourcePath); it != mixers_.end()) return it->second;
  AudioMixerPtr mixer;
  if (world_) {
    if (auto doc = world_->resources().LoadResource(resourcePath))
      mixer = AudioMixer::FromJson(*doc, std::string(resourcePath));
  }
  mixers_.emplace(std::string(resourcePath), mixer);
  return mixer;
}

// Splits at the first colon: in "Audio/Effects:Hits" it is at index 13, giving mixer
// "Audio/Effects" and group "Hits". Without a colon, substr(0, npos) takes the whole string and
// the root group is used.
AudioMixerGroupPtr AudioSystem::LoadGroup(std::string_view reference) {
  const size_t colon = reference.find(':');
  AudioMixerPtr mixer = LoadMixer(reference.substr(0, colon));
  if (!mixer) return nullptr;
  AudioMixerGroup* group =
      colon == std::string_view::npos ? &mixer->Master() : mixer->FindGroup(reference.substr(colon + 1));
  if (!group) {
    Log::Error("Audio mixer {} has no group \"{}\"", mixer->Name(), reference.substr(colon + 1));
    return nullptr;
  }
  return AudioMixerGroupPtr(mixer, group);  // shares the mixer's ownership
}

void AudioSystem::SetListenerVolume(float volume) { listenerVolume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::SetPaused(bool paused) {
  paused_ = paused;
  device_->SetPaused(paused);
}

int AudioSystem::PlayingVoiceCount() const {
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.state == State::Playing; }));
}

// Refreshes gains and pitch from the live source, its mixer group and the listener volume. Start
// calls it for the opening event, and EndOfFrame for each voice it lists.
void AudioSystem::Compute(Voice& v) const {
  if (v.state == State::Stopping) {
    // Only the gains drop; the pitch stays, so the device can keep advancing the sound while it
    // fades.
    v.gainLeft = v.gainRight = 0.0f;
    return;
  }
  if (v.state != State::Playing || !v.source) return;  // an ended voice keeps what it had
  const AudioSource& s = *v.source;
  float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(v.volumeScale, 0.0f) * listenerVolume_;
  float pitch = std::clamp(s.pitch, 0.0f, 10.0f);
  if (s.output) {
    gain *= s.output->EffectiveGain();
    pitch *= s.output->EffectivePitch();
  }
  const float pan = std::clamp(s.panStereo, -1.0f, 1.0f);
  // Pan only turns down the opposite side. With gain 0.5 and pan 0.5, left is 0.5 * 0.5 = 0.25 and
  // right stays 0.5, because 1 + pan is capped at 1. At the centre both sides get the full gain.
  v.gainLeft = gain * std::min(1.0f, 1.0f - pan);
  v.gainRight = gain * std::min(1.0f, 1.0f + pan);
  v.pitch = pitch;
}

// Reports both what was asked for and what results: `volume` is the source's volume times the
// scale, while `gain` is the louder side after mute, mixer, listener volume and pan. Call it while
// the voice still has its source, or the source's values are left at their defaults.
void AudioSystem::Notify(const Voice& v, VoiceEvent::Kind kind) const {
  VoiceEvent e;
  e.kind = kind;
  e.voice = v.id;
  e.clip = v.clip.get();
  e.source = v.source;
  if (v.source) {
    e.volume = std::clamp(v.source->volume, 0.0f, 1.0f) * std::max(v.volumeScale, 0.0f);
    e.pitch = v.source->pitch;
    e.loop = !v.oneShot && v.source->loop;
  }
  e.gain = std::max(v.gainLeft, v.gainRight);
  e.effectivePitch = v.pitch;
  if (world_) {
    e.gameTime = world_->time().time;
    e.frame = world_->time().frameCount;
  }
  device_->OnVoiceEvent(e);
}

// Returns a cleared slot, or null when every slot holds a playing clip voice, since those are not
// displaced.
AudioSystem::Voice* AudioSystem::FreeSlot() {
  for (auto& v : voices_)
    if (v.state == State::Free) return &v;
  // Full: end a voice that is only lingering, else the oldest one-shot.
  Voice* victim = nullptr;
  for (auto& v : voices_)
    if (v.state == State::Ended || v.state == State::Stopping) victim = &v;
  if (!victim) {
    for (auto& v : voices_)
      if (v.oneShot && (!victim || v.id < victim->id)) victim = &v;
    if (victim) Log::Debug("Audio: {} voices playing, cutting the oldest one-shot", kMaxVoices);
  }
  if (victim) *victim = Voice{};
  return victim;
}

// The clip must not be null, as the warning below reads its name; both callers check it. Returns
// the new voice's id, or 0 when no slot could be had.
uint32_t AudioSystem::Start(AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot) {
  Voice* v = FreeSlot();
  if (!v) {
    Log::Warning("Audio: {} looping voices playing, {} not played", kMaxVoices, clip->Name());
    return 0;
  }
  v->id = nextId_++;
  v->state = State::Playing;
  v->source = &source;
  v->clip = clip;
  v->volumeScale = volumeScale;
  v->oneShot = oneShot;
  v->fresh = true;
  v->position = 0.0;
  // Must come before Notify, which copies the computed gains and pitch into the event.
  Compute(*v);
  Notify(*v, oneShot ? VoiceEvent::Kind::OneShot : VoiceEvent::Kind::Play);
  return v->id;
}

// Also cuts short a voice that has ended but still lingers, without a Stop event because it was no
// longer playing.
void AudioSystem::StopVoice(uint32_t id) {
  if (id == 0) return;
  for (auto& v : voices_) {
    if (v.id != id || v.state == State::Free || v.state == State::Stopping) continue;
    if (v.state == State::Playing) Notify(v, VoiceEvent::Kind::Stop);
    if (v.fresh) {
      // Still fresh means no snapshot has listed it, so there is nothing to fade and the slot is
      // freed at once.
      v = Voice{};  // the device never heard of it
      continue;
    }
    v.state = State::Stopping;
    // From here the voice no longer counts as its source's, and nothing reads the source through
    // it, so the source may go away during the fade.
    v.source = nullptr;
    v.linger = kStopLingerSeconds;
  }
}

// Matches playing and ended voices alike. Those already stopping have a null source and are passed
// over.
void AudioSystem::StopSource(const AudioSource& source) {
  for (auto& v : voices_)
    if (v.source == &source) StopVoice(v.id);
}

bool AudioSystem::VoicePlaying(uint32_t id) const {
  if (id == 0) return false;
  for (const auto& v : voices_)
    if (v.id == id) return v.state == State::Playing;
  return false;
}

// An ended voice keeps its source while it lingers, so the state must be checked too; its tail
// does not count as playing.
bool AudioSystem::SourcePlaying(const AudioSource& source) const {
  for (const auto& v : voices_)
    if (v.source == &source && v.state == State::Playing) return true;
  return false;
}

// Advances each voice by the frame's real time, frees those whose linger has run out, and packs
// the rest into the snapshot for the device. While paused dt is 0, so positions and lingers both
// stand still.
void AudioSystem::EndOfFrame(World& world) {
  const double dt = paused_ ? 0.0 : double(world.time().unscaledDeltaTime);
  snapshot_.count = 0;
  for (auto& v : voices_) {
    if (v.state == State::Free) continue;
    if (v.state == State::Playing && v.fresh) {
      // Not advanced this time, so the first snapshot that lists a voice has it at position 0.
      v.fresh = false;  // heard from now on
    } else if (v.state == State::Playing) {
      // The frame just past played at the pitch the device was given at the end of the last one.
      v.position += dt * kMixRate * v.pitch;
      const double length = double(v.clip->Frames());
      // Read live: switching `loop` off lets the current pass run to its end, after which the
      // voice ends.
      const bool loops = !v.oneShot && v.source && v.source->loop;
      if (v.position >= length) {
        if (loops) {
          // Keeps the overshoot so the loop stays in time: position 1050 in a 1000-frame clip
          // becomes 50.
          v.position = std::fmod(v.position, length);
        } else {
          v.state = State::Ended;
          v.linger = kEndedLingerSeconds;
        }
      }
    } else {
      // With 0.02 s frames, a stopped voice goes from 0.05 to 0.03 to 0.01 and is freed on the
      // third frame, after two snapshots at zero gain.
      v.linger -= dt;
      if (v.linger <= 0.0) {
        v = Voice{};
        continue;
      }
    }
    Compute(v);
    VoiceParams& p = snapshot_.voices[size_t(snapshot_.count)];
    p.id = v.id;
    p.clip = v.clip.get();
    p.gainLeft = v.gainLeft;
    p.gainRight = v.gainRight;
    p.pitch = v.pitch;
    p.loop = v.state == State::Playing && !v.oneShot && v.source && v.source->loop;
    // Holds a reference beside the raw clip pointer in `p`, so the clip outlives the voice's slot
    // for as long as this snapshot lists it.
    snapshot_.clips[size_t(snapshot_.count)] = v.clip;
    ++snapshot_.count;
  }
  // Drops references left from a longer previous snapshot. Entries are packed from the front, so
  // the first empty one ends the work: going from 5 voices to 3 resets indices 3 and 4.
  for (size_t i = size_t(snapshot_.count); i < snapshot_.clips.size() && snapshot_.clips[i]; ++i)
    snapshot_.clips[i].reset();
  device_->Submit(snapshot_, float(dt));
}

namespace AudioListener {
float Volume() {
  World* w = World::CurrentOrNull();
  // Full volume when there is no current world.
  return w ? w->GetSystem<AudioSystem>().ListenerVolume() : 1.0f;
}
void SetVolume(float volume) {
  if (World* w = World::CurrentOrNull()) w->GetSystem<AudioSystem>().SetListenerVolume(volume);
}
}  // namespace AudioListener

}  // namespace engine
