// Mixer assets: building from JSON and the exposed parameters.
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/mix.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Builds a mixer from JSON as a tree of groups, each with a volume in decibels and a pitch factor,
// and lets code change chosen ones through exposed parameter names. Loading refuses the whole
// document at the first fault, while out-of-range volumes and pitches are clamped instead. Setting
// a parameter changes only the group's live value; the loaded value is kept beside it for
// ClearFloat. The effective gain and pitch are computed on each call by walking up the parents, so
// a change to a group reaches everything below it at once.
float ClampVolume(float db) { return std::clamp(db, -80.0f, 20.0f); }
float ClampPitch(float p) { return std::clamp(p, 0.01f, 10.0f); }

}  // namespace

float AudioMixerGroup::EffectiveGain() const {
  // Gains are multiplied rather than decibels added: a sum would let a parent at +20 dB lift a
  // group at -80 dB to -60 dB.
  float gain = 1.0f;
  // Each group at -80 dB silences everything below it, whatever its ancestors add.
  for (const AudioMixerGroup* g = this; g; g = g->parent_) gain *= DecibelsToGain(g->volume_);
  return gain;
}

float AudioMixerGroup::EffectivePitch() const {
  // Only each group's own pitch is clamped, not the product: 0.5 under 2 gives 1, but 10 under 10
  // gives 100.
  float pitch = 1.0f;
  for (const AudioMixerGroup* g = this; g; g = g->parent_) pitch *= g->pitch_;
  return pitch;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& doc, std::string name) {
  auto fail = [&](const std::string& reason) -> std::shared_ptr<AudioMixer> {
    Log::Error("Bad audio mixer {}: {}", name, reason);
    return nullptr;
  };
  if (!doc.is_object()) return fail("expected an object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "groups" && it.key() != "exposed") return fail("unknown key \"" + it.key() + "\"");
  const auto groups = doc.find("groups");
  if (groups == doc.end() || !groups->is_array() || groups->empty()) return fail("\"groups\" must be a non-empty list");

  auto mixer = std::shared_ptr<AudioMixer>(new AudioMixer());
  mixer->name_ = name;
  // Sized once before filling, since the parent links set below point into this storage and
  // growing it later would leave them dangling.
  mixer->groups_.resize(groups->size());
  std::vector<std::string> parents(groups->size());
  for (size_t i = 0; i < groups->size(); ++i) {
    const auto& g = (*groups)[i];
    const std::string place = "/groups/" + std::to_string(i);
    if (!g.is_object() || !g.contains("name") || !g["name"].is_string()) return fail(place + ": a group needs a name");
    AudioMixerGroup& group = mixer->groups_[i];
    group.mixer_ = mixer.get();
    group.name_ = g["name"].get<std::string>();
    // Names must be unique because parents, exposed parameters and FindGroup all look groups up by
    // name alone.
    for (size_t j = 0; j < i; ++j)
      if (mixer->groups_[j].name_ == group.name_) return fail(place + ": a second group named \"" + group.name_ + "\"");
    for (auto it = g.begin(); it != g.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name") continue;
      if (key == "parent") {
        if (!it->is_string()) return fail(place + "/parent: expected a group name");
        parents[i] = it->get<std::string>();
      } else if (key == "volume" || key == "pitch") {
        if (!it->is_number()) return fail(place + "/" + key + ": expected a number");
        (key == "volume" ? group.volume_ : group.pitch_) =
            key == "volume" ? ClampVolume(it->get<float>()) : ClampPitch(it->get<float>());
      } else {
        return fail(place + ": unknown key \"" + key + "\"");
      }
    }
    // Taken after clamping, so a volume of 30 in the file is restored by ClearFloat as 20.
    group.assetVolume_ = group.volume_;
    group.assetPitch_ = group.pitch_;
  }
  if (!parents[0].empty()) return fail("/groups/0: the first group is the root and has no parent");
  for (size_t i = 1; i < parents.size(); ++i) {
    const std::string place = "/groups/" + std::to_string(i);
    // A group that names no parent hangs directly under the first group, so every chain of parents
    // ends there.
    if (parents[i].empty()) parents[i] = mixer->groups_[0].name_;
    // Parents must come earlier in the list, which also rules out cycles.
    AudioMixerGroup* parent = nullptr;
    // Only groups before i are searched, so each step up lowers the index and the walks in
    // EffectiveGain and EffectivePitch must end. A child listed before its parent is refused.
    for (size_t j = 0; j < i; ++j)
      if (mixer->groups_[j].name_ == parents[i]) parent = &mixer->groups_[j];
    if (!parent) return fail(place + "/parent: no earlier group named \"" + parents[i] + "\"");
    mixer->groups_[i].parent_ = parent;
  }

  if (const auto exposed = doc.find("exposed"); exposed != doc.end()) {
    if (!exposed->is_object()) return fail("\"exposed\" must be an object");
    for (auto it = exposed->begin(); it != exposed->end(); ++it) {
      const std::string place = "/exposed/" + it.key();
      const auto& e = it.value();
      // With both keys known to be present, a size of exactly 2 rules out any extra key.
      if (!e.is_object() || !e.contains("group") || !e["group"].is_string() || !e.contains("property") ||
          !e["property"].is_string() || e.size() != 2)
        return fail(place + ": expected { \"group\": name, \"property\": \"volume\" or \"pitch\" }");
      Exposed x;
      x.name = it.key();
      const auto* group = mixer->FindGroup(e["group"].get<std::string>());
      if (!group) return fail(place + "/group: no group named \"" + e["group"].get<std::string>() + "\"");
      // Stored as an index into the groups; the pointer difference from the start of the array
      // gives it.
      x.group = int(group - mixer->groups_.data());
      const std::string property = e["property"].get<std::string>();
      if (property == "volume") x.property = Property::Volume;
      else if (property == "pitch") x.property = Property::Pitch;
      else return fail(place + "/property: expected \"volume\" or \"pitch\"");
      mixer->exposed_.push_back(std::move(x));
    }
  }
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Simple(std::string name) {
  // Goes through the normal parser, so the result obeys the same rules as a loaded mixer, with one
  // root group whose volume and pitch are both exposed.
  return FromJson(nlohmann::json::parse(R"({"groups":[{"name":"Master"}],
      "exposed":{"Volume":{"group":"Master","property":"volume"},"Pitch":{"group":"Master","property":"pitch"}}})"),
                  std::move(name));
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view groupName) {
  for (auto& g : groups_)
    if (g.name_ == groupName) return &g;
  return nullptr;
}

const AudioMixer::Exposed* AudioMixer::Find(std::string_view parameter) const {
  for (const auto& e : exposed_)
    if (e.name == parameter) return &e;
  // Each missing name is warned about once per mixer, so a caller that asks every frame does not
  // flood the log. This records the name even when called from a const getter.
  if (std::find(warned_.begin(), warned_.end(), parameter) == warned_.end()) {
    warned_.emplace_back(parameter);
    Log::Warning("Audio mixer {} exposes no parameter \"{}\"", name_, parameter);
  }
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  const Exposed* e = Find(parameter);
  if (!e) return false;
  AudioMixerGroup& g = groups_[size_t(e->group)];
  // An out-of-range value is clamped and still counts as success: setting a volume to 30 stores 20
  // and returns true.
  if (e->property == Property::Volume) g.volume_ = ClampVolume(value);
  else g.pitch_ = ClampPitch(value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const Exposed* e = Find(parameter);
  // For an unknown parameter the caller's value is left untouched, so it can hold a default
  // beforehand.
  if (!e) return false;
  const AudioMixerGroup& g = groups_[size_t(e->group)];
  value = e->property == Property::Volume ? g.volume_ : g.pitch_;
  return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
  float v = 0.0f;
  if (!GetFloat(parameter, v)) return std::nullopt;
  return v;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  const Exposed* e = Find(parameter);
  if (!e) return false;
  AudioMixerGroup& g = groups_[size_t(e->group)];
  // Two exposed names may refer to the same property of one group; clearing either resets it for
  // both.
  if (e->property == Property::Volume) g.volume_ = g.assetVolume_;
  else g.pitch_ = g.assetPitch_;
  return true;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
  std::vector<std::string> names;
  // The order is that in which FromJson walked the "exposed" object, which nlohmann::json sorts by
  // key by default.
  for (const auto& e : exposed_) names.push_back(e.name);
  return names;
}

}  // namespace engine
