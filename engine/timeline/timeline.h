// Timelines: a scripted sequence (an intro) of tracks over one time line, loaded from
// content/animation/timelines/<Name>.json. Animation tracks play clips on their bound object at
// given times, activation tracks show their object during given spans, call tracks call an
// operation by name with an int argument at given times. Tracks are bound to objects by name in the
// scene (TimelinePlayer.bindings); an unbound track acts on the player's own object.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/controller.h"
#include "engine/core/system.h"

namespace engine {

class Resources;

struct TimelineClip {
  std::shared_ptr<const AnimationClip> clip;
  float start = 0.0f;     // seconds on the time line
  float duration = 0.0f;  // seconds it plays (default: the clip's length at its speed)
  float speed = 1.0f;
  float clipIn = 0.0f;  // seconds into the clip it starts at
};

struct TimelineCall {
  float time = 0.0f;
  std::string operation;
  int argument = 0;
};

struct TimelineTrack {
  enum class Kind { Animation, Activation, Calls };
  Kind kind = Kind::Animation;
  std::string name;
  std::vector<TimelineClip> clips;              // animation: in time order, not overlapping
  std::vector<std::pair<float, float>> active;  // activation: [from, to) spans
  std::vector<TimelineCall> calls;              // calls: in time order
};

enum class TimelineWrap { Once, Loop, Hold };

struct TimelineAsset {
  std::string name;
  float length = 0.0f;
  TimelineWrap wrap = TimelineWrap::Once;
  std::vector<TimelineTrack> tracks;
};

struct TimelineLoad {
  std::shared_ptr<const TimelineAsset> timeline;
  std::string error;
};
TimelineLoad LoadTimeline(const nlohmann::json& doc, const std::string& name, const ClipSource& clips);

// The timelines a world has loaded (each parsed and checked once; a refused one logged once).
class TimelineLibrary final : public System {
 public:
  std::shared_ptr<const TimelineAsset> Timeline(World& world, std::string_view name);
  static std::string TimelineFile(std::string_view name) {
    return "animation/timelines/" + std::string(name) + ".json";
  }

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const TimelineAsset>>> loaded_;
};

}  // namespace engine
