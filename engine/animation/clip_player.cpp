// The clip player's playback.
#include "engine/animation/clip_player.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Drives a ClipBinding through time for one component. Play binds a clip, resets the position and
// poses the object at once; AnimationUpdate, called while the component is registered with the
// animation system, then moves the position on, writes the pose and fires the events passed over.
// Position is counted in passes of the clip, not seconds, so 1.5 on a looping clip is halfway
// through the second pass.
const Registration<ClipPlayer> kClipPlayer("ClipPlayer", [](auto& t) {
  t.Field("clip", &ClipPlayer::clip);
  t.Field("playAutomatically", &ClipPlayer::playAutomatically);
  t.Field("unscaledTime", &ClipPlayer::unscaledTime);
  t.Field("speed", &ClipPlayer::speed);
  t.Operation("Play", &ClipPlayer::PlayFromStart);
  t.Operation("Stop", &ClipPlayer::Stop);
});
}  // namespace

bool ClipPlayer::Load(std::string_view name) {
  // A clip already bound under this name is kept, with the transforms found for it.
  if (const AnimationClip* c = binding_.Clip(); c && c->name == name) return true;
  auto c = world().GetSystem<AnimationSystem>().Clip(world().resources(), name);
  if (!c) return false;
  binding_.Bind(gameObject(), std::move(c));
  return true;
}

bool ClipPlayer::Play() { return Play(clip); }

bool ClipPlayer::Play(std::string_view clipName) {
  if (clipName.empty() || !Load(clipName)) {
    playing_ = false;
    return false;
  }
  // Play() passes a view of this very member, so a separate string is built before assigning.
  clip = std::string(clipName);
  time_ = 0.0;
  fresh_ = true;
  playing_ = true;
  binding_.Apply(0.0);
  return true;
}

bool ClipPlayer::Play(std::shared_ptr<const AnimationClip> loaded) {
  if (!loaded) return false;
  clip = loaded->name;
  binding_.Bind(gameObject(), std::move(loaded));
  time_ = 0.0;
  fresh_ = true;
  playing_ = true;
  binding_.Apply(0.0);
  return true;
}

void ClipPlayer::Stop() { playing_ = false; }

void ClipPlayer::Sample(float seconds) {
  if (!binding_.Clip() && !clip.empty()) Load(clip);
  const AnimationClip* c = binding_.Clip();
  if (!c) return;
  // Leaves time_ alone: 0.5 s of a 2 s clip poses at 0.25.
  binding_.Apply(double(seconds) / double(c->length));
}

float ClipPlayer::Time() const {
  const AnimationClip* c = binding_.Clip();
  return c ? c->ClipTime(time_) : 0.0f;
}

void ClipPlayer::OnEnable() {
  world().GetSystem<AnimationSystem>().Add(*this, 1);
  if (playAutomatically && !clip.empty()) Play();
}

void ClipPlayer::OnDisable() {
  playing_ = false;
  if (AnimationSystem* s = world().FindSystem<AnimationSystem>()) s->Remove(*this);
}

void ClipPlayer::AnimationUpdate(float scaledDelta, float realDelta) {
  const AnimationClip* c = binding_.Clip();
  if (!playing_ || !c) return;
  const double from = time_;
  // A negative speed holds the position instead of running backwards.
  time_ += double(std::max(0.0f, (unscaledTime ? realDelta : scaledDelta) * speed)) / double(c->length);
  // Lets the first update after Play include events placed exactly at the start.
  const bool includeStart = fresh_;
  fresh_ = false;
  // Settled before events fire, so a handler at the end already sees the player stopped.
  if (!c->loop && time_ >= 1.0) {
    time_ = 1.0;
    playing_ = false;
  }
  binding_.Apply(time_);
  binding_.FireEvents(from, time_, includeStart);
}

}  // namespace engine
