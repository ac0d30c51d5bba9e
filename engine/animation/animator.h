// The animation state machine component. It runs a controller (content/animation/controllers/
// <controller>.json) on its object: parameters, layers of states with clips or blends, transitions,
// sub-machines, state behaviours, animation events, a pose for the humanoid bones (and any other
// animated transform) and the root-motion step. The animation system updates every enabled
// animator once per frame in the Animate phase; one update runs, per animator:
//   1. a state asked for by Play since the last update starts (the states playing are left)
//   2. for each layer, in order:
//      a. the playing states advance (normalized time keeps growing on looping states: 2.5 is half
//         way through the third cycle); the events their clips pass fire, once per pass: a state
//         that is the source of a transition has stopped firing (it was left when the transition
//         began)
//      b. a transition whose crossfade is over completes: the source state's OnStateExit
//      c. transitions are evaluated: any-state ones first (also during a transition, which they
//         interrupt), then the current state's in file order (not during a transition); the first
//         whose exit time and conditions hold begins (at most one per layer and update). Triggers it
//         tests are consumed. Beginning: OnStateMachineExit for each sub-machine left, then for a
//         crossfade the destination's OnStateEnter (the source exits when the crossfade ends), or
//         for an instant change the source's OnStateExit and then the destination's OnStateEnter
//      d. OnStateUpdate of each state playing
//   3. consumed triggers reset (so every layer of one update sees the same parameters)
//   4. the pose is sampled, layers mixed, and written to the bones' and paths' transforms
//   5. root motion (layer 0): the step is computed; OnStateMove of each playing state, then
//      OnAnimationMove of every enabled component of the object, may apply, undo or replace it
//      (ApplyBuiltinRootMotion, UndoRootMotion, SetRootMotion); a step still pending afterwards is
//      applied when applyRootMotion is set.
// Game code calling into an animator from inside these moments is safe: Play waits for the next
// update, parameter changes are seen by whatever is evaluated after them, and an animator disabled
// or destroyed by a moment stops its update there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/avatar.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class StateMachineBehaviour;
struct AnimatedProperty;

struct AnimatorStateInfo {
  int fullPathHash = 0;   // AnimatorHash("<layer>.<sub-machine>...<state>")
  int shortNameHash = 0;  // AnimatorHash("<state>")
  std::string_view name, fullPath;
  float normalizedTime = 0.0f;
  float length = 0.0f;  // seconds of one pass at speed 1 (a blend's is the weighted mean of its clips')
  float speed = 1.0f;   // the state's speed times its speed parameter
  bool loop = false;
  bool valid = false;  // false when the layer or the controller is missing
  bool IsName(std::string_view n) const { return valid && (n == name || n == fullPath); }
};

class Animator : public Component, public AnimationClient {
 public:
  Animator();
  ~Animator() override;

  // Data-set fields.
  std::string controller;       // controller name: content/animation/controllers/<name>.json
  std::string avatar;           // avatar name (content/animation/avatars/<name>.json); empty: by bone names
  bool applyRootMotion = true;  // apply the root-motion step no component took care of
  bool unscaledTime = false;    // advance by real time, unaffected by the time scale
  float speed = 1.0f;           // playback speed of the whole machine
  // Scenery only (a crowd, a swaying lantern: nothing the game reads or waits on): update once every
  // this many frames, by the time gone since, to spare the frame. Animators of one interval take
  // turns, so their cost spreads over the frames. 1 (the default): every frame.
  int frameInterval = 1;

  static int StringToHash(std::string_view name) { return AnimatorHash(name); }

  // Parameters. Unknown names and wrong types log once per animator and name, and are ignored.
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  void SetFloat(int hash, float value);
  void SetInteger(int hash, int value);
  void SetBool(int hash, bool value);
  void SetTrigger(int hash);
  void ResetTrigger(int hash);
  float GetFloat(int hash) const;
  int GetInteger(int hash) const;
  bool GetBool(int hash) const;

  // States. Play starts the state (by short name, full path, or either hash) at the next update, at
  // a normalized time; layer -1 is the first layer that has such a state. An unknown state logs.
  void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  // In a crossfade the current state is its source; after an interruption (or a transition of a
  // state to itself) the source has been left and both read the destination.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  int LayerCount() const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // Binding. SetController starts over at the default states (after leaving the states playing).
  // Rebind finds the bones and animated paths again (after children were moved in or out) and
  // takes their current local values as the rest pose for channels a clip does not key.
  bool SetController(std::string_view name);
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }
  void SetAvatar(std::shared_ptr<const AvatarDef> def) { avatar_ = std::move(def); }
  const std::shared_ptr<const AvatarDef>& GetAvatar() const { return avatar_; }
  void Rebind();
  Transform* GetBoneTransform(HumanBone bone) const;

  // The pose after the last update: local values per slot (the humanoid bones first, indexed by
  // HumanBone, then the controller's animated paths). Bones are written to their transforms too.
  // Slots no clip of the controller keys hold the rest pose taken when the animator last bound.
  const std::vector<SlotValue>& Pose() const { return pose_; }
  const SlotValue* BonePose(HumanBone bone) const;

  // Root motion of this update, in world space. Valid from the root-motion moment of an update
  // until the next update; reads zero after UndoRootMotion.
  Vec3 DeltaPosition() const { return deltaPosition_; }
  Quat DeltaRotation() const { return deltaRotation_; }
  // Applies the step to the object's transform, once.
  void ApplyBuiltinRootMotion();
  // Takes an applied step back, or drops a pending one.
  void UndoRootMotion();
  // Replaces the step (an applied one is taken back first); it is pending again.
  void SetRootMotion(const Vec3& deltaPosition, const Quat& deltaRotation);

  // One update of dt seconds (the animation system calls it; tests may too).
  void Update(float dt);

  void AnimationUpdate(float scaledDelta, float realDelta) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Playing {
    int state = -1;
    double time = 0.0;      // normalized
    double prevTime = 0.0;  // before this update's advance
    bool fresh = true;      // its next pass includes its start
    bool entered = false;   // OnStateEnter has run
  };
  struct Layer {
    Playing current, next;
    bool inTransition = false;
    bool frozen = false;  // the source was left; the crossfade starts from frozenPose
    float elapsed = 0.0f, duration = 0.0f;
    float weight = 1.0f;
    int pendingState = -1;
    double pendingTime = 0.0;
    // The pose holds still: the state it was sampled for, which poses the same at any later time
    // (a one-shot clip past its end, a clip of one key per channel, an empty state); -1 otherwise.
    int stillState = -1;
    // The motion pose holds a whole sample of (with the rest pose where it keys nothing): sampling it
    // again needs only its moving tracks. Null after a crossfade, a blend of several motions or a
    // Rebind wrote into it.
    const MotionDef* heldMotion = nullptr;
    // The parameters' version at which no any-state condition held (kNever: not known). It holds
    // until one of the parameters those conditions read changes.
    uint64_t anyStateQuiet = kNever;
    // The version at which the transitions of stateQuietState all failed on their conditions alone
    // (each exit time reached for good: a one-shot state's, once passed, stays passed).
    uint64_t stateQuiet = kNever;
    int stateQuietState = -1;
    // The version at which the transitions of conditionsQuietState without an exit time all failed.
    uint64_t conditionsQuiet = kNever;
    int conditionsQuietState = -1;
    std::vector<SlotValue> pose, frozenPose, scratch;
    std::vector<int> overrides;  // slots an upper layer writes (its mask and what its clips key)
  };
  struct StateRun {
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
  };
  enum class Moment { Enter, Update, Move, Exit };

  void Bind();
  void Setup();
  void Unbind(bool notify);
  const StateDef& StateOf(int l, int state) const { return controller_->layers[size_t(l)].states[size_t(state)]; }
  float ParamValue(int index) const;
  void SampleMotion(const MotionDef& m, double time, std::vector<SlotValue>& out) const;
  int ParameterIndex(int hash, ParameterType type, bool warn) const;
  // Logs a fault with a parameter once per hash; a message that must be built is built only when
  // Warned says it has not been reported yet.
  bool Warned(int hash) const;
  void Warn(int hash, std::string_view what) const;
  bool Known(std::string_view name, int hash) const;
  // Parameter writes go through here, so that what depends on the parameters alone (blend weights,
  // any-state conditions) is worked out again only after one of them changed.
  template <class T>
  void Change(int index, T& slot, T value) {
    if (slot == value) return;
    slot = value;
    paramStamps_[size_t(index)] = ++paramsVersion_;
  }
  static constexpr uint64_t kNever = ~uint64_t(0);
  // Whether none of the parameters changed after version `at` (kNever: never known).
  bool UnchangedSince(const std::vector<int>& parameters, uint64_t at) const {
    if (at == kNever) return false;
    for (const int p : parameters)
      if (paramStamps_[size_t(p)] > at) return false;
    return true;
  }

  bool ApplyPendingPlay(int l);
  bool Advance(int l, float dt);
  bool FireEvents(int l, const Playing& p);
  bool Evaluate(int l);
  bool Begin(int l, const TransitionDef& t, int destination);
  bool Leave(int l, const Playing& p, int destination);
  bool Notify(int l, const Playing& p, Moment moment);
  void Stage(const TransitionDef& t);
  bool NotifyMachineExit(int l, int state, int destination);
  bool Alive() const;
  // Whether this update can only move time on: every layer holds a finished one-shot clip's pose,
  // with no behaviours, no transition under way or possible until a parameter changes, nothing to
  // play, and a pose nothing asked to write again.
  bool Dormant();  // DormantNow, remembered for StillDormant
  bool DormantNow() const;
  bool StillDormant() const;
  bool ConditionsHold(const TransitionDef& t) const;
  bool ExitTimeReached(const TransitionDef& t, const Playing& p, int l) const;
  void Consume(const TransitionDef& t);
  int ResolveTarget(int l, Target target, int depth);
  int EnterMachine(int l, int machine, int depth);

  float StateSpeed(const StateDef& s) const;
  float StateLength(const StateDef& s) const;
  void SpeedAndLength(const StateDef& s, float& speed, float& length) const;  // both, kept per version
  void Weights(const StateDef& s) const;
  void SampleState(const StateDef& s, double time, std::vector<SlotValue>& out) const;
  bool StillAt(const StateDef& s, double time) const;
  // The motion a state's pose is, alone, from the rest pose (one clip, or a blend with all its
  // weight on one); null otherwise.
  const MotionDef* SoleMotion(const StateDef& s) const;
  enum class Sampled { Same, Moving, Whole };  // the pose as it was; only its moving slots; anew
  Sampled SampleLayer(int l);
  void WritePose(bool whole);
  void RewritePose();  // the pose is unchanged: writes only what something else changed since
  // The pose to the transforms: every slot when `whole`, else the slots marked moved this update,
  // and on the others only what something else changed since it was last put.
  void PutPose(bool whole);
  void RootMotion(float dt);
  void QuietRootMotion();
  void MoveComponents();  // OnAnimationMove of the object's other enabled components
  RootStep StateRoot(const StateDef& s, double from, double to) const;
  AnimatorStateInfo InfoOf(int l, const Playing& p) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const AvatarDef> avatar_;
  struct Param {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  std::vector<Param> params_;
  std::vector<uint64_t> paramStamps_;  // per parameter, paramsVersion_ when its value last changed
  std::vector<Layer> layers_;
  std::vector<std::vector<StateRun>> states_;     // [layer][state]
  std::vector<std::vector<StateRun>> graveyard_;  // behaviours unbound mid-update, freed at the next
  std::vector<int> consumed_;                     // triggers to reset at the end of the update
  std::vector<int> staged_;                       // triggers of entry and exit choices being resolved
  std::vector<Handle<GameObject>> slotObjects_;
  std::vector<Handle<Component>> slotComponents_;  // for value slots
  std::vector<SlotValue> rest_, pose_;
  std::vector<int> writtenSlots_;  // the controller's slots that some clip keys, in slot order
  struct SlotWrite {
    int slot = 0;
    uint8_t channels = 0;  // kRotation | kPosition | kScale, as the controller's clips key them
    const AnimatedProperty* property = nullptr;
  };
  static constexpr uint8_t kRotation = 1, kPosition = 2, kScale = 4;
  std::vector<SlotWrite> writes_;      // writtenSlots_ with what to write on each
  std::vector<uint8_t> slotChannels_;  // per slot, the channels written (0: none)
  // Per write, the rotation the transform stored (normalized) when the slot's rotation was last
  // put, so a held pose can be checked against the transform without normalizing it again.
  struct Shown {
    Quat held{1.0f, 0.0f, 0.0f, 0.0f};
    bool known = false;
  };
  std::vector<Shown> shown_;
  std::vector<uint64_t> movedAt_;  // per slot, the update (updateCount_) whose sample moved it
  uint64_t updateCount_ = 0;
  // The parameters' version and bind serial at which Dormant() last held: it holds again until one
  // of them changes, something is played or a layer weight changes.
  uint64_t dormantVersion_ = kNever;
  int dormantSerial_ = -1;
  mutable std::vector<SlotValue> motionScratch_;
  mutable std::vector<float> weights_;            // scratch blend weights
  mutable const StateDef* weightsFor_ = nullptr;  // the state weights_ holds, at weightsVersion_
  mutable uint64_t weightsVersion_ = 0;
  mutable const StateDef* rateFor_ = nullptr;  // the state rateSpeed_ and rateLength_ are for...
  mutable uint64_t rateVersion_ = kNever;      // ...at this parameters' version
  mutable float rateSpeed_ = 0.0f, rateLength_ = 1.0f;
  uint64_t paramsVersion_ = 0;   // bumps whenever a parameter's value changes
  int bindSerial_ = 0;           // bumps on every Rebind (the rest pose may have changed)
  int poseBind_ = -1;            // bindSerial_ when pose_ was last written whole
  bool weightsChanged_ = false;  // a layer weight changed since the pose was last written whole
  int intervalTurn_ = 0;         // frames until the next update, with frameInterval > 1
  bool intervalStarted_ = false;
  uint64_t noMoversAt_ = 0;  // the hierarchy version at which no other component had OnAnimationMove
  float pendingScaled_ = 0.0f, pendingReal_ = 0.0f;  // time gone since the last update, for frameInterval
  mutable std::vector<int> warned_;                  // hashes already reported
  std::vector<const AnimationEvent*> silentEvents_;  // events that found no receiver, reported once
  std::string boundController_;                      // the name the current controller was loaded by
  bool bound_ = false;
  bool avatarLoaded_ = false;
  int serial_ = 0;  // bumps on every bind, so an update can tell it was rebound under it
  int updateSerial_ = 0;
  bool inUpdate_ = false;
  // An update under way, from its start to the end of the scope: what game code asks of the animator
  // meanwhile waits for it, and a rebind under it is seen by the serial.
  struct UpdateScope {
    explicit UpdateScope(Animator& a) : animator(a) {
      a.inUpdate_ = true;
      a.updateSerial_ = a.serial_;
    }
    ~UpdateScope() { animator.inUpdate_ = false; }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
    Animator& animator;
  };
  Vec3 deltaPosition_{0.0f};
  Quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool rootPending_ = false, rootApplied_ = false;
  RootStep rootStep_;

  // The lean update (animator_lean.cpp), for the many small animators (an interface label, a gauge,
  // a crowd row, a camera shake at rest): one layer, playing one clip or nothing, where nothing but
  // time can happen. Chosen at the end of each full update for the next ones; it holds while the
  // parameters, the binding, the pose's binding and the state stay as they were and nothing was
  // played, and only up to the normalized time at which a transition could begin.
  struct LeanPlan {
    uint64_t version = kNever;         // paramsVersion_ when chosen (a new controller moves it on too)
    int bind = -1;                     // bindSerial_ then
    int state = -1;                    // the state of layer 0 it is for; -1: no lean update
    double speed = 1.0, length = 1.0;  // the state's speed and length, as the advance reads them
    double until = 0.0;                // the normalized time it must stay below (an exit time, an event)
    double stillFrom = 0.0;            // the normalized time from which its pose holds still
  };
  LeanPlan lean_;
  void ChooseLean();
  bool LeanUpdate(float dt);  // false: the full update must run (nothing was done)
  void LeanSample(const StateDef& s, double time);
  void LeanWrite();
  friend class AnimationSystem;
};

}  // namespace engine
