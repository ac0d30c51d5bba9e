// The timeline player: plays a timeline on the objects its tracks are bound to. Updated by the
// animation system after the animators and clip players, so what it animates wins for the frame.
// Calls and clip events fire once per pass over their time, like animation events. When a
// timeline that plays once reaches its end, its last moment is shown and it stops; a held one stays
// on its last moment until stopped; a looping one starts over. Turned off, the player stops.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/clip_binding.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/timeline/timeline.h"

namespace engine {

struct TimelineBinding {
  std::string track;
  Handle<GameObject> object;
  template <class B>
  static void DescribeFields(B& b) {
    b.Field("track", &TimelineBinding::track);
    b.Field("object", &TimelineBinding::object);
  }
};

class TimelinePlayer : public Component, public AnimationClient {
 public:
  // Data-set fields.
  std::string timeline;                   // content/animation/timelines/<name>.json
  std::vector<TimelineBinding> bindings;  // track name to object
  bool playOnEnable = false;
  bool unscaledTime = false;

  bool Play();  // from the start; false when the timeline cannot be loaded
  void Stop();  // what it animated stays as it is
  bool IsPlaying() const { return playing_; }
  double Time() const { return time_; }
  void Bind(std::string_view track, GameObject* object);
  void PlayFromStart() { Play(); }  // the operation "Play"

  void AnimationUpdate(float scaledDelta, float realDelta) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct TrackRun {
    int entry = -1;         // the animation clip playing, or -1
    double clipTime = 0.0;  // its normalized time at the last update
    ClipBinding binding;
  };
  GameObject* BoundObject(const TimelineTrack& track);
  // Runs every track from time `from` to `to` (to >= from, within one pass over the time line).
  bool Run(double from, double to, bool includeStart);

  std::shared_ptr<const TimelineAsset> asset_;
  std::vector<TrackRun> runs_;
  double time_ = 0.0;
  bool playing_ = false;
};

}  // namespace engine
