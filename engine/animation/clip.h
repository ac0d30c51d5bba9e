// Animation clips: key frames for the humanoid bones and for transforms found by path under the
// animated object, a root-motion curve, and events that call an operation by name. Clips are
// immutable once loaded and shared by every animator that plays them. The file format is in
// docs/animation.md; LoadClip refuses a file with any fault and says where it is.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

enum class Interpolation : uint8_t { Linear, Smooth, Step };

template <class V>
struct ClipKey {
  float time = 0.0f;  // seconds from the clip's start
  V value{};
};

// The local values of one animated transform. A clip overwrites only the channels it keys.
struct SlotValue {
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 position{0.0f};
  Vec3 scale{1.0f};
};

// Writes the chosen channels of a slot value onto a transform's local values (inline: the animators
// write every bone through it).
inline void WriteSlot(Transform& t, const SlotValue& v, bool rotation, bool position, bool scale) {
  if (rotation && position) {
    t.SetLocalPositionAndRotation(v.position, v.rotation);
  } else if (rotation) {
    t.SetLocalRotation(v.rotation);
  } else if (position) {
    t.SetLocalPosition(v.position);
  }
  if (scale) t.SetLocalScale(v.scale);
}

// What a spherical blend between two neighbouring rotation keys needs that does not depend on where
// between them it is: worked out once per pair when the clip loads, so sampling spends no arc cosine
// on it. The blend it gives is the same, to the bit, as glm::slerp's.
struct RotationSpan {
  Quat to{1.0f, 0.0f, 0.0f, 0.0f};  // the second key, negated when that is the shorter way round
  float angle = 0.0f;
  float sinAngle = 0.0f;
  bool linear = false;  // keys so close that the blend is a plain mix
};

// Where a clip time falls among key times that every moving channel of a clip shares (most clips:
// a pose keyed for all its bones at once). Worked out once per sample of the clip instead of once
// per channel; sampling through it gives the same bits as each channel's own search.
struct KeySpot {
  enum Where : uint8_t { First, Inside, Last };
  Where where = First;  // at or before the first key, between two keys, at or after the last
  uint32_t k0 = 0;      // Inside: the key before the time
  float linear = 0.0f;  // Inside: how far towards the next key, as linear interpolation has it...
  float smooth = 0.0f;  // ...and eased, as smooth interpolation has it
  float Ease(Interpolation i) const { return i == Interpolation::Smooth ? smooth : linear; }
};

struct TransformTrack {
  HumanBone bone = HumanBone::None;  // a humanoid bone track...
  std::string path;                  // ...or a transform by path under the animated object ("" is itself)
  Interpolation interpolation = Interpolation::Linear;
  std::vector<ClipKey<Quat>> rotation;
  std::vector<ClipKey<Vec3>> position;
  std::vector<ClipKey<Vec3>> scale;
  std::vector<RotationSpan> rotationSpans;  // one per pair of rotation keys (Prepare)
  void Sample(float time, SlotValue& out) const;
  // The same, for a clip whose channels share their key times (AnimationClip::sharedKeyTimes).
  void Sample(const KeySpot& at, SlotValue& out) const;
  // Works out the rotation spans; a track without them (built in code) samples by glm::slerp.
  void Prepare();
  // Whether every channel holds one value, so the track poses the same at any time.
  bool Constant() const;
};

struct AnimatedProperty;

// A component value (see animated_property.h) keyed over time, on the object at a path.
struct PropertyTrack {
  std::string path;
  const AnimatedProperty* property = nullptr;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<ClipKey<float>> keys;
  float Sample(float time) const;
  float Sample(const KeySpot& at) const;  // see TransformTrack
};

struct AnimationEvent {
  float time = 0.0f;
  std::string operation;
  int argument = 0;
  // What `operation` resolves to on the component types it was sent to (SendClipEvent).
  mutable OperationLookup lookup;
};

// A step of root motion in the frame the character had at the start of the step: x right, y up,
// z forward, and the turn about the up axis in degrees.
struct RootStep {
  Vec3 position{0.0f};
  float yaw = 0.0f;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1.0f;  // seconds, > 0
  bool loop = false;
  std::vector<TransformTrack> tracks;
  std::vector<PropertyTrack> properties;
  std::vector<ClipKey<Vec3>> rootPosition;  // displacement from the clip's start, start frame
  std::vector<ClipKey<float>> rootYaw;      // degrees turned since the clip's start
  std::vector<AnimationEvent> events;       // sorted by time
  // The key times every channel of more than one key has, when they all have the same
  // (PrepareKeys); empty when they differ, and each channel then finds its own keys.
  std::vector<float> sharedKeyTimes;
  // The tracks and property tracks with a channel of more than one key (PrepareKeys): the others
  // pose the same at every time.
  std::vector<uint32_t> movingTracks, movingProperties;
  bool movingKnown = false;  // PrepareKeys has worked them out

  // Works out sharedKeyTimes and the moving tracks (loading does; a clip built in code may, once
  // its tracks are final; again if they change).
  void PrepareKeys();
  // Where a clip time falls among sharedKeyTimes (which must not be empty).
  KeySpot SpotOf(float time) const;
  // Samples every track and property track at a time onto out[trackSlots[k]] and
  // out[propertySlots[k]].position.x (one key search when the key times are shared).
  void SampleInto(float time, const int* trackSlots, const int* propertySlots, SlotValue* out) const;
  // The same for the moving tracks only: out already holds what the others pose.
  void SampleMovingInto(float time, const int* trackSlots, const int* propertySlots, SlotValue* out) const;

  bool HasRootMotion() const { return !rootPosition.empty() || !rootYaw.empty(); }
  // Whether the clip poses the same at every time (each track and property holds one value).
  bool Constant() const;
  // Root motion from normalized time a to b (b >= a; whole cycles of a looping clip count, a
  // one-shot clip stops at its end).
  RootStep RootMotionBetween(double a, double b) const;
  // The clip time of a normalized time (wraps for a looping clip, clamps for a one-shot one).
  float ClipTime(double normalized) const;

 private:
  Vec3 RootPositionAt(float t) const;
  float RootYawAt(float t) const;
  RootStep RootSegment(float ta, float tb) const;
};

struct ClipLoad {
  std::shared_ptr<const AnimationClip> clip;  // null when refused
  std::string error;                          // "<place>: <reason>"
};
ClipLoad LoadClip(const nlohmann::json& doc, const std::string& name);

// Calls fire(event) for every event whose time lies in the pass from normalized time a to b:
// (a, b], or [a, b] when includeStart (the first pass after a state was entered or played).
// A looping clip fires an event once per cycle crossed; a one-shot clip passes its events once.
// fire returns false to stop (the animated object went away). Returns false if stopped.
template <class Fire>
bool ForEachEventBetween(const AnimationClip& clip, double a, double b, bool includeStart, Fire&& fire);

class GameObject;

// Calls an event's operation on an object; an event that finds no receiver there is logged the
// first time only (it is remembered in `silent`).
void SendClipEvent(GameObject& target, const AnimationClip& clip, const AnimationEvent& e,
                   std::vector<const AnimationEvent*>& silent);

}  // namespace engine

#include "engine/animation/clip_events.inl"
