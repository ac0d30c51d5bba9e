// Audio mixers: data assets with a tree of groups that sources play into. Each group has a volume in
// decibels and a pitch; a group's sound passes through its ancestors, so their volumes add up (in dB)
// and their pitches multiply. Named parameters ("Volume", "Pitch") are exposed by the asset and
// set and read by name at run time, the way the game's settings and slow motion drive the mix.
//
// Resource file (content/resources/<path>.json):
//   { "groups": [ { "name": "Master", "volume": 0, "pitch": 1 },
//                 { "name": "Hits", "parent": "Master", "volume": -3 } ],
//     "exposed": { "Volume": { "group": "Master", "property": "volume" },
//                  "Pitch":  { "group": "Master", "property": "pitch" } } }
// The first group is the root (no parent). Volumes are clamped to [-80, 20] dB, pitches to [0.01, 10].
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& Name() const { return name_; }
  AudioMixer& mixer() const { return *mixer_; }
  AudioMixerGroup* Parent() const { return parent_; }
  float VolumeDecibels() const { return volume_; }
  float Pitch() const { return pitch_; }
  // Through the group and all its ancestors: the linear gain (0 once the sum reaches -80 dB) and
  // the pitch factor.
  float EffectiveGain() const;
  float EffectivePitch() const;

 private:
  friend class AudioMixer;
  AudioMixer* mixer_ = nullptr;
  AudioMixerGroup* parent_ = nullptr;
  std::string name_;
  float volume_ = 0.0f, pitch_ = 1.0f;
  float assetVolume_ = 0.0f, assetPitch_ = 1.0f;
};

class AudioMixer {
 public:
  AudioMixer() = default;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Builds a mixer from its resource JSON; null (logged with the file and the reason) when malformed.
  static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& doc, std::string name);
  // A mixer with one group "Master" exposing "Volume" and "Pitch" (for code and tests).
  static std::shared_ptr<AudioMixer> Simple(std::string name);

  const std::string& Name() const { return name_; }
  AudioMixerGroup& Master() { return groups_.front(); }
  AudioMixerGroup* FindGroup(std::string_view groupName);
  const std::vector<AudioMixerGroup>& Groups() const { return groups_; }

  // Exposed parameters. SetFloat is false (logged once per name) when the mixer exposes no such
  // parameter; values are clamped to the property's range.
  bool SetFloat(std::string_view parameter, float value);
  bool GetFloat(std::string_view parameter, float& value) const;
  std::optional<float> GetFloat(std::string_view parameter) const;
  // Back to the asset's value.
  bool ClearFloat(std::string_view parameter);
  std::vector<std::string> ExposedParameters() const;

 private:
  enum class Property { Volume, Pitch };
  struct Exposed {
    std::string name;
    int group = 0;
    Property property = Property::Volume;
  };
  const Exposed* Find(std::string_view parameter) const;

  std::string name_;
  std::vector<AudioMixerGroup> groups_;  // fixed once built: groups point at each other
  std::vector<Exposed> exposed_;
  mutable std::vector<std::string> warned_;
};

// Groups are handed out as shared pointers that keep their mixer alive.
using AudioMixerPtr = std::shared_ptr<AudioMixer>;
using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

}  // namespace engine
