// The animator's update: pending plays, time, events, transitions, behaviour moments, pose and root
// motion, in the order documented in animator.h.
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/animated_property.h"
#include "engine/animation/behaviour.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

const engine::Registration<Animator> kAnimator("Animator", [](auto& t) {
  t.Field("controller", &Animator::controller);
  t.Field("avatar", &Animator::avatar);
  t.Field("applyRootMotion", &Animator::applyRootMotion);
  t.Field("unscaledTime", &Animator::unscaledTime);
  t.Field("speed", &Animator::speed);
  t.Field("frameInterval", &Animator::frameInterval);
});

// The quaternions q and -q are the same rotation. When the dot product is negative, b is negated
// first so that the blend takes the short way round. A component-wise mix is shorter than unit
// length, hence the normalize.
Quat Nlerp(const Quat& a, const Quat& b, float u) {
  const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return glm::normalize(Quat(a.w + (sign * b.w - a.w) * u, a.x + (sign * b.x - a.x) * u, a.y + (sign * b.y - a.y) * u,
                             a.z + (sign * b.z - a.z) * u));
}

// The masks given to Mix are built in Setup from kRotation, kPosition and kScale, so these bits
// have to agree with those.
constexpr uint8_t kRotationChannel = 1, kPositionChannel = 2, kScaleChannel = 4;

// Mixes the channels the controller writes; the others hold the rest pose in every pose.
void Mix(SlotValue& a, const SlotValue& b, float u, uint8_t channels) {
  if (channels & kRotationChannel) a.rotation = Nlerp(a.rotation, b.rotation, u);
  if (channels & kPositionChannel) a.position += (b.position - a.position) * u;
  if (channels & kScaleChannel) a.scale += (b.scale - a.scale) * u;
}

// Poses are worked on only in the slots some clip of the controller keys (`slots`, in slot order):
// the others hold the rest pose, are never written to a transform, and stay as they were bound.
void CopySlots(std::vector<SlotValue>& a, const std::vector<SlotValue>& b, const std::vector<int>& slots) {
  for (const int i : slots) a[size_t(i)] = b[size_t(i)];
}

// Blends b into a over the written slots. The ends are special cases: at 0 or below a is left
// untouched, and at 1 or above b is copied exactly, with no rounding from the mix.
template <class Writes>
void MixAll(std::vector<SlotValue>& a, const std::vector<SlotValue>& b, float u, const Writes& writes) {
  if (u <= 0.0f) return;
  if (u >= 1.0f) {
    // Copies whole slots, whatever channels they write. That is harmless because an unkeyed
    // channel holds the rest value in both poses.
    for (const auto& w : writes) a[size_t(w.slot)] = b[size_t(w.slot)];
    return;
  }
  for (const auto& w : writes) Mix(a[size_t(w.slot)], b[size_t(w.slot)], u, w.channels);
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// ---- lifetime and binding ----------------------------------------------------------------------

void Animator::AnimationUpdate(float scaledDelta, float realDelta) {
  // An interval of 1, 0 or less means an update on each frame, with no time saved up.
  if (frameInterval <= 1) {
    Update(unscaledTime ? realDelta : scaledDelta);
    return;
  }
  // Every frameInterval-th frame, by the time gone since; the first update comes at once, and the
  // next after a turn of its own, so the animators of one interval do not all update together.
  pendingScaled_ += scaledDelta;
  // Both clocks are saved up, whichever is in use, so switching unscaledTime between two updates
  // still gives the full time gone on the chosen clock.
  pendingReal_ += realDelta;
  // With an interval of 3 the counter goes 3, 2, 1 over two skipped frames, and the third brings
  // it to 0 and updates.
  if (intervalStarted_ && --intervalTurn_ > 0) return;
  if (intervalStarted_) {
    intervalTurn_ = frameInterval;
  } else {
    intervalStarted_ = true;
    // The remainder is 0 to frameInterval - 1, so the wait is 1 to frameInterval frames. Three
    // animators of interval 3 taking turns 0, 1 and 2 wait 1, 2 and 3 frames, then keep that
    // spacing.
    intervalTurn_ = 1 + world().GetSystem<AnimationSystem>().NextTurn() % frameInterval;
  }
  const float dt = unscaledTime ? pendingReal_ : pendingScaled_;
  pendingScaled_ = pendingReal_ = 0.0f;
  Update(dt);
}

void Animator::OnCreate() {
  // SetController also sets bound_, so a controller given before this point is not replaced by the
  // one named in the field.
  if (!bound_) Bind();
}

void Animator::OnEnable() {
  if (!bound_) Bind();
  // Starts the interval afresh: the first update after enabling comes at once, and time saved
  // before the disable is dropped instead of being played in one jump.
  intervalStarted_ = false;
  pendingScaled_ = pendingReal_ = 0.0f;
  world().GetSystem<AnimationSystem>().Add(*this, 0);
}

void Animator::OnDisable() {
  // Unlike OnEnable, this allows for the system being absent, in which case there is no list to
  // leave.
  if (AnimationSystem* s = world().FindSystem<AnimationSystem>()) s->Remove(*this);
}

void Animator::OnDestroy() { Unbind(true); }

// Resolves the avatar and controller names through the system's caches and builds the playing
// state. Setup runs even without a controller, so that the human bones are still found.
void Animator::Bind() {
  bound_ = true;
  AnimationSystem& system = world().GetSystem<AnimationSystem>();
  // The avatar is looked up once. The flag is raised whether or not the load works, so a later
  // Bind does not try again, and an avatar_ that is already set wins over the name.
  if (!avatarLoaded_) {
    avatarLoaded_ = true;
    if (!avatar.empty() && !avatar_) avatar_ = system.Avatar(world().resources(), avatar);
  }
  boundController_ = controller;
  controller_ = controller.empty() ? nullptr : system.Controller(world().resources(), controller);
  Setup();
}

bool Animator::SetController(std::string_view name) {
  // The old controller's states must get their Exit moment while their layers and behaviours still
  // exist, so this comes before anything is replaced.
  Unbind(true);
  controller = std::string(name);
  bound_ = true;
  boundController_ = controller;
  controller_ =
      controller.empty() ? nullptr : world().GetSystem<AnimationSystem>().Controller(world().resources(), controller);
  Setup();
  // False for an empty name and for a controller that could not be loaded. Either way the animator
  // is left bound, with its bones found but nothing to play.
  return controller_ != nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  Unbind(true);
  bound_ = true;
  controller_ = std::move(c);
  // The controller field keeps its text here; only boundController_ follows the object that was
  // passed in.
  boundController_ = controller_ ? controller_->name : std::string();
  Setup();
}

// Rebuilds everything that depends on the controller: slots, parameters, layers, behaviours and
// start states. The new serial tells an update in progress that its layers are gone. The cached
// state pointers are cleared because a new state could lie at an old one's address.
void Animator::Setup() {
  ++serial_;
  ++paramsVersion_;
  weightsFor_ = nullptr;
  rateFor_ = nullptr;
  params_.clear();
  layers_.clear();
  states_.clear();
  consumed_.clear();
  silentEvents_.clear();
  // Without a controller there are still slots for the human bones, which GetBoneTransform reads.
  const size_t slots = controller_ ? controller_->slots.size() : size_t(kHumanBoneCount);
  slotObjects_.assign(slots, Handle<GameObject>());
  slotComponents_.assign(slots, Handle<Component>());
  rest_.assign(slots, SlotValue{});
  pose_.assign(slots, SlotValue{});
  motionScratch_.assign(slots, SlotValue{});
  writtenSlots_.clear();
  writes_.clear();
  slotChannels_.assign(slots, 0);
  if (controller_)
    for (size_t i = 0; i < slots; ++i) {
      const SlotDef& def = controller_->slots[i];
      // A slot that no clip keys gets no entry in writes_, so its transform is never written and
      // other code may drive it.
      if (!def.rotation && !def.position && !def.scale) continue;
      writtenSlots_.push_back(int(i));
      const uint8_t channels =
          uint8_t((def.rotation ? kRotation : 0) | (def.position ? kPosition : 0) | (def.scale ? kScale : 0));
      writes_.push_back({int(i), channels, def.property});
      slotChannels_[i] = channels;
    }
  // shown_ runs parallel to writes_, while movedAt_ is indexed by slot. PutPose relies on both
  // layouts.
  shown_.assign(writes_.size(), Shown{});
  movedAt_.assign(slots, 0);
  // Has to come before the layers are made, since their poses are copied from rest_, which Rebind
  // fills.
  Rebind();
  if (!controller_) return;

  for (const auto& p : controller_->parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  paramStamps_.assign(params_.size(), paramsVersion_);
  // At least 1, so weights_ has an element 0 even when no state has a motion.
  size_t maxMotions = 1;
  layers_.resize(controller_->layers.size());
  states_.resize(controller_->layers.size());
  for (size_t l = 0; l < layers_.size(); ++l) {
    const LayerDef& def = controller_->layers[l];
    Layer& L = layers_[l];
    L.weight = def.weight;
    L.pose = rest_;
    L.frozenPose = rest_;
    L.scratch = rest_;
    states_[l].resize(def.states.size());
    // Marks the slots keyed by some motion of this layer, in any of its states. Only those can end
    // up in the layer's overrides.
    std::vector<bool> keyed(slots, false);
    for (size_t s = 0; s < def.states.size(); ++s) {
      const StateDef& state = def.states[s];
      maxMotions = std::max(maxMotions, state.motions.size());
      for (const auto& m : state.motions) {
        for (int slot : m.trackSlots) keyed[size_t(slot)] = true;
        for (int slot : m.propertySlots) keyed[size_t(slot)] = true;
      }
      for (const auto& behaviour : state.behaviours) {
        std::string error;
        auto b = CreateBehaviour(*behaviour.type, behaviour.fields, error);
        if (!b) {
          Log::Error("Animator on \"{}\": behaviour {} refused: {}", gameObject().Name(), behaviour.place, error);
          // A refused behaviour is logged and left out; its state still plays with the behaviours
          // that could be made.
          continue;
        }
        states_[l][s].behaviours.push_back(std::move(b));
      }
    }
    // Layer 0 supplies the whole base pose and needs no override list. For the layers above, an
    // empty mask lets every keyed slot through.
    if (l > 0)
      for (size_t i = 0; i < slots; ++i)
        if (keyed[i] && (def.mask.empty() || def.mask[i])) L.overrides.push_back(int(i));
  }
  // Sized for the largest blend of the controller, so Weights can fill it for any state without
  // resizing.
  weights_.assign(maxMotions, 0.0f);
  consumed_.reserve(controller_->parameters.size());
  staged_.reserve(controller_->parameters.size());
  // The start states come from the default parameter values (entry transitions may test them).
  for (size_t l = 0; l < layers_.size(); ++l) {
    staged_.clear();
    // Machine 0 is the layer's root. If no entry leads to a state, the layer starts in state 0.
    int start = EnterMachine(int(l), 0, 0);
    if (start < 0) start = 0;
    layers_[l].current = Playing{start, 0.0, 0.0, true, false};
  }
  // Triggers that an entry transition tested are dropped here, not consumed, so choosing the start
  // states uses none of them up.
  staged_.clear();
}

// Drops the controller and all that was built from it. With notify, each state that was entered
// gets Exit first: in a live crossfade both source and destination, in a frozen one only the
// current state, as the source was left when it began.
void Animator::Unbind(bool notify) {
  if (notify && controller_) {
    // States still playing are left, so behaviours can drop what they took on entry.
    for (size_t l = 0; l < layers_.size(); ++l) {
      Layer& L = layers_[l];
      if (L.current.entered) Notify(int(l), L.current, Moment::Exit);
      if (L.inTransition && !L.frozen && L.next.entered) Notify(int(l), L.next, Moment::Exit);
      L.current.entered = false;
      L.next.entered = false;
    }
  }
  // Makes Alive() false for an update that is under way, so it returns instead of going on with
  // layers that no longer exist.
  ++serial_;
  // A behaviour may be what is running now (it changed the controller): free them later.
  if (inUpdate_)
    for (auto& layer : states_) graveyard_.push_back(std::move(layer));
  states_.clear();
  layers_.clear();
  params_.clear();
  paramStamps_.clear();
  ++paramsVersion_;
  weightsFor_ = nullptr;
  rateFor_ = nullptr;
  controller_.reset();
}

// Finds the object behind each slot and takes its present local values as the rest pose, so
// whatever the transforms hold at the time of the call becomes the rest. The raised bindSerial_
// makes the next update write the pose.
void Animator::Rebind() {
  ++bindSerial_;
  for (Layer& L : layers_) {
    // What the layers remember of their poses no longer holds once the rest pose changes; clearing
    // it forces a full sample.
    L.stillState = -1;
    L.heldMotion = nullptr;
  }
  const size_t slots = slotObjects_.size();
  for (size_t i = 0; i < slots; ++i) {
    Transform* t = nullptr;
    // The first kHumanBoneCount slots are human bones, found with the help of the avatar. Those
    // after them belong to the controller and are found by path.
    if (i < size_t(kHumanBoneCount)) {
      t = FindBone(transform(), avatar_.get(), HumanBone(i));
    } else if (controller_) {
      t = transform().Find(controller_->slots[i].path);
    }
    slotObjects_[i] = t ? Handle<GameObject>(&t->gameObject()) : Handle<GameObject>();
    const AnimatedProperty* property =
        i >= size_t(kHumanBoneCount) && controller_ ? controller_->slots[i].property : nullptr;
    // A property's single float travels in position.x of its slot, so sampling, blending and
    // layering need no separate path for it. A missing component gives 0 and an empty handle,
    // which PutPose skips.
    if (property) {
      Component* c = t ? property->ComponentOn(t->gameObject()) : nullptr;
      slotComponents_[i] = Handle<Component>(c);
      rest_[i] = SlotValue{};
      rest_[i].position.x = c ? property->get(*c) : 0.0f;
      continue;
    }
    rest_[i] = t ? SlotValue{t->LocalRotation(), t->LocalPosition(), t->LocalScale()} : SlotValue{};
  }
  pose_ = rest_;
  // The channels no clip keys hold the rest pose in every pose the layers keep.
  for (Layer& L : layers_)
    for (std::vector<SlotValue>* pose : {&L.pose, &L.frozenPose, &L.scratch})
      for (const SlotWrite& w : writes_) {
        // This has work only when layers already exist. From Setup the list is still empty, and
        // the layers copy rest_ afterwards.
        SlotValue& v = (*pose)[size_t(w.slot)];
        const SlotValue& r = rest_[size_t(w.slot)];
        if (!(w.channels & kRotation)) v.rotation = r.rotation;
        if (!(w.channels & kPosition)) v.position = r.position;
        if (!(w.channels & kScale)) v.scale = r.scale;
      }
}

// Null for a bone out of range, one that was not found, and one whose object is gone, so callers
// have to test the result.
Transform* Animator::GetBoneTransform(HumanBone bone) const {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount || size_t(i) >= slotObjects_.size()) return nullptr;
  GameObject* o = slotObjects_[size_t(i)].Get();
  return o ? &o->transform() : nullptr;
}

// Points into pose_, the animator's own blended pose, not at the transform, which other code may
// have moved since. Setup refills that array, so the pointer should not be kept across a change of
// controller.
const SlotValue* Animator::BonePose(HumanBone bone) const {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount || size_t(i) >= pose_.size()) return nullptr;
  return &pose_[size_t(i)];
}

// ---- parameters -------------------------------------------------------------------------------

bool Animator::Warned(int hash) const { return std::find(warned_.begin(), warned_.end(), hash) != warned_.end(); }

// One line per hash, since setters are often called each frame. The hash is the only key: after
// one message about it, a different complaint about the same hash stays silent.
void Animator::Warn(int hash, std::string_view what) const {
  if (Warned(hash)) return;
  warned_.push_back(hash);
  Log::Warning("Animator on \"{}\": {}", gameObject().Name(), what);
}

// The type must match exactly, so SetBool on a trigger is refused with a warning. Without a
// controller it returns -1 silently.
int Animator::ParameterIndex(int hash, ParameterType type, bool warn) const {
  if (!controller_) return -1;
  const int i = controller_->FindParameter(hash);
  if (i < 0) {
    if (warn) Warn(hash, "no such parameter");
    return -1;
  }
  if (controller_->parameters[size_t(i)].type != type) {
    // Warned is asked first so that repeated bad calls do not build the message string each time.
    if (warn && !Warned(hash))
      Warn(hash, "parameter \"" + controller_->parameters[size_t(i)].name + "\" is of another type");
    return -1;
  }
  return i;
}

// Gives any parameter as a float, so blends and speeds can be driven by ints and bools too: 3
// reads as 3.0 and true as 1.0.
float Animator::ParamValue(int index) const {
  const Param& p = params_[size_t(index)];
  switch (controller_->parameters[size_t(index)].type) {
    case ParameterType::Float:
      return p.f;
    case ParameterType::Int:
      return float(p.i);
    default:
      return p.b ? 1.0f : 0.0f;
  }
}

// By-name setters report an unknown name with the name itself (the hash setters cannot).
bool Animator::Known(std::string_view name, int hash) const {
  // Without a controller the name counts as known; the hash version called next then does nothing,
  // with no warning.
  if (!controller_ || controller_->FindParameter(hash) >= 0) return true;
  if (!Warned(hash)) Warn(hash, "no parameter \"" + std::string(name) + "\"");
  return false;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (const int h = AnimatorHash(name); Known(name, h)) SetFloat(h, value);
}
void Animator::SetInteger(std::string_view name, int value) {
  if (const int h = AnimatorHash(name); Known(name, h)) SetInteger(h, value);
}
void Animator::SetBool(std::string_view name, bool value) {
  if (const int h = AnimatorHash(name); Known(name, h)) SetBool(h, value);
}
void Animator::SetTrigger(std::string_view name) {
  if (const int h = AnimatorHash(name); Known(name, h)) SetTrigger(h);
}
void Animator::ResetTrigger(std::string_view name) {
  if (const int h = AnimatorHash(name); Known(name, h)) ResetTrigger(h);
}

float Animator::GetFloat(std::string_view name) const {
  const int h = AnimatorHash(name);
  return Known(name, h) ? GetFloat(h) : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
  const int h = AnimatorHash(name);
  return Known(name, h) ? GetInteger(h) : 0;
}
bool Animator::GetBool(std::string_view name) const {
  const int h = AnimatorHash(name);
  return Known(name, h) && GetBool(h);
}
bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(AnimatorHash(name)) >= 0;
}

void Animator::SetFloat(int hash, float value) {
  // The setters go through Change with the parameter's index instead of storing directly, because
  // the cached weights and quiet transitions depend on knowing which parameter changed since when.
  if (int i = ParameterIndex(hash, ParameterType::Float, true); i >= 0) Change(i, params_[size_t(i)].f, value);
}
void Animator::SetInteger(int hash, int value) {
  if (int i = ParameterIndex(hash, ParameterType::Int, true); i >= 0) Change(i, params_[size_t(i)].i, value);
}
void Animator::SetBool(int hash, bool value) {
  if (int i = ParameterIndex(hash, ParameterType::Bool, true); i >= 0) Change(i, params_[size_t(i)].b, value);
}
void Animator::SetTrigger(int hash) {
  // A trigger is a bool that stays raised until a transition using it is taken or ResetTrigger
  // lowers it. Setting it twice before then counts once.
  if (int i = ParameterIndex(hash, ParameterType::Trigger, true); i >= 0) Change(i, params_[size_t(i)].b, true);
}
void Animator::ResetTrigger(int hash) {
  if (int i = ParameterIndex(hash, ParameterType::Trigger, true); i >= 0) Change(i, params_[size_t(i)].b, false);
}
float Animator::GetFloat(int hash) const {
  const int i = ParameterIndex(hash, ParameterType::Float, true);
  return i >= 0 ? params_[size_t(i)].f : 0.0f;
}
int Animator::GetInteger(int hash) const {
  const int i = ParameterIndex(hash, ParameterType::Int, true);
  return i >= 0 ? params_[size_t(i)].i : 0;
}
// Looks the parameter up itself, because ParameterIndex accepts one type and this accepts two.
bool Animator::GetBool(int hash) const {
  if (!controller_) return false;
  const int i = controller_->FindParameter(hash);
  if (i < 0) return Warn(hash, "no such parameter"), false;
  // A trigger reads as a bool: set until a transition uses it.
  const ParameterType t = controller_->parameters[size_t(i)].type;
  if (t != ParameterType::Bool && t != ParameterType::Trigger) return Warn(hash, "parameter is not a bool"), false;
  return params_[size_t(i)].b;
}

// ---- states and layers ------------------------------------------------------------------------

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  // Only records the request; ApplyPendingPlay carries it out at the layer's turn in an update, so
  // the current state does not change here. A second Play on the same layer before then replaces
  // the first.
  if (!controller_) return;
  const int hash = AnimatorHash(state);
  for (int l = 0; l < int(layers_.size()); ++l) {
    // A negative layer means the first layer that has the state: if layers 1 and 2 both do, only
    // layer 1 plays it.
    if (layer >= 0 && l != layer) continue;
    const int s = controller_->FindState(l, hash);
    if (s < 0) continue;
    layers_[size_t(l)].pendingState = s;
    layers_[size_t(l)].pendingTime = std::max(0.0, double(normalizedTime));
    return;
  }
  Log::Warning("Animator on \"{}\": no state \"{}\" to play{}", gameObject().Name(), state,
               layer >= 0 ? fmt::format(" on layer {}", layer) : std::string());
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  if (!controller_) return;
  for (int l = 0; l < int(layers_.size()); ++l) {
    if (layer >= 0 && l != layer) continue;
    const int s = controller_->FindState(l, stateHash);
    if (s < 0) continue;
    layers_[size_t(l)].pendingState = s;
    layers_[size_t(l)].pendingTime = std::max(0.0, double(normalizedTime));
    return;
  }
  Log::Warning("Animator on \"{}\": no state with id {} to play", gameObject().Name(), stateHash);
}

AnimatorStateInfo Animator::InfoOf(int l, const Playing& p) const {
  AnimatorStateInfo info;
  // An empty info is returned here, without the valid flag being raised.
  if (!controller_ || p.state < 0) return info;
  const StateDef& s = StateOf(l, p.state);
  info.fullPathHash = s.fullHash;
  info.shortNameHash = s.shortHash;
  info.name = s.name;
  info.fullPath = s.fullPath;
  // Counts cycles and is not wrapped: 2.25 is a quarter of the way through a looping state's third
  // cycle.
  info.normalizedTime = float(p.time);
  SpeedAndLength(s, info.speed, info.length);
  info.loop = s.loop;
  info.valid = true;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= int(layers_.size())) return {};
  return InfoOf(layer, layers_[size_t(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= int(layers_.size())) return {};
  const Layer& L = layers_[size_t(layer)];
  if (!L.inTransition) return {};
  // In a frozen crossfade the destination has already become the current state and next is empty,
  // so both getters report the same state.
  return InfoOf(layer, L.frozen ? L.current : L.next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < int(layers_.size()) && layers_[size_t(layer)].inTransition;
}

int Animator::LayerCount() const { return int(layers_.size()); }

int Animator::GetLayerIndex(std::string_view name) const {
  if (!controller_) return -1;
  for (size_t l = 0; l < controller_->layers.size(); ++l)
    if (controller_->layers[l].name == name) return int(l);
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < int(layers_.size()) ? layers_[size_t(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Layer 0 is the base of the pose, so its weight cannot be set.
  if (layer <= 0 || layer >= int(layers_.size())) return;
  const float w = std::clamp(weight, 0.0f, 1.0f);
  // A new weight alters the result even when no layer's sample moved; the flag makes the next
  // update mix and write again.
  if (layers_[size_t(layer)].weight != w) weightsChanged_ = true;
  layers_[size_t(layer)].weight = w;
}

// ---- the update -------------------------------------------------------------------------------

bool Animator::Alive() const { return !inUpdate_ || (serial_ == updateSerial_ && IsActiveAndEnabled()); }

void Animator::Update(float dt) {
  // Behaviours that Unbind set aside because one of them might still be running are freed here, at
  // the start of a later update.
  graveyard_.clear();
  if (!controller_ || layers_.empty() || !IsActiveAndEnabled()) return;
  // Clamped at zero: a negative speed holds the animation still instead of playing it backwards.
  dt = std::max(0.0f, dt * speed);
  if (LeanUpdate(dt)) return;  // animator_lean.cpp
  lean_.state = -1;            // chosen again once this update is through
  const UpdateScope scope(*this);

  consumed_.clear();
  // Cleared on each update, since only layer 0 of a controller with root motion fills it; an old
  // step would otherwise be applied again.
  rootStep_ = {};
  // The new count makes the stamps in movedAt_ stale at once, with no need to clear the array.
  ++updateCount_;
  // StillDormant checks cheaply that an earlier verdict holds; only when it does not is the full
  // test in Dormant made.
  if (StillDormant() || Dormant()) {
    // All the full update would do: time moves on. A finished one-shot clip passes no events and
    // no root motion, its pose is the one shown, and its transitions wait on the parameters.
    for (Layer& L : layers_) {
      const StateDef& s = StateOf(int(&L - layers_.data()), L.current.state);
      L.current.prevTime = L.current.time;
      L.current.time += double(dt) * double(StateSpeed(s)) / double(StateLength(s));
    }
    // The pose is unchanged, but other code may have moved the bones since, so it is still
    // compared and put back where needed.
    RewritePose();
    QuietRootMotion();
    if (Alive()) ChooseLean();
    return;
  }
  dormantVersion_ = kNever;  // a full update may change any of what made it dormant
  for (int l = 0; l < int(layers_.size()); ++l) {
    // These steps run behaviours and event receivers, which may disable the animator or change its
    // controller. False means that has happened: layers_ may be empty, so the only right move is
    // to return.
    if (!ApplyPendingPlay(l)) return;
    // The start states chosen in Setup get their Enter here, in the first update. States reached
    // by Play or by a transition get theirs as they begin.
    if (!layers_[size_t(l)].current.entered) {
      layers_[size_t(l)].current.entered = true;
      if (!Notify(l, layers_[size_t(l)].current, Moment::Enter)) return;
    }
    if (!Advance(l, dt)) return;
    if (!Evaluate(l)) return;
    Layer& L = layers_[size_t(l)];
    const bool liveNext = L.inTransition && !L.frozen;
    // A copy, because the behaviours told about the current state could alter the layer before
    // next has its turn.
    const Playing next = L.next;
    if (!Notify(l, L.current, Moment::Update)) return;
    if (liveNext && !Notify(l, next, Moment::Update)) return;
  }
  // Triggers go down only after all layers have been evaluated, so one trigger can start a
  // transition on several layers in the same update.
  for (int i : consumed_) Change(i, params_[size_t(i)].b, false);
  consumed_.clear();

  bool changed = weightsChanged_ || poseBind_ != bindSerial_;
  // With several layers the final pose is mixed anew from all of them, and the per-slot marks in
  // movedAt_ do not describe that mix, so each slot is treated as moved.
  bool whole = changed || layers_.size() > 1;
  for (int l = 0; l < int(layers_.size()); ++l) {
    // Kept as a statement of its own: inside the || below it would be skipped once changed is
    // true, and that layer's pose would go stale.
    const Sampled sampled = SampleLayer(l);
    changed = changed || sampled != Sampled::Same;
    whole = whole || sampled == Sampled::Whole;
  }
  if (changed) {
    WritePose(whole);
  } else {
    RewritePose();
  }
  // Comes after the pose is written, so behaviours and components handling the move find the bones
  // already in this update's pose.
  RootMotion(dt);
  if (Alive()) ChooseLean();
}

// Reuses Dormant's verdict while the parameters, binding and layer weights it rested on are
// unchanged. Play alters none of those, so pending states are looked for separately.
bool Animator::StillDormant() const {
  if (dormantVersion_ != paramsVersion_ || dormantSerial_ != serial_ || weightsChanged_ || poseBind_ != bindSerial_)
    return false;
  // Only a full update changes what else Dormant tests (the states, their times past their ends).
  for (const Layer& L : layers_)
    if (L.pendingState >= 0) return false;
  return true;
}

bool Animator::Dormant() {
  if (!DormantNow()) return false;
  dormantVersion_ = paramsVersion_;
  dormantSerial_ = serial_;
  return true;
}

// Dormant means that nothing but time could change: no play or crossfade, a pose already sampled
// and still, no behaviours to call, and no transition that could start before a parameter it reads
// changes.
bool Animator::DormantNow() const {
  if (weightsChanged_ || poseBind_ != bindSerial_) return false;
  for (size_t l = 0; l < layers_.size(); ++l) {
    const Layer& L = layers_[l];
    if (L.pendingState >= 0 || L.inTransition || !L.current.entered || L.current.fresh ||
        L.stillState != L.current.state || L.stateQuietState != L.current.state ||
        !UnchangedSince(controller_->layers[l].anyStateParameters, L.anyStateQuiet) ||
        !UnchangedSince(StateOf(int(l), L.current.state).conditionParameters, L.stateQuiet) ||
        !states_[l][size_t(L.current.state)].behaviours.empty())
      return false;
    // An empty state, or a one-shot clip's state played to its end.
    const StateDef& s = StateOf(int(l), L.current.state);
    // A blend never counts, as its weights may move, and neither does a looping clip. A one-shot
    // clip counts from time 1.0 on.
    if (!s.motions.empty() && (s.motions.size() != 1 || s.motions.front().clip->loop || L.current.time < 1.0))
      return false;
  }
  return true;
}

bool Animator::ApplyPendingPlay(int l) {
  Layer& L = layers_[size_t(l)];
  if (L.pendingState < 0) return true;
  const int state = L.pendingState;
  const double time = L.pendingTime;
  // Cleared before any behaviour runs, so a Play called from Exit or Enter below is kept for the
  // next update and not wiped.
  L.pendingState = -1;
  // Copies, because the layer switches to its new state before the old ones are told they are
  // left. A behaviour that queries the animator in its Exit sees the new state.
  const Playing current = L.current, next = L.next;
  const bool liveNext = L.inTransition && !L.frozen;
  // Done even when this state is already playing: it restarts, with both an Exit and an Enter.
  L.current = Playing{state, time, time, true, true};
  L.next = Playing{};
  L.inTransition = false;
  L.frozen = false;
  if (current.entered && !Leave(l, current, state)) return false;
  if (liveNext && next.entered && !Leave(l, next, state)) return false;
  return Notify(l, layers_[size_t(l)].current, Moment::Enter);
}

bool Animator::Advance(int l, float dt) {
  Layer& L = layers_[size_t(l)];
  auto step = [&](Playing& p) {
    const StateDef& s = StateOf(l, p.state);
    float speed = 0.0f, length = 0.0f;
    SpeedAndLength(s, speed, length);
    p.prevTime = p.time;
    // Time is counted in cycles, not seconds: with dt 0.1, speed 1 and a length of 2 it grows by
    // 0.05.
    p.time += double(dt) * double(speed) / double(length);
  };
  const bool liveNext = L.inTransition && !L.frozen;
  step(L.current);
  if (liveNext) step(L.next);
  // The animator's own speed is already in dt, so it shortens crossfades too; the speed of a state
  // does not.
  if (L.inTransition) L.elapsed += dt;

  // Only the base layer moves the object. The layers above affect the pose alone.
  if (l == 0 && controller_->hasRootMotion) {
    // The destination's share of the crossfade: 0.1 gone of 0.4 gives 0.25. A duration of zero
    // counts as finished.
    const float w = L.inTransition ? std::min(1.0f, L.duration > 0.0f ? L.elapsed / L.duration : 1.0f) : 1.0f;
    const StateDef& cs = StateOf(l, L.current.state);
    const RootStep a = StateRoot(cs, L.current.prevTime, L.current.time);
    if (liveNext) {
      const RootStep b = StateRoot(StateOf(l, L.next.state), L.next.prevTime, L.next.time);
      // With w at 0.25, a source step of 0.2 and a destination step of 0.4 along an axis give
      // 0.25.
      rootStep_.position = a.position + (b.position - a.position) * w;
      rootStep_.yaw = a.yaw + (b.yaw - a.yaw) * w;
    } else if (L.frozen) {
      // The frozen source does not move, so the destination's step is faded in from nothing:
      // halfway through, half of it is used.
      rootStep_ = {a.position * w, a.yaw * w};
    } else {
      rootStep_ = a;
    }
  }

  // Events: a live transition's source was left when it began and fires no more.
  if (!liveNext) {
    if (!FireEvents(l, L.current)) return false;
    // Lowered only after the first events have been fired with it raised. The layer is indexed
    // again because receivers have run in between.
    layers_[size_t(l)].current.fresh = false;
  } else {
    if (!FireEvents(l, L.next)) return false;
    layers_[size_t(l)].next.fresh = false;
  }

  Layer& M = layers_[size_t(l)];
  if (M.inTransition && M.elapsed >= M.duration) {
    const bool wasLive = !M.frozen;
    const Playing source = M.current;
    // A live crossfade ends with next taking over. In a frozen one current has been the
    // destination since Begin, so there is nothing to move.
    if (wasLive) M.current = M.next;
    M.next = Playing{};
    M.inTransition = false;
    M.frozen = false;
    // The source gets its Exit after the layer has switched. A frozen crossfade sent it at the
    // start and must not send a second one.
    if (wasLive && !Notify(l, source, Moment::Exit)) return false;
  }
  return true;
}

bool Animator::FireEvents(int l, const Playing& p) {
  const StateDef& s = StateOf(l, p.state);
  if (s.motions.empty()) return true;
  size_t dominant = 0;
  if (s.motions.size() > 1) {
    // A blend fires the events of its heaviest clip only, so mixing two clips that both carry
    // a blow does not land it twice.
    Weights(s);
    for (size_t i = 1; i < s.motions.size(); ++i)
      if (weights_[i] > weights_[dominant]) dominant = i;
  }
  const AnimationClip& clip = *s.motions[dominant].clip;
  return ForEachEventBetween(clip, p.prevTime, p.time, p.fresh, [&](const AnimationEvent& e) {
    SendClipEvent(gameObject(), clip, e, silentEvents_);
    // Tested after each event: a receiver that disables the animator or swaps its controller stops
    // the remaining events.
    return Alive();
  });
}

// All conditions must hold, so a transition with none always passes. Greater and Less compare an
// int with value and a float with threshold, while Equals and NotEquals read the int field only.
bool Animator::ConditionsHold(const TransitionDef& t) const {
  for (const Condition& c : t.conditions) {
    const Param& p = params_[size_t(c.parameter)];
    const ParameterType type = controller_->parameters[size_t(c.parameter)].type;
    bool ok = false;
    switch (c.op) {
      case ConditionOp::If:
        ok = p.b;
        break;
      case ConditionOp::IfNot:
        ok = !p.b;
        break;
      case ConditionOp::Equals:
        ok = p.i == c.value;
        break;
      case ConditionOp::NotEquals:
        ok = p.i != c.value;
        break;
      case ConditionOp::Greater:
        ok = type == ParameterType::Int ? p.i > c.value : p.f > c.threshold;
        break;
      case ConditionOp::Less:
        ok = type == ParameterType::Int ? p.i < c.value : p.f < c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const TransitionDef& t, const Playing& p, int l) const {
  if (!t.hasExitTime) return true;
  const double e = double(t.exitTime);
  // With e = 0.75 and time going from 1.7 to 1.8, k is floor(1.05) = 1 and at is 1.75, which was
  // just passed: true. From 1.8 to 1.9 at is still 1.75, now behind: false until the next cycle.
  if (StateOf(l, p.state).loop && e < 1.0) {
    // Once per cycle: the update that passes k + e for some cycle k.
    const double k = std::floor(p.time - e);
    if (k < 0.0) return false;
    const double at = k + e;
    return at > p.prevTime && at <= p.time;
  }
  // For one-shot states, and for exit times of 1 or more, this stays true once reached, so
  // conditions may come to hold later.
  return p.time >= e;
}

// Only notes the triggers a transition tests. They are used up if Consume follows; a candidate
// that leads nowhere leaves them raised.
void Animator::Stage(const TransitionDef& t) {
  for (const Condition& c : t.conditions)
    if (controller_->parameters[size_t(c.parameter)].type == ParameterType::Trigger) staged_.push_back(c.parameter);
}

void Animator::Consume(const TransitionDef& t) {
  Stage(t);
  consumed_.insert(consumed_.end(), staged_.begin(), staged_.end());
  staged_.clear();
}

int Animator::EnterMachine(int l, int machine, int depth) {
  // The depth limit ends a cycle of machines leading into each other; a negative machine is the
  // result of leaving one without a parent. Both give -1, no destination.
  if (depth > 32 || machine < 0) return -1;
  const MachineDef& m = controller_->layers[size_t(l)].machines[size_t(machine)];
  for (const auto& e : m.entry) {
    if (!ConditionsHold(e)) continue;
    Stage(e);
    // The first entry that holds decides, even when it resolves to -1; later entries and the
    // default target are not tried.
    return ResolveTarget(l, e.to, depth + 1);
  }
  return ResolveTarget(l, m.defaultTarget, depth + 1);
}

int Animator::ResolveTarget(int l, Target target, int depth) {
  if (depth > 32) return -1;
  switch (target.kind) {
    case Target::Kind::State:
      return target.index;
    case Target::Kind::Machine:
      return EnterMachine(l, target.index, depth + 1);
    case Target::Kind::Exit: {
      // Leaving a sub-machine: the transitions out of the sub-machine decide, else the parent's entry.
      const MachineDef& m = controller_->layers[size_t(l)].machines[size_t(target.index)];
      for (const auto& x : m.exits) {
        if (!ConditionsHold(x)) continue;
        Stage(x);
        return ResolveTarget(l, x.to, depth + 1);
      }
      return EnterMachine(l, m.parent, depth + 1);
    }
    case Target::Kind::None:
      break;
  }
  return -1;
}

// Starts at most one transition on the layer: first the any-state ones, then, outside a crossfade,
// those of the current state, each in list order. Where nothing can start, it records the
// parameter version so later updates can skip the tests.
bool Animator::Evaluate(int l) {
  const LayerDef& def = controller_->layers[size_t(l)];
  {
    const Layer& L = layers_[size_t(l)];
    const int playing = L.inTransition && !L.frozen ? L.next.state : L.current.state;
    // Any-state conditions test parameters only: once none holds, none does until one they read
    // changes.
    if (!UnchangedSince(def.anyStateParameters, L.anyStateQuiet)) {
      bool held = false;
      for (const auto& t : def.anyState) {
        if (!ConditionsHold(t)) continue;
        // Noted before the destination is judged. A transition refused only because its target is
        // already playing could be taken after a state change with no parameter changed, so the
        // list must not be marked quiet.
        held = true;
        staged_.clear();
        const int destination = ResolveTarget(l, t.to, 0);
        if (destination < 0 || (destination == playing && !t.canTransitionToSelf)) continue;
        Consume(t);
        return Begin(l, t, destination);
      }
      if (!held) layers_[size_t(l)].anyStateQuiet = paramsVersion_;
    }
    // During a crossfade only any-state transitions can interrupt.
    if (L.inTransition) return true;
  }
  Layer& L = layers_[size_t(l)];
  const int state = L.current.state;
  const StateDef& s = StateOf(l, state);
  // Transitions without an exit time test parameters only, like the any-state ones.
  const bool conditionsQuiet =
      L.conditionsQuietState == state && UnchangedSince(s.conditionParameters, L.conditionsQuiet);
  bool waiting = s.loop;  // a looping state's exit times come round again
  bool held = false;      // a transition without an exit time held
  for (const auto& t : s.transitions) {
    if (!t.hasExitTime && conditionsQuiet) continue;
    if (!ExitTimeReached(t, L.current, l)) {
      waiting = true;
      continue;
    }
    // Failing here does not set waiting. In a one-shot state the exit time stays reached, so only
    // a parameter can make this transition possible later.
    if (!ConditionsHold(t)) continue;
    waiting = true;
    held = held || !t.hasExitTime;
    staged_.clear();
    const int destination = ResolveTarget(l, t.to, 0);
    // A transition that leads nowhere does not block the ones after it in the list.
    if (destination < 0) continue;
    Consume(t);
    return Begin(l, t, destination);
  }
  Layer& M = layers_[size_t(l)];
  if (!held && !conditionsQuiet) {
    M.conditionsQuiet = paramsVersion_;
    M.conditionsQuietState = state;
  }
  // Nothing is left that time alone could start. DormantNow relies on this record.
  if (!waiting) {
    M.stateQuiet = paramsVersion_;
    M.stateQuietState = state;
  }
  staged_.clear();
  return true;
}

bool Animator::Begin(int l, const TransitionDef& t, int destination) {
  Layer& L = layers_[size_t(l)];
  const Playing fresh{destination, double(t.offset), double(t.offset), true, true};
  const bool instant = t.duration <= 0.0f;
  // The fading source cannot go on playing when a crossfade is interrupted or a state goes to
  // itself, as a layer has room for two playing states. The destination then becomes current at
  // once.
  if (instant || L.inTransition || destination == L.current.state) {
    // The playing states are left now. A crossfade then starts from the pose last shown.
    const Playing current = L.current, next = L.next;
    const bool liveNext = L.inTransition && !L.frozen;
    // Sampling comes after this step in the update, so L.pose still holds the pose of the last
    // sample, and fading from it avoids a jump.
    if (!instant) L.frozenPose = L.pose;
    L.current = fresh;
    L.next = Playing{};
    L.inTransition = !instant;
    L.frozen = !instant;
    L.elapsed = 0.0f;
    L.duration = t.duration;
    if (current.entered && !Leave(l, current, destination)) return false;
    if (liveNext && next.entered && !Leave(l, next, destination)) return false;
    return Notify(l, layers_[size_t(l)].current, Moment::Enter);
  }
  // A crossfade from a live source: it keeps playing (silently) until the crossfade ends.
  const int source = L.current.state;
  L.next = fresh;
  L.inTransition = true;
  L.frozen = false;
  L.elapsed = 0.0f;
  L.duration = t.duration;
  // The machine is left as the crossfade begins, while the source state's own Exit waits in
  // Advance until the crossfade ends.
  if (!NotifyMachineExit(l, source, destination)) return false;
  return Notify(l, layers_[size_t(l)].next, Moment::Enter);
}

bool Animator::Leave(int l, const Playing& p, int destination) {
  if (!NotifyMachineExit(l, p.state, destination)) return false;
  return Notify(l, p, Moment::Exit);
}

bool Animator::NotifyMachineExit(int l, int state, int destination) {
  const LayerDef& def = controller_->layers[size_t(l)];
  // Climbs from the innermost machine and leaves out the root, 0. It stops at the first machine
  // that also holds the destination: going from B, nested in A, to a state elsewhere in A reports
  // B only.
  for (int m = def.states[size_t(state)].machine; m > 0; m = def.machines[size_t(m)].parent) {
    if (destination >= 0 && def.MachineContains(m, destination)) break;
    const int hash = def.machines[size_t(m)].fullHash;
    auto& list = states_[size_t(l)][size_t(state)].behaviours;
    for (size_t i = 0; i < list.size(); ++i) {
      list[i]->OnStateMachineExit(*this, hash);
      // Must be tested before the list is touched again, since a change of controller moves the
      // behaviours out of states_.
      if (!Alive()) return false;
    }
  }
  return Alive();
}

bool Animator::Notify(int l, const Playing& p, Moment moment) {
  if (p.state < 0 || size_t(l) >= states_.size()) return Alive();
  auto& list = states_[size_t(l)][size_t(p.state)].behaviours;
  // Most of the cost is in building the info, so states without behaviours return before it.
  if (list.empty()) return Alive();
  // Built once, so the behaviours of one moment all get the same values even if one of them sets a
  // parameter.
  const AnimatorStateInfo info = InfoOf(l, p);
  for (size_t i = 0; i < list.size(); ++i) {
    StateMachineBehaviour& b = *list[i];
    switch (moment) {
      case Moment::Enter:
        b.OnStateEnter(*this, info, l);
        break;
      case Moment::Update:
        b.OnStateUpdate(*this, info, l);
        break;
      case Moment::Move:
        b.OnStateMove(*this, info, l);
        break;
      case Moment::Exit:
        b.OnStateExit(*this, info, l);
        break;
    }
    if (!Alive()) return false;
  }
  return true;
}

// ---- blending and sampling --------------------------------------------------------------------

float Animator::StateSpeed(const StateDef& s) const {
  // The parameter scales the state's own speed: 1.5 with a parameter of 0.5 gives 0.75. A negative
  // product is held at 0, so states do not run backwards.
  float v = s.speed;
  if (s.speedParameter >= 0) v *= ParamValue(s.speedParameter);
  return std::max(0.0f, v);
}

float Animator::StateLength(const StateDef& s) const {
  // An empty state counts as one second long, which keeps the division in Advance defined.
  if (s.motions.empty()) return 1.0f;
  if (s.motions.size() == 1) return s.motions.front().clip->length;
  Weights(s);
  float sum = 0.0f, len = 0.0f;
  for (size_t i = 0; i < s.motions.size(); ++i) {
    sum += weights_[i];
    len += weights_[i] * s.motions[i].clip->length;
  }
  // The weighted mean: clips of 1 and 2 seconds at weights 0.25 and 0.75 give 1.75. All motions of
  // a blend share this length and one normalized time, so they stay in step.
  return sum > 1e-6f ? len / sum : s.motions.front().clip->length;
}

void Animator::SpeedAndLength(const StateDef& s, float& speed, float& length) const {
  // Both depend on the state and the parameters only: the advance, the update moment and the move
  // moment of one update ask for the same state's.
  if (rateFor_ != &s || rateVersion_ != paramsVersion_) {
    rateFor_ = &s;
    rateVersion_ = paramsVersion_;
    rateSpeed_ = StateSpeed(s);
    rateLength_ = StateLength(s);
  }
  speed = rateSpeed_;
  length = rateLength_;
}

// Fills weights_, a single buffer shared by all states: the values are good only until the next
// call for another state. Callers read them before sampling anything else.
void Animator::Weights(const StateDef& s) const {
  // The weights depend on the state and the parameters only.
  if (weightsFor_ == &s && UnchangedSince(s.blendParameters, weightsVersion_)) return;
  weightsFor_ = &s;
  weightsVersion_ = paramsVersion_;
  const size_t n = s.motions.size();
  // Cleared first, so the cases below need to set only the motions that count.
  std::fill(weights_.begin(), weights_.begin() + long(n), 0.0f);
  if (n == 1) {
    weights_[0] = 1.0f;
    return;
  }
  switch (s.blend) {
    case BlendType::Single:
      weights_[0] = 1.0f;
      return;
    case BlendType::OneD: {
      const float v = ParamValue(s.blendX);
      // Outside the range of thresholds the end motion plays alone. The search below expects the
      // thresholds in ascending order.
      if (v <= s.motions.front().threshold) {
        weights_[0] = 1.0f;
        return;
      }
      if (v >= s.motions.back().threshold) {
        weights_[n - 1] = 1.0f;
        return;
      }
      for (size_t i = 0; i + 1 < n; ++i) {
        const float a = s.motions[i].threshold, b = s.motions[i + 1].threshold;
        if (v >= a && v <= b) {
          // With thresholds 0, 2 and 6 and a value of 3, u is 0.25: the motions weigh 0, 0.75 and
          // 0.25. For two equal thresholds the interval before them matches first, so the divisor
          // is not zero.
          const float u = (v - a) / (b - a);
          weights_[i] = 1.0f - u;
          weights_[i + 1] = u;
          return;
        }
      }
      return;
    }
    case BlendType::TwoD: {
      // Gradient bands: each motion's weight falls off towards every other motion, which gives
      // weight 1 exactly at a motion's position and a smooth mix between any layout of points.
      const Vec2 p(ParamValue(s.blendX), ParamValue(s.blendY));
      float sum = 0.0f;
      for (size_t i = 0; i < n; ++i) {
        float w = 1.0f;
        const Vec2 pi = s.motions[i].position;
        for (size_t j = 0; j < n && w > 0.0f; ++j) {
          if (j == i) continue;
          const Vec2 d = s.motions[j].position - pi;
          // This is 1 at the motion's own position and 0 at the other's. For motions at x = 0 and
          // 4 with p at x = 1, the values are 0.75 and 0.25. The positions must differ, or the
          // divisor is zero.
          const float h = 1.0f - glm::dot(p - pi, d) / glm::dot(d, d);
          w = std::min(w, std::clamp(h, 0.0f, 1.0f));
        }
        weights_[i] = w;
        sum += w;
      }
      if (sum > 1e-6f) {
        for (size_t i = 0; i < n; ++i) weights_[i] /= sum;
      } else {
        weights_[0] = 1.0f;
      }
      return;
    }
    case BlendType::Direct:
      // Each motion is weighed by its own parameter and the sum is left as it is; SampleState and
      // StateRoot treat a sum other than 1 specially for this type.
      for (size_t i = 0; i < n; ++i) weights_[i] = std::max(0.0f, ParamValue(s.motions[i].parameter));
      return;
  }
}

void Animator::SampleMotion(const MotionDef& m, double time, std::vector<SlotValue>& out) const {
  const AnimationClip& clip = *m.clip;
  clip.SampleInto(clip.ClipTime(time), m.trackSlots.data(), m.propertySlots.data(), out.data());
}

void Animator::SampleState(const StateDef& s, double time, std::vector<SlotValue>& out) const {
  // A motion overwrites every written channel of the slots it keys whole, so only its other slots
  // (MotionDef::restSlots) start from the rest pose.
  if (s.motions.empty()) {
    CopySlots(out, rest_, writtenSlots_);
    return;
  }
  if (s.motions.size() == 1) {
    CopySlots(out, rest_, s.motions.front().restSlots);
    SampleMotion(s.motions.front(), time, out);
    return;
  }
  Weights(s);
  float total = 0.0f;
  for (size_t i = 0; i < s.motions.size(); ++i) total += weights_[i];
  // A direct blend whose weights sum below 1 keeps the rest pose for the remainder.
  float acc = 0.0f;
  // Weights of 0.3 and 0.2 leave 0.5 for the rest pose. The loop then mixes by 0.3 / 0.8 and 0.2 /
  // 1.0, which comes out as 0.5 rest, 0.3 and 0.2.
  if (s.blend == BlendType::Direct && total < 1.0f) {
    acc = 1.0f - total;
    CopySlots(out, rest_, writtenSlots_);
  }
  const bool fromRest = acc > 0.0f;
  for (size_t i = 0; i < s.motions.size(); ++i) {
    const float w = weights_[i];
    // SoleMotion uses the same limit. The two must agree, or it would name a motion as the only
    // one while others were still mixed in here.
    if (w <= 1e-5f) continue;
    const MotionDef& m = s.motions[i];
    if (acc == 0.0f) {
      // The first motion mixes in whole (w / w): it can be sampled straight onto the rest pose.
      CopySlots(out, rest_, m.restSlots);
      SampleMotion(m, time, out);
      acc = w;
      continue;
    }
    CopySlots(motionScratch_, rest_, m.restSlots);
    SampleMotion(m, time, motionScratch_);
    acc += w;
    // A running average: weights 0.5, 0.3 and 0.2 are mixed in by 0.3 / 0.8 and then 0.2 / 1.0,
    // and each motion ends with its own share. For rotations, blended in pairs, this is an
    // approximation.
    MixAll(out, motionScratch_, w / acc, writes_);
  }
  if (acc == 0.0f && !fromRest) CopySlots(out, rest_, writtenSlots_);  // no motion weighs anything
}

bool Animator::StillAt(const StateDef& s, double time) const {
  if (s.motions.empty()) return true;
  if (s.motions.size() > 1) return false;  // the weights may move
  const AnimationClip& clip = *s.motions.front().clip;
  return (!clip.loop && time >= 1.0) || clip.Constant();
}

const MotionDef* Animator::SoleMotion(const StateDef& s) const {
  if (s.motions.size() == 1) return &s.motions.front();
  if (s.motions.empty()) return nullptr;
  // As SampleState mixes: a blend whose other motions weigh nothing poses as its one motion alone.
  Weights(s);
  float total = 0.0f;
  for (size_t i = 0; i < s.motions.size(); ++i) total += weights_[i];
  // Part of the pose comes from the rest pose here, so no motion stands alone.
  if (s.blend == BlendType::Direct && total < 1.0f) return nullptr;
  const MotionDef* sole = nullptr;
  for (size_t i = 0; i < s.motions.size(); ++i) {
    if (weights_[i] <= 1e-5f) continue;
    if (sole) return nullptr;
    sole = &s.motions[i];
  }
  return sole;
}

// Brings L.pose up to date and tells Update how much of it changed: nothing, the slots stamped in
// movedAt_, or everything.
Animator::Sampled Animator::SampleLayer(int l) {
  Layer& L = layers_[size_t(l)];
  // A layer that shows nothing is not sampled, though its time and transitions go on as usual.
  if (l > 0 && (L.weight <= 0.0f || L.overrides.empty())) return Sampled::Same;
  const StateDef& s = StateOf(l, L.current.state);
  if (!L.inTransition && L.stillState == L.current.state && StillAt(s, L.current.time)) return Sampled::Same;
  if (!L.inTransition) {
    const MotionDef* sole = SoleMotion(s);
    // Set when this sample is one that will not change, so the test above skips the layer from the
    // next update on.
    L.stillState = StillAt(s, L.current.time) ? L.current.state : -1;
    if (sole && sole == L.heldMotion) {
      // The pose holds this motion's still tracks and rest slots already: only what moves is
      // sampled, and marked for writing.
      const AnimationClip& clip = *sole->clip;
      clip.SampleMovingInto(clip.ClipTime(L.current.time), sole->trackSlots.data(), sole->propertySlots.data(),
                            L.pose.data());
      for (const uint32_t k : clip.movingTracks) movedAt_[size_t(sole->trackSlots[k])] = updateCount_;
      for (const uint32_t k : clip.movingProperties) movedAt_[size_t(sole->propertySlots[k])] = updateCount_;
      return Sampled::Moving;
    }
    SampleState(s, L.current.time, L.pose);
    // Sampling only what moves needs the full pose of this same motion in place first, so a new
    // motion is sampled whole once and the shortcut starts at the update after.
    L.heldMotion = sole && sole->clip->movingKnown ? sole : nullptr;
    return Sampled::Whole;
  }
  // The pose is about to become a mix, so the first sample after the crossfade must be a whole
  // one.
  L.heldMotion = nullptr;
  SampleState(s, L.current.time, L.scratch);
  L.stillState = -1;
  const float w = L.duration > 0.0f ? std::min(1.0f, L.elapsed / L.duration) : 1.0f;
  if (L.frozen) {
    // Starts from the stored pose each time. Mixing into the last result would add this update's
    // share on top of the earlier ones and end the fade too soon.
    CopySlots(L.pose, L.frozenPose, writtenSlots_);
    MixAll(L.pose, L.scratch, w, writes_);
  } else {
    CopySlots(L.pose, L.scratch, writtenSlots_);
    // The scratch buffer can be reused for the destination because the source has just been copied
    // into L.pose.
    SampleState(StateOf(l, L.next.state), L.next.time, L.scratch);
    MixAll(L.pose, L.scratch, w, writes_);
  }
  return Sampled::Whole;
}

namespace {

// Bit for bit: a value is left alone only when writing it would store the very same bits.
template <class T>
[[gnu::always_inline]] inline bool SameBits(const T& a, const T& b) {
  // Unlike ==, this tells 0.0 from -0.0 and finds a NaN equal to its own bits, so such a value is
  // not written again on each update.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void Animator::WritePose(bool whole) {
  poseBind_ = bindSerial_;
  weightsChanged_ = false;
  if (layers_.size() > 1) {
    // Layers are mixed upwards from the base, each over the result so far: a layer at weight 1
    // replaces the slots it overrides, and a later one can cover it again. With one layer PutPose
    // copies the pose itself.
    CopySlots(pose_, layers_[0].pose, writtenSlots_);
    for (size_t l = 1; l < layers_.size(); ++l) {
      const Layer& L = layers_[l];
      if (L.weight <= 0.0f) continue;
      for (int slot : L.overrides)
        Mix(pose_[size_t(slot)], L.pose[size_t(slot)], L.weight, slotChannels_[size_t(slot)]);
    }
  }
  PutPose(whole);
}

// Keeps hold of the bones when no sample moved: only values that something else has changed are
// written back.
void Animator::RewritePose() { PutPose(false); }

void Animator::PutPose(bool whole) {
  // Only the slots some clip keys (worked out once, in Setup): a humanoid controller has many more.
  // A slot the sample did not move holds the pose it had: its transform is written only where it
  // no longer holds exactly that (something else moved it), so a bone that holds still (a still
  // track, a held pose) is not marked moved.
  const bool layered = layers_.size() > 1;
  const std::vector<SlotValue>& base = layers_[0].pose;
  const size_t n = writes_.size();
  for (size_t k = 0; k < n; ++k) {
    const SlotWrite& w = writes_[k];
    const auto i = size_t(w.slot);
    const bool moved = whole || movedAt_[i] == updateCount_;
    // With one layer the pose is the layer's; a slot not moved has been copied already.
    if (moved && !layered) pose_[i] = base[i];
    const SlotValue& v = pose_[i];
    if (w.property) {
      if (Component* c = slotComponents_[i].Get(); c && (moved || !SameBits(w.property->get(*c), v.position.x)))
        w.property->set(*c, v.position.x);
      continue;
    }
    GameObject* o = slotObjects_[i].Get();
    if (!o) continue;
    Transform& t = o->transform();
    Shown& shown = shown_[k];
    const uint8_t channels = w.channels;
    // Compared with the rotation read back after the last write, not with the pose, so a transform
    // that stores a rotation in slightly different bits is not taken for moved. Before the first
    // write known is false, which forces one.
    const bool rotation = (channels & kRotation) && (moved || !shown.known || !SameBits(t.LocalRotation(), shown.held));
    const bool position = (channels & kPosition) && (moved || !SameBits(t.LocalPosition(), v.position));
    const bool scale = (channels & kScale) && (moved || !SameBits(t.LocalScale(), v.scale));
    WriteSlot(t, v, rotation, position, scale);
    if (rotation) {
      // Has to be read after WriteSlot, as the bits kept by the transform are what the next update
      // will meet.
      shown.held = t.LocalRotation();
      shown.known = true;
    }
  }
}

RootStep Animator::StateRoot(const StateDef& s, double from, double to) const {
  if (s.motions.empty()) return {};
  if (s.motions.size() == 1) return s.motions.front().clip->RootMotionBetween(from, to);
  Weights(s);
  RootStep sum;
  float total = 0.0f;
  for (size_t i = 0; i < s.motions.size(); ++i) {
    const float w = weights_[i];
    if (w <= 1e-5f) continue;
    const RootStep r = s.motions[i].clip->RootMotionBetween(from, to);
    sum.position += r.position * w;
    sum.yaw += r.yaw * w;
    total += w;
  }
  // A direct blend is not divided by its sum: one motion at weight 0.5 with a step of 0.2 moves
  // the object 0.1, the rest pose adding no movement.
  if (s.blend != BlendType::Direct && total > 1e-6f) {
    sum.position /= total;
    sum.yaw /= total;
  }
  return sum;
}

// ---- root motion ------------------------------------------------------------------------------

void Animator::RootMotion(float) {
  if (rootStep_.position == Vec3(0.0f) && rootStep_.yaw == 0.0f) {
    // No step (or no root motion at all): zero turned into any frame is zero.
    deltaPosition_ = Vec3(0.0f);
    deltaRotation_ = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  } else {
    // The step is in the object's own frame and is turned into world space by its present
    // rotation. The yaw is in degrees, about kUp.
    deltaPosition_ = transform().Rotation() * rootStep_.position;
    deltaRotation_ = glm::angleAxis(glm::radians(rootStep_.yaw), kUp);
  }
  // From here the step is on offer: behaviours and components may apply, undo or replace it before
  // the built-in application below.
  rootPending_ = true;
  rootApplied_ = false;
  for (int l = 0; l < int(layers_.size()); ++l) {
    const Layer& L = layers_[size_t(l)];
    const bool liveNext = L.inTransition && !L.frozen;
    const Playing current = L.current, next = L.next;
    if (!Notify(l, current, Moment::Move)) return;
    if (liveNext && !Notify(l, next, Moment::Move)) return;
  }
  MoveComponents();
  if (!Alive()) return;
  // If the step was already applied or undone during the moments above, rootPending_ is down and
  // it is not applied a second time.
  if (rootPending_ && applyRootMotion) ApplyBuiltinRootMotion();
}

void Animator::QuietRootMotion() {
  // RootMotion for a zero step and states without behaviours: only the components' moment is left.
  deltaPosition_ = Vec3(0.0f);
  deltaRotation_ = Quat(1.0f, 0.0f, 0.0f, 0.0f);
  rootPending_ = true;
  rootApplied_ = false;
  MoveComponents();
  if (!Alive()) return;
  if (rootPending_ && applyRootMotion) {
    rootPending_ = false;
    rootApplied_ = true;  // applying a zero step moves nothing
  }
}

void Animator::MoveComponents() {
  // Which components have the moment depends on the hierarchy alone (components added, enabled,
  // disabled, destroyed): once none has, none has until the hierarchy changes.
  const uint64_t version = world().HierarchyVersion();
  if (noMoversAt_ == version) return;
  bool any = false;
  const auto& components = gameObject().Components();
  // Components added by a handler wait for the next update. The second test in the loop covers a
  // list that a handler has made shorter.
  const size_t n = components.size();
  for (size_t i = 0; i < n && i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c == this || !c->IsActiveAndEnabled()) continue;
    if (const ComponentType* type = c->Type(); type && !type->animationMove) continue;  // the empty one
    any = true;
    Handle<Component> guard(c);
    c->OnAnimationMove();
    if (!Alive()) return;
  }
  // Saved only when no handler ran, so the version read at the top is still the one that was
  // searched.
  if (!any) noMoversAt_ = version;
}

void Animator::ApplyBuiltinRootMotion() {
  if (!rootPending_) return;
  rootPending_ = false;
  rootApplied_ = true;
  // A zero step skips the write, so an idle object's transform is not touched.
  if (deltaPosition_ == Vec3(0.0f) && deltaRotation_ == Quat(1.0f, 0.0f, 0.0f, 0.0f)) return;
  Transform& t = transform();
  // The turn is multiplied on the left, which makes it a turn about the world axis; UndoRootMotion
  // multiplies by the inverse on the same side. Normalizing stops rounding errors from building
  // up.
  t.SetPositionAndRotation(t.Position() + deltaPosition_, glm::normalize(deltaRotation_ * t.Rotation()));
}

// Takes the step back if it was applied and withdraws it if it was still pending. With the flag
// down, the built-in application does nothing until SetRootMotion offers a new step.
void Animator::UndoRootMotion() {
  if (rootApplied_) {
    Transform& t = transform();
    t.SetPositionAndRotation(t.Position() - deltaPosition_,
                             glm::normalize(glm::inverse(deltaRotation_) * t.Rotation()));
  }
  rootPending_ = false;
  rootApplied_ = false;
  deltaPosition_ = Vec3(0.0f);
  deltaRotation_ = Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void Animator::SetRootMotion(const Vec3& deltaPosition, const Quat& deltaRotation) {
  // The old step is taken back first, so the new one replaces it instead of adding to it.
  UndoRootMotion();
  deltaPosition_ = deltaPosition;
  deltaRotation_ = deltaRotation;
  // The transform is not moved here: the step waits for ApplyBuiltinRootMotion, which RootMotion
  // calls only when applyRootMotion is set.
  rootPending_ = true;
}

}  // namespace engine
