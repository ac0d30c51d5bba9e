// The lean update: what an update comes to for the many small animators of a fight (an interface
// label, a gauge's needle, a crowd row, a camera shake at rest). Their controllers have one layer,
// and the state playing has one clip (or none), no behaviours, and no transition, event or root
// motion that could come due. For them the full update would walk every step of animator.h's order
// and find nothing to do in all of them but two: time moves on and the pose follows. The lean update
// does those two, in the same arithmetic, and the rest of the update's bookkeeping as the full one
// leaves it, so that whatever reads the animator, and a full update that comes after, sees no
// difference.
//
// When: ChooseLean, at the end of each full update, looks at the one layer as that update left it
// and writes down (lean_) what the lean update may assume, with the parameters' version, the
// controller's bind serial and the pose's bind serial at that moment. Anything that could make a
// step of the full update do something moves one of those on or leaves a mark the lean update tests
// first: a parameter set to a new value (a trigger too), Play (a pending state), a new controller,
// an override controller or a rebind, a layer weight. Then the full update runs, and chooses again
// at its end. Within a plan, time alone can bring something: an exit time coming due (`until`) or,
// on a one-shot clip, an event still ahead (`quietFrom`); the lean update hands those updates to the
// full one before touching anything.
#include <algorithm>
#include <limits>

#include "engine/animation/animated_property.h"
#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

void Animator::ChooseLean() {
  lean_.state = -1;
  if (!controller_ || layers_.size() != 1 || weightsChanged_ || poseBind_ != bindSerial_) return;
  const Layer& L = layers_[0];
  // A state just entered or played fires the events at its start: the full update does that.
  if (L.pendingState >= 0 || L.inTransition || !L.current.entered || L.current.fresh) return;
  const int state = L.current.state;
  if (!states_[0][size_t(state)].behaviours.empty()) return;
  const LayerDef& def = controller_->layers[0];
  const StateDef& s = def.states[size_t(state)];
  if (s.motions.size() > 1) return;  // a blend: its weights, its heaviest clip's events
  const AnimationClip* clip = s.motions.empty() ? nullptr : s.motions.front().clip.get();
  if (clip && controller_->hasRootMotion && clip->HasRootMotion()) return;
  // Any-state transitions test parameters only: none held at a version the parameters they read
  // have not moved past.
  if (!UnchangedSince(def.anyStateParameters, L.anyStateQuiet)) return;
  double until = kForever;
  const bool stateQuiet = L.stateQuietState == state && UnchangedSince(s.conditionParameters, L.stateQuiet);
  if (!stateQuiet) {
    const bool conditionsQuiet =
        L.conditionsQuietState == state && UnchangedSince(s.conditionParameters, L.conditionsQuiet);
    for (const TransitionDef& t : s.transitions) {
      if (!t.hasExitTime) {
        if (!conditionsQuiet) return;
        continue;
      }
      // A looping state's exit times come round every cycle; one already reached is tested again
      // on every update.
      if (s.loop || L.current.time >= double(t.exitTime)) return;
      until = std::min(until, double(t.exitTime));
    }
  }
  double quietFrom = 0.0;
  if (clip && !clip->events.empty()) {
    if (clip->loop) return;
    // A one-shot clip passes an event at min(time / length, 1) once: after the last, none.
    for (const AnimationEvent& e : clip->events)
      quietFrom = std::max(quietFrom, std::min(double(e.time) / double(clip->length), 1.0));
  }
  lean_ = LeanPlan{paramsVersion_, serial_, bindSerial_, state, until, quietFrom};
}

bool Animator::LeanUpdate(float dt) {
  if (lean_.state < 0 || lean_.version != paramsVersion_ || lean_.serial != serial_ || lean_.bind != bindSerial_ ||
      poseBind_ != bindSerial_ || weightsChanged_)
    return false;
  Layer& L = layers_[0];
  if (L.pendingState >= 0 || L.inTransition || L.current.state != lean_.state) return false;
  const StateDef& s = StateOf(0, L.current.state);
  // The full update's advance, to the bit.
  const double time = L.current.time + double(dt) * double(StateSpeed(s)) / double(StateLength(s));
  if (!(time < lean_.until) || L.current.time < lean_.quietFrom) return false;

  inUpdate_ = true;
  updateSerial_ = serial_;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{inUpdate_};
  consumed_.clear();
  rootStep_ = {};
  L.current.prevTime = L.current.time;
  L.current.time = time;
  if (L.stillState == L.current.state && StillAt(s, time)) {
    RewritePose();
  } else {
    const bool whole = LeanSample(s, time);
    L.stillState = StillAt(s, time) ? L.current.state : -1;
    WritePose(whole);
  }
  QuietRootMotion();  // no step, no behaviours: the components' moment only
  return true;
}

bool Animator::LeanSample(const StateDef& s, double time) {
  Layer& L = layers_[0];
  std::vector<SlotValue>& out = L.pose;
  if (s.motions.empty()) {
    for (const int i : writtenSlots_) out[size_t(i)] = rest_[size_t(i)];
    L.heldMotion = nullptr;
    return true;
  }
  const MotionDef& m = s.motions.front();
  const AnimationClip& clip = *m.clip;
  if (&m == L.heldMotion) {
    // As the full update's SampleLayer: only the moving tracks, marked for writing.
    clip.SampleMovingInto(clip.ClipTime(time), m.trackSlots.data(), m.propertySlots.data(), out.data());
    for (const uint32_t k : clip.movingTracks) movedAt_[size_t(m.trackSlots[k])] = updateCount_;
    for (const uint32_t k : clip.movingProperties) movedAt_[size_t(m.propertySlots[k])] = updateCount_;
    return false;
  }
  for (const int i : m.restSlots) out[size_t(i)] = rest_[size_t(i)];
  clip.SampleInto(clip.ClipTime(time), m.trackSlots.data(), m.propertySlots.data(), out.data());
  L.heldMotion = clip.movingKnown ? &m : nullptr;
  return true;
}

}  // namespace engine
