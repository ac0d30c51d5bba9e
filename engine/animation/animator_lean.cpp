// The lean update: what an update comes to for the many small animators of a fight (an interface
// label, a gauge's needle, a crowd row, a camera shake at rest). Their controllers have one layer,
// and the state playing has one clip (or none), no behaviours, and no transition, event or root
// motion that could come due. For them the full update would walk every step of animator.h's order
// and find nothing to do in all of them but two: time moves on and the pose follows. The lean update
// does those two, the advance in the same arithmetic and the pose through the full update's own
// sampling and writing, and leaves the rest of the update's bookkeeping as the full one leaves it,
// so that whatever reads the animator, and a full update that comes after, sees no difference.
//
// When: ChooseLean, at the end of each full update, looks at the one layer as that update left it
// and writes down (lean_) what the lean update may assume, with the parameters' version, the
// controller's bind serial and the pose's bind serial at that moment. Anything that could make a
// step of the full update do something moves one of those on or leaves a mark the lean update tests
// first: a parameter set to a new value (a trigger too), Play (a pending state), a new controller,
// an override controller or a rebind, a layer weight. Then the full update runs, and chooses again
// at its end. Within a plan, time alone can bring something: an exit time coming due or an event
// of the clip (`until`, the first of them ahead); the lean update hands the update that would reach
// it to the full one before touching anything.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation/animated_property.h"
#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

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
  if (clip) {
    // The next event ahead, placed as ForEachEventBetween places it: an update whose pass reaches
    // it is a full one. A one-shot clip passes each event once, at min(time / length, 1); a
    // looping one at k + time / length in cycle k.
    const double now = L.current.time, len = double(clip->length);
    for (const AnimationEvent& e : clip->events) {
      if (!clip->loop) {
        const double at = std::min(double(e.time) / len, 1.0);
        if (at > now) until = std::min(until, at);
        continue;
      }
      double k = std::max(0.0, std::floor(now) - 1.0);
      while (k + double(e.time) / len <= now) k += 1.0;
      until = std::min(until, k + double(e.time) / len);
    }
  }
  // The pose holds still (StillAt) from: an empty state or a constant clip at once, a one-shot
  // clip from its end, a looping one never.
  const double stillFrom = !clip || clip->Constant() ? 0.0 : clip->loop ? kForever : 1.0;
  lean_ = LeanPlan{paramsVersion_, bindSerial_, state, double(StateSpeed(s)), double(StateLength(s)), until, stillFrom};
}

bool Animator::LeanUpdate(float dt) {
  // A new controller moves the parameters' version on too; the pose's bind serial and the layer
  // weights change only in a full update (a single layer's weight is not set).
  if (lean_.state < 0 || lean_.version != paramsVersion_ || lean_.bind != bindSerial_) return false;
  Layer& L = layers_[0];
  if (L.pendingState >= 0) return false;
  // The full update's advance, to the bit.
  const double time = L.current.time + double(dt) * lean_.speed / lean_.length;
  if (!(time < lean_.until)) return false;

  ++updateCount_;
  L.current.prevTime = L.current.time;
  L.current.time = time;
  if (L.stillState == L.current.state && time >= lean_.stillFrom) {
    RewritePose();  // held: checked against the targets, put back where something else moved them
  } else {
    LeanSample(StateOf(0, L.current.state), time);
    L.stillState = time >= lean_.stillFrom ? L.current.state : -1;
    LeanWrite();
  }
  // No step and no behaviours: the root-motion moment is the components' only, and once none of
  // them has it (MoveComponents), the step is applied as a zero one.
  if (noMoversAt_ == world().HierarchyVersion()) {
    deltaPosition_ = Vec3(0.0f);
    deltaRotation_ = Quat(1.0f, 0.0f, 0.0f, 0.0f);
    rootPending_ = !applyRootMotion;
    rootApplied_ = applyRootMotion;
  } else {
    // Game code runs in it: what it does to the animator is as safe as in a full update.
    const UpdateScope scope(*this);
    QuietRootMotion();
  }
  return true;
}

void Animator::LeanSample(const StateDef& s, double time) {
  // As SampleLayer samples a layer out of a crossfade: only the moving tracks when the pose holds
  // the rest of this motion already.
  Layer& L = layers_[0];
  const MotionDef* m = s.motions.empty() ? nullptr : &s.motions.front();
  if (m && m == L.heldMotion) {
    const AnimationClip& clip = *m->clip;
    clip.SampleMovingInto(clip.ClipTime(time), m->trackSlots.data(), m->propertySlots.data(), L.pose.data());
    return;
  }
  SampleState(s, time, L.pose);
  L.heldMotion = m && m->clip->movingKnown ? m : nullptr;
}

void Animator::LeanWrite() {
  // WritePose(whole) of one layer: every written slot is put, the rotations the transforms then
  // hold kept for the checks of a held pose.
  poseBind_ = bindSerial_;
  weightsChanged_ = false;
  const std::vector<SlotValue>& base = layers_[0].pose;
  const size_t n = writes_.size();
  for (size_t k = 0; k < n; ++k) {
    const SlotWrite& w = writes_[k];
    const auto i = size_t(w.slot);
    const SlotValue& v = pose_[i] = base[i];
    if (w.property) {
      if (Component* c = slotComponents_[i].Get()) w.property->set(*c, v.position.x);
      continue;
    }
    GameObject* o = slotObjects_[i].Get();
    if (!o) continue;
    Transform& t = o->transform();
    const uint8_t channels = w.channels;
    WriteSlot(t, v, channels & kRotation, channels & kPosition, channels & kScale);
    if (channels & kRotation) shown_[k] = Shown{t.LocalRotation(), true};
  }
}

}  // namespace engine
