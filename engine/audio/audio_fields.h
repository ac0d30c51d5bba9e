// Field codecs for audio assets, so components name them in content: a clip by its content path
// ("sounds/punch_light_1.wav"), a mixer by its resource path ("Audio/Effects") and a mixer group as
// "Audio/Effects:Hits" (the mixer's first group when no group is named). A missing file is logged
// by the loader and leaves the field empty, as missing resources are skipped; a value of the wrong
// type refuses the file like any other field. Include where such fields are registered.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/fields.h"

namespace engine {

namespace audio_fields {
AudioClipPtr LoadClip(const std::string& path);
AudioMixerPtr LoadMixer(const std::string& path);
AudioMixerGroupPtr LoadGroup(const std::string& reference);
std::string GroupReference(const AudioMixerGroup& group);

template <class P>
bool ReadAsset(P& value, const nlohmann::json& j, LoadContext& ctx, P (*load)(const std::string&), const char* what) {
  if (j.is_null()) {
    value.reset();
    return true;
  }
  if (!j.is_string()) return ctx.Fail(std::string("expected ") + what + " or null"), false;
  value = load(j.get<std::string>());
  return true;
}
}  // namespace audio_fields

template <>
struct FieldCodec<AudioClipPtr> {
  static const char* Kind() { return "audio clip"; }
  static bool Read(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx) {
    return audio_fields::ReadAsset(v, j, ctx, &audio_fields::LoadClip, "a sound file path");
  }
  static nlohmann::json Show(const AudioClipPtr& v) { return v ? nlohmann::json(v->Name()) : nlohmann::json(); }
};

template <>
struct FieldCodec<AudioMixerPtr> {
  static const char* Kind() { return "audio mixer"; }
  static bool Read(AudioMixerPtr& v, const nlohmann::json& j, LoadContext& ctx) {
    return audio_fields::ReadAsset(v, j, ctx, &audio_fields::LoadMixer, "a mixer resource path");
  }
  static nlohmann::json Show(const AudioMixerPtr& v) { return v ? nlohmann::json(v->Name()) : nlohmann::json(); }
};

template <>
struct FieldCodec<AudioMixerGroupPtr> {
  static const char* Kind() { return "audio mixer group"; }
  static bool Read(AudioMixerGroupPtr& v, const nlohmann::json& j, LoadContext& ctx) {
    return audio_fields::ReadAsset(v, j, ctx, &audio_fields::LoadGroup, "\"Mixer/Path:Group\"");
  }
  static nlohmann::json Show(const AudioMixerGroupPtr& v) {
    return v ? nlohmann::json(audio_fields::GroupReference(*v)) : nlohmann::json();
  }
};

}  // namespace engine
