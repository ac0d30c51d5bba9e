// Timeline playback: per update, every track is run over the stretch of time the update covers.
#include "engine/timeline/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Plays a timeline by moving a clock and applying each track to its object. Enabling adds the
// player to the AnimationSystem; Play fetches the asset, resets one TrackRun per track and runs
// the moment 0. After that AnimationUpdate advances time_, cuts the step at the timeline's end
// according to the wrap mode and passes each stretch to Run. Calls and clip events may stop or
// destroy the player, so the code tests a handle to itself before it reads its members again.
const Registration<TimelinePlayer> kTimelinePlayer("TimelinePlayer", [](auto& t) {
  t.Field("timeline", &TimelinePlayer::timeline);
  t.Field("bindings", &TimelinePlayer::bindings);
  t.Field("playOnEnable", &TimelinePlayer::playOnEnable);
  t.Field("unscaledTime", &TimelinePlayer::unscaledTime);
  t.Operation("Play", &TimelinePlayer::PlayFromStart);
  t.Operation("Stop", &TimelinePlayer::Stop);
});
}  // namespace

bool TimelinePlayer::Play() {
  // Comparing names picks up a changed timeline field; otherwise a replay reuses the asset already
  // held.
  if (!asset_ || asset_->name != timeline)
    asset_ = timeline.empty() ? nullptr : world().GetSystem<TimelineLibrary>().Timeline(world(), timeline);
  if (!asset_) {
    playing_ = false;
    return false;
  }
  // Cleared before the resize so that every run starts fresh; resize alone would keep the old
  // entries.
  runs_.clear();
  runs_.resize(asset_->tracks.size());
  time_ = 0.0;
  playing_ = true;
  // Including the start makes calls at time 0 fire. playing_ must already be true, as Run gives up
  // after a call when it is false.
  Run(0.0, 0.0, true);
  return true;
}

void TimelinePlayer::Stop() { playing_ = false; }

void TimelinePlayer::Bind(std::string_view track, GameObject* object) {
  for (auto& b : bindings) {
    if (b.track == track) {
      b.object = Handle<GameObject>(object);
      return;
    }
  }
  bindings.push_back({std::string(track), Handle<GameObject>(object)});
}

void TimelinePlayer::OnEnable() {
  world().GetSystem<AnimationSystem>().Add(*this, 2);
  if (playOnEnable) Play();
}

void TimelinePlayer::OnDisable() {
  playing_ = false;
  if (AnimationSystem* s = world().FindSystem<AnimationSystem>()) s->Remove(*this);
}

GameObject* TimelinePlayer::BoundObject(const TimelineTrack& track) {
  for (const auto& b : bindings)
    if (b.track == track.name) return b.object.Get();  // bound to an object that has gone: nothing
  return &gameObject();
}

void TimelinePlayer::AnimationUpdate(float scaledDelta, float realDelta) {
  if (!playing_ || !asset_) return;
  const double length = double(asset_->length);
  const double from = time_;
  // Negative deltas count as 0, which keeps the rule that Run never goes backwards.
  double to = time_ + double(std::max(0.0f, unscaledTime ? realDelta : scaledDelta));
  Handle<Component> self(this);
  // A held timeline stays at its length: from and to are then equal, so its calls do not repeat
  // while the last pose is applied again.
  if (to < length || asset_->wrap == TimelineWrap::Hold) {
    to = std::min(to, length);
    time_ = to;
    Run(from, to, false);
    return;
  }
  if (asset_->wrap == TimelineWrap::Once) {
    time_ = length;
    Run(from, length, false);
    if (self) playing_ = false;
    return;
  }
  // Looping: finish this pass, then the rest of the update from the start of the next ones.
  if (!Run(from, length, false) || !self || !playing_) return;
  // With length 4, a step from 3.5 to 4.5 leaves 0.5 for the new pass. A step to 13 leaves 9,
  // which fmod cuts to 1; the whole passes between are skipped along with their calls.
  double rest = to - length;
  if (rest > length) rest = std::fmod(rest, length);
  // Forgetting the entries makes each clip count as newly entered, so its events are not measured
  // from the last pass's clip time.
  for (auto& r : runs_) r.entry = -1;
  time_ = rest;
  Run(0.0, rest, true);
}

bool TimelinePlayer::Run(double from, double to, bool includeStart) {
  Handle<Component> self(this);
  // The start is normally excluded so that neighbouring updates share no moment: over 0 to 0.5 and
  // 0.5 to 1, a call at 0.5 fires only in the first.
  auto passed = [&](double t) { return (includeStart ? t >= from : t > from) && t <= to; };
  for (size_t i = 0; i < asset_->tracks.size() && i < runs_.size(); ++i) {
    const TimelineTrack& track = asset_->tracks[i];
    GameObject* object = BoundObject(track);
    if (!object) continue;
    Handle<GameObject> guard(object);
    switch (track.kind) {
      case TimelineTrack::Kind::Activation: {
        bool on = false;
        // Only the state at `to` matters, so a span lying wholly inside one update is never shown.
        for (const auto& [a, b] : track.active) on = on || (to >= double(a) && to < double(b));
        if (object->ActiveSelf() != on) object->SetActive(on);
        break;
      }
      case TimelineTrack::Kind::Calls:
        for (const auto& call : track.calls) {
          if (!passed(double(call.time))) continue;
          object->SendMessage(call.operation, call.argument);
          // The handle is tested first, because playing_ cannot be read once the player is gone.
          if (!self || !playing_) return false;
          if (!guard) break;
        }
        break;
      case TimelineTrack::Kind::Animation: {
        TrackRun& run = runs_[i];
        int entry = -1;
        for (size_t k = 0; k < track.clips.size(); ++k) {
          // No break on a match: where two clips touch, the later one wins.
          const TimelineClip& c = track.clips[k];
          // The last moment of a clip still shows it (a timeline's end holds its last pose).
          if (to >= double(c.start) && to <= double(c.start + c.duration)) entry = int(k);
        }
        if (entry < 0) {
          run.entry = -1;
          break;
        }
        const TimelineClip& c = track.clips[size_t(entry)];
        // Normalized clip time: clipIn 0.5, start 1, speed 2 and length 4 give (0.5 + 2) / 4 =
        // 0.625 at time 2.
        const double clipTime = (double(c.clipIn) + (to - double(c.start)) * double(c.speed)) / double(c.clip->length);
        const bool entered = run.entry != entry || run.binding.Root() != object;
        if (entered) run.binding.Bind(*object, c.clip);
        // A new clip starts from its clipIn, so events are covered from there even if the update
        // landed further in.
        const double clipFrom = entered ? double(c.clipIn) / double(c.clip->length) : run.clipTime;
        run.entry = entry;
        run.clipTime = clipTime;
        run.binding.Apply(clipTime);
        if (!run.binding.FireEvents(clipFrom, clipTime, entered) || !self || !playing_) return false;
        break;
      }
    }
  }
  return true;
}

}  // namespace engine
