// Clip loading (checked, with the place of the first fault), key sampling and root-motion steps.
#include "engine/animation/clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/ext/scalar_constants.hpp>

#include "engine/animation/animated_property.h"
#include "engine/animation/json_read.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

using nlohmann::json;
using namespace jsonread;

// The first key after t, for a t strictly inside the keys' span.
template <class V>
size_t KeyAfter(const std::vector<ClipKey<V>>& keys, float t) {
  // Finds the first key whose time is greater than t by binary search, so the keys must be in time
  // order. With t strictly between the first and last times, the result is neither 0 nor the size,
  // and callers may use both it and the index before it. Keys at 0, 0.5 and 1 with t = 0.5 give
  // index 2, so the pair is keys 1 and 2.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const ClipKey<V>& k) { return x < k.time; });
  return size_t(it - keys.begin());
}

// Needs at least one key, as the end tests read front() and back() unconditionally. Outside the
// span the end values hold and nothing is extrapolated. The mix argument is the blend for the
// value type, so the rotation, vector and float channels share one search.
template <class V, class Mix>
V SampleKeys(const std::vector<ClipKey<V>>& keys, float t, Interpolation interpolation, Mix mix) {
  // Both end tests must come before the search, because KeyAfter's result forms a valid pair only
  // for a t strictly inside the span.
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  const size_t after = KeyAfter(keys, t);
  const ClipKey<V>& k1 = keys[after];
  const ClipKey<V>& k0 = keys[after - 1];
  if (interpolation == Interpolation::Step) return k0.value;
  const float span = k1.time - k0.time;
  float u = span > 0.0f ? (t - k0.time) / span : 1.0f;
  // Eases with 3u² - 2u³, which keeps 0, 0.5 and 1 in place and is flat at both keys: u = 0.25
  // becomes 0.0625 * 2.5 = 0.15625.
  if (interpolation == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return mix(k0.value, k1.value, u);
}

// The key pair around t and how far between them (eased), for the keys strictly inside the track's span.
template <class V>
float Between(const std::vector<ClipKey<V>>& keys, float t, Interpolation interpolation, size_t& k0) {
  // Gives the index and fraction instead of a blended value, because the caller also needs k0 to
  // pick the matching RotationSpan. The arithmetic has to stay the same as in SampleKeys and
  // SpotOf, or the sampling paths would stop agreeing to the bit.
  const size_t after = KeyAfter(keys, t);
  k0 = after - 1;
  const float span = keys[after].time - keys[k0].time;
  float u = span > 0.0f ? (t - keys[k0].time) / span : 1.0f;
  if (interpolation == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return u;
}

// glm::slerp(from, span's key, u) from the span's parts, in the same operations.
[[gnu::always_inline]] inline Quat SlerpSpan(const Quat& from, const RotationSpan& s, float u) {
  // Prepare leaves angle and sinAngle at 0 for a linear span, so the sine formula below would
  // divide by zero; this branch has to come first.
  if (s.linear)
    return Quat(glm::mix(from.w, s.to.w, u), glm::mix(from.x, s.to.x, u), glm::mix(from.y, s.to.y, u),
                glm::mix(from.z, s.to.z, u));
  // The weights are sin((1-u)·angle) and sin(u·angle) over sin(angle). For an angle of 60 degrees
  // and u = 0.5, each is 0.5 / 0.866 = 0.577. s.to already carries the sign for the shorter way,
  // so no dot product is needed here.
  return (std::sin((1.0f - u) * s.angle) * from + std::sin(u * s.angle) * s.to) / s.sinAngle;
}

// The search-per-channel path and the shared-spot path both blend through these helpers, which is
// part of what keeps their results identical. Rewriting the expression in one path alone, say as a
// * (1 - u) + b * u, would round differently.
Vec3 MixVec(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }
Quat MixQuat(const Quat& a, const Quat& b, float u) { return glm::slerp(a, b, u); }
float MixFloat(float a, float b, float u) { return a + (b - a) * u; }

// Takes degrees, the unit of the rootYaw keys, and converts to the radians that glm::angleAxis
// expects.
Quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), kUp); }

// The match is exact and case-sensitive, and out is assigned only for one of the three known
// words, so a refused value leaves the caller's setting as it was.
bool ReadInterpolation(const json& j, const std::string& place, Interpolation& out, Context& ctx) {
  std::string s;
  if (!String(j, place, s, ctx)) return false;
  if (s == "linear") out = Interpolation::Linear;
  else if (s == "smooth") out = Interpolation::Smooth;
  else if (s == "step") out = Interpolation::Step;
  else return ctx.Fail(place, "expected \"linear\", \"smooth\" or \"step\"");
  return true;
}

// Keys are [time, value] pairs in time order, inside the clip.
template <class V, class ReadValue>
bool ReadKeys(const json& j, const std::string& place, float length, std::vector<ClipKey<V>>& out, ReadValue readValue,
              Context& ctx) {
  // Refusing an empty list here means that a channel which is present has at least one key, which
  // SampleKeys relies on when it reads the first key.
  if (!j.is_array() || j.empty()) return ctx.Fail(place, "expected a list of [time, value] keys");
  out.clear();
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = At(place, i);
    if (!j[i].is_array() || j[i].size() != 2) return ctx.Fail(at, "expected [time, value]");
    ClipKey<V> k;
    if (!Float(j[i][0], At(at, size_t(0)), k.time, ctx)) return false;
    // The small tolerance admits a last key that rounding has put just past the end: with a length
    // of 1, a time of 1.00005 passes and 1.001 is refused. The time is stored as read, not
    // clamped.
    if (k.time < 0.0f || k.time > length + 1e-4f) return ctx.Fail(At(at, size_t(0)), "key time outside the clip");
    // Equal times pass, which allows a jump. With values 1 and then 5 both at 0.5, and further
    // keys on either side, times just below 0.5 head towards 1, while 0.5 itself starts from 5.
    if (!out.empty() && k.time < out.back().time) return ctx.Fail(At(at, size_t(0)), "keys out of time order");
    if (!readValue(j[i][1], At(at, size_t(1)), k.value, ctx)) return false;
    out.push_back(k);
  }
  return true;
}

// Adapts Euler angles to the reader signature ReadKeys expects, so rotation keys are converted
// once at load and sampling works on quaternions alone.
bool ReadEuler(const json& j, const std::string& place, Quat& out, Context& ctx) {
  Vec3 e;
  if (!Vec3Of(j, place, e, ctx)) return false;
  out = QuatFromEuler(e);
  return true;
}

// Compares bytes, not numeric values, so 0.0 and -0.0 count as different, as do a quaternion and
// its negation; such a channel keeps all its keys. A channel that is reduced keeps its first key,
// time included.
template <class V>
void HoldConstant(std::vector<ClipKey<V>>& keys) {
  if (keys.size() < 2) return;
  for (const auto& k : keys)
    if (std::memcmp(&k.value, &keys.front().value, sizeof(V)) != 0) return;
  keys.resize(1);
}

// Reads the part common to bone and path tracks; the caller has set, or checks, which object the
// track drives. The clip-wide interpolation goes in first so that the track's own setting can
// replace it, and one setting covers all three channels.
bool ReadTrack(const json& j, const std::string& place, float length, Interpolation fallback, TransformTrack& t,
               Context& ctx) {
  if (!OnlyKeys(j, place, {"path", "rotation", "position", "scale", "interpolation"}, ctx)) return false;
  t.interpolation = fallback;
  if (!Optional(j, place, "interpolation", t.interpolation, ReadInterpolation, ctx)) return false;
  if (auto it = j.find("rotation");
      it != j.end() && !ReadKeys(*it, At(place, "rotation"), length, t.rotation, ReadEuler, ctx))
    return false;
  if (auto it = j.find("position");
      it != j.end() && !ReadKeys(*it, At(place, "position"), length, t.position, Vec3Of, ctx))
    return false;
  if (auto it = j.find("scale"); it != j.end() && !ReadKeys(*it, At(place, "scale"), length, t.scale, Vec3Of, ctx))
    return false;
  if (t.rotation.empty() && t.position.empty() && t.scale.empty())
    return ctx.Fail(place, "a track needs rotation, position or scale keys");
  // A channel whose keys all hold one value is that value at every time: it keeps one key, so it
  // samples to exactly that value (mixing a value with itself can be off by a last bit) and the
  // clip knows, once, which of its tracks move at all.
  HoldConstant(t.rotation);
  HoldConstant(t.position);
  HoldConstant(t.scale);
  // Must follow HoldConstant: spans are built per pair of rotation keys, and shrinking the keys
  // afterwards would leave spans that no longer fit them.
  t.Prepare();
  return true;
}

// Fills the clip section by section and stops at the first fault, so after a false return the clip
// may be half filled and must be dropped. Length and the default interpolation are read before any
// keys, because key times are checked against the length and tracks start from that default.
bool ReadClip(const json& doc, AnimationClip& clip, Context& ctx) {
  const std::string root;
  if (!OnlyKeys(doc, root, {"length", "loop", "interpolation", "bones", "tracks", "properties", "rootMotion", "events"},
                ctx))
    return false;
  auto len = doc.find("length");
  if (len == doc.end()) return ctx.Fail(root, "missing \"length\"");
  if (!Float(*len, "/length", clip.length, ctx)) return false;
  // Written as a negated comparison so that a NaN would be refused too, which length <= 0 would
  // let through.
  if (!(clip.length > 0.0f)) return ctx.Fail("/length", "the length must be above 0 seconds");
  if (!Optional(doc, root, "loop", clip.loop, Bool, ctx)) return false;
  Interpolation fallback = Interpolation::Linear;
  if (!Optional(doc, root, "interpolation", fallback, ReadInterpolation, ctx)) return false;

  if (auto bones = doc.find("bones"); bones != doc.end()) {
    if (!bones->is_object()) return ctx.Fail("/bones", "expected an object of bone names");
    for (auto it = bones->begin(); it != bones->end(); ++it) {
      const std::string at = At("/bones", it.key());
      TransformTrack t;
      t.bone = HumanBoneFromName(it.key());
      if (t.bone == HumanBone::None) return ctx.Fail(at, "unknown bone \"" + it.key() + "\"");
      // ReadTrack accepts "path" as a key because path tracks use it, so a bone entry that has one
      // must be refused here.
      if (it->contains("path")) return ctx.Fail(At(at, "path"), "a bone track has no path");
      if (!ReadTrack(*it, at, clip.length, fallback, t, ctx)) return false;
      clip.tracks.push_back(std::move(t));
    }
  }
  if (auto tracks = doc.find("tracks"); tracks != doc.end()) {
    if (!tracks->is_array()) return ctx.Fail("/tracks", "expected a list");
    for (size_t i = 0; i < tracks->size(); ++i) {
      const std::string at = At("/tracks", i);
      TransformTrack t;
      // The presence of "path" has to be established before it is indexed: operator[] on a const
      // json object requires the key to exist.
      if (!(*tracks)[i].is_object() || !(*tracks)[i].contains("path")) return ctx.Fail(at, "a track needs a \"path\"");
      if (!String((*tracks)[i]["path"], At(at, "path"), t.path, ctx)) return false;
      if (!ReadTrack((*tracks)[i], at, clip.length, fallback, t, ctx)) return false;
      // Bone tracks are skipped because their path is empty as well; without that test, a track
      // for the animated object itself, whose path is "", would clash with any bone track. The new
      // track is appended after the loop, so it never meets itself.
      for (const auto& other : clip.tracks)
        if (other.bone == HumanBone::None && other.path == t.path)
          return ctx.Fail(At(at, "path"), "two tracks for \"" + t.path + "\"");
      clip.tracks.push_back(std::move(t));
    }
  }
  if (auto props = doc.find("properties"); props != doc.end()) {
    if (!props->is_array()) return ctx.Fail("/properties", "expected a list");
    for (size_t i = 0; i < props->size(); ++i) {
      const std::string at = At("/properties", i);
      const json& j = (*props)[i];
      if (!OnlyKeys(j, at, {"path", "property", "keys", "interpolation"}, ctx)) return false;
      PropertyTrack t;
      t.interpolation = fallback;
      std::string name;
      if (!Optional(j, at, "path", t.path, String, ctx)) return false;
      if (!j.contains("property") || !String(j["property"], At(at, "property"), name, ctx))
        return ctx.Fail(at, "a property track needs a \"property\"");
      t.property = AnimatedProperties::Find(name);
      if (!t.property) return ctx.Fail(At(at, "property"), "no animated property \"" + name + "\"");
      if (!Optional(j, at, "interpolation", t.interpolation, ReadInterpolation, ctx)) return false;
      if (!j.contains("keys")) return ctx.Fail(at, "a property track needs \"keys\"");
      if (!ReadKeys(j["keys"], At(at, "keys"), clip.length, t.keys, Float, ctx)) return false;
      // A property track is identified by path and property together, so one object may have
      // several properties keyed, and the same property may be keyed on several objects.
      for (const auto& other : clip.properties)
        if (other.path == t.path && other.property == t.property)
          return ctx.Fail(At(at, "property"), "two tracks for \"" + name + "\" of \"" + t.path + "\"");
      clip.properties.push_back(std::move(t));
    }
  }
  if (auto rm = doc.find("rootMotion"); rm != doc.end()) {
    if (!OnlyKeys(*rm, "/rootMotion", {"position", "yaw"}, ctx)) return false;
    if (auto p = rm->find("position");
        p != rm->end() && !ReadKeys(*p, "/rootMotion/position", clip.length, clip.rootPosition, Vec3Of, ctx))
      return false;
    if (auto y = rm->find("yaw");
        y != rm->end() && !ReadKeys(*y, "/rootMotion/yaw", clip.length, clip.rootYaw, Float, ctx))
      return false;
  }
  if (auto events = doc.find("events"); events != doc.end()) {
    if (!events->is_array()) return ctx.Fail("/events", "expected a list");
    for (size_t i = 0; i < events->size(); ++i) {
      const std::string at = At("/events", i);
      const json& e = (*events)[i];
      if (!OnlyKeys(e, at, {"time", "operation", "argument"}, ctx)) return false;
      AnimationEvent ev;
      if (!e.contains("time") || !e.contains("operation"))
        return ctx.Fail(at, "an event needs \"time\" and \"operation\"");
      if (!Float(e["time"], At(at, "time"), ev.time, ctx)) return false;
      if (ev.time < 0.0f || ev.time > clip.length + 1e-4f)
        return ctx.Fail(At(at, "time"), "event time outside the clip");
      // A time inside the tolerance is pulled back to the end, so no stored event lies beyond the
      // clip: with a length of 1, 1.00005 becomes 1.
      ev.time = std::min(ev.time, clip.length);
      if (!String(e["operation"], At(at, "operation"), ev.operation, ctx)) return false;
      if (ev.operation.empty()) return ctx.Fail(At(at, "operation"), "empty operation name");
      if (!Optional(e, at, "argument", ev.argument, Int, ctx)) return false;
      clip.events.push_back(std::move(ev));
    }
    // The sort is stable so that events at the same time keep the order they have in the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& x, const AnimationEvent& y) { return x.time < y.time; });
  }
  return true;
}

}  // namespace

// The message is sent on every call; the list limits only the warning. Events are remembered by
// address, so the clip's events must stay where they are for as long as the caller keeps the list.
void SendClipEvent(GameObject& target, const AnimationClip& clip, const AnimationEvent& e,
                   std::vector<const AnimationEvent*>& silent) {
  if (target.SendMessage(e.operation, e.argument, e.lookup) == 0 &&
      std::find(silent.begin(), silent.end(), &e) == silent.end()) {
    silent.push_back(&e);
    Log::Warning("Animation event \"{}\" of clip \"{}\" found no receiver on \"{}\"", e.operation, clip.name,
                 target.Name());
  }
}

// Rebuilds the spans from scratch, so it can be called again after the rotation keys change. Span
// i belongs to keys i and i + 1, giving one span fewer than keys, and none for a track with fewer
// than two.
void TransformTrack::Prepare() {
  rotationSpans.clear();
  if (rotation.size() < 2) return;
  rotationSpans.reserve(rotation.size() - 1);
  for (size_t i = 0; i + 1 < rotation.size(); ++i) {
    // As glm::slerp begins: the shorter way round, and a plain mix for keys (nearly) alike.
    const Quat& x = rotation[i].value;
    RotationSpan s;
    s.to = rotation[i + 1].value;
    // A quaternion and its negation are the same rotation, and a negative dot product means the
    // negated one is nearer. A dot of -0.5 flips the second key and becomes 0.5, giving an angle
    // of about 1.047 radians and a sine of about 0.866.
    float cosTheta = glm::dot(x, s.to);
    if (cosTheta < 0.0f) {
      s.to = -s.to;
      cosTheta = -cosTheta;
    }
    s.linear = cosTheta > 1.0f - glm::epsilon<float>();
    if (!s.linear) {
      s.angle = std::acos(cosTheta);
      s.sinAngle = std::sin(s.angle);
    }
    rotationSpans.push_back(s);
  }
}

// Counts keys and does not compare values: it relies on HoldConstant having reduced unchanging
// channels at load. A track built in code with several equal keys counts as moving. An empty
// channel counts as constant.
bool TransformTrack::Constant() const { return rotation.size() <= 1 && position.size() <= 1 && scale.size() <= 1; }

// Looks at tracks and properties alone, so a clip that holds one pose but has root motion or
// events is still constant here.
bool AnimationClip::Constant() const {
  for (const auto& t : tracks)
    if (!t.Constant()) return false;
  for (const auto& p : properties)
    if (p.keys.size() > 1) return false;
  return true;
}

void TransformTrack::Sample(float time, SlotValue& out) const {
  if (!rotation.empty()) {
    // The spans are used only when their number fits the keys and the time lies strictly between
    // the end keys. The size test for one key is needed separately, since 0 spans + 1 equals 1
    // key. The other cases go to SampleKeys, which handles ends and steps and falls back to
    // glm::slerp.
    if (rotationSpans.size() + 1 != rotation.size() || rotation.size() == 1 || time <= rotation.front().time ||
        time >= rotation.back().time || interpolation == Interpolation::Step) {
      out.rotation = SampleKeys(rotation, time, interpolation, MixQuat);
    } else {
      size_t k0 = 0;
      const float u = Between(rotation, time, interpolation, k0);
      out.rotation = SlerpSpan(rotation[k0].value, rotationSpans[k0], u);
    }
  }
  if (!position.empty()) out.position = SampleKeys(position, time, interpolation, MixVec);
  if (!scale.empty()) out.scale = SampleKeys(scale, time, interpolation, MixVec);
}

float PropertyTrack::Sample(float time) const { return SampleKeys(keys, time, interpolation, MixFloat); }

namespace {

// SampleKeys at a shared spot: the same cases in the same order, with the same arithmetic.
template <class V, class Mix>
V SampleAt(const std::vector<ClipKey<V>>& keys, const KeySpot& at, Interpolation interpolation, Mix mix) {
  // The one-key test comes first because k0 indexes the shared key times, and would run past the
  // end of a channel that holds a single key.
  if (keys.size() == 1 || at.where == KeySpot::First) return keys.front().value;
  if (at.where == KeySpot::Last) return keys.back().value;
  if (interpolation == Interpolation::Step) return keys[at.k0].value;
  return mix(keys[at.k0].value, keys[at.k0 + 1].value, at.Ease(interpolation));
}

}  // namespace

namespace {

// TransformTrack::Sample at a shared spot, inlined into the clip's loop over its tracks.
[[gnu::always_inline]] inline void SampleTrack(const TransformTrack& track, const KeySpot& at, SlotValue& out) {
  const auto& rotation = track.rotation;
  const auto& position = track.position;
  const auto& scale = track.scale;
  const auto& rotationSpans = track.rotationSpans;
  const Interpolation interpolation = track.interpolation;
  // Each channel can use its own first or last key: channels with several keys share the same end
  // times, and for a channel with one key front and back are the same.
  if (at.where != KeySpot::Inside) {
    // Before the first key or after the last: each channel holds its end value.
    const bool first = at.where == KeySpot::First;
    if (!rotation.empty()) out.rotation = first ? rotation.front().value : rotation.back().value;
    if (!position.empty()) out.position = first ? position.front().value : position.back().value;
    if (!scale.empty()) out.scale = first ? scale.front().value : scale.back().value;
    return;
  }
  const size_t k = at.k0;
  if (interpolation == Interpolation::Step) {
    // Channels with one key are left out when key times are compared, so k may be beyond their
    // end; index 0 is taken for them instead.
    if (!rotation.empty()) out.rotation = rotation[rotation.size() == 1 ? 0 : k].value;
    if (!position.empty()) out.position = position[position.size() == 1 ? 0 : k].value;
    if (!scale.empty()) out.scale = scale[scale.size() == 1 ? 0 : k].value;
    return;
  }
  const float u = at.Ease(interpolation);
  if (!rotation.empty()) {
    if (rotation.size() == 1) {
      out.rotation = rotation.front().value;
    } else if (rotationSpans.empty()) {
      out.rotation = MixQuat(rotation[k].value, rotation[k + 1].value, u);
    } else {
      out.rotation = SlerpSpan(rotation[k].value, rotationSpans[k], u);
    }
  }
  if (!position.empty())
    out.position = position.size() == 1 ? position.front().value : MixVec(position[k].value, position[k + 1].value, u);
  if (!scale.empty())
    out.scale = scale.size() == 1 ? scale.front().value : MixVec(scale[k].value, scale[k + 1].value, u);
}

}  // namespace

void TransformTrack::Sample(const KeySpot& at, SlotValue& out) const { SampleTrack(*this, at, out); }

float PropertyTrack::Sample(const KeySpot& at) const { return SampleAt(keys, at, interpolation, MixFloat); }

// The slot arrays run parallel to tracks and properties, one entry per element. A property has a
// single float, which travels in position.x of its slot. Channels a track does not key are left
// untouched in out, so the caller must have filled them beforehand.
void AnimationClip::SampleInto(float t, const int* trackSlots, const int* propertySlots, SlotValue* out) const {
  const size_t n = tracks.size(), np = properties.size();
  if (!sharedKeyTimes.empty()) {
    const KeySpot at = SpotOf(t);
    for (size_t k = 0; k < n; ++k) SampleTrack(tracks[k], at, out[trackSlots[k]]);
    for (size_t k = 0; k < np; ++k) out[propertySlots[k]].position.x = properties[k].Sample(at);
    return;
  }
  for (size_t k = 0; k < n; ++k) tracks[k].Sample(t, out[trackSlots[k]]);
  for (size_t k = 0; k < np; ++k) out[propertySlots[k]].position.x = properties[k].Sample(t);
}

// The slot arrays are still indexed by a track's place in the full list, not by its place in
// movingTracks. PrepareKeys must have run: before that the moving lists are empty and nothing
// would be written.
void AnimationClip::SampleMovingInto(float t, const int* trackSlots, const int* propertySlots, SlotValue* out) const {
  if (!sharedKeyTimes.empty()) {
    const KeySpot at = SpotOf(t);
    for (const uint32_t k : movingTracks) SampleTrack(tracks[k], at, out[trackSlots[k]]);
    for (const uint32_t k : movingProperties) out[propertySlots[k]].position.x = properties[k].Sample(at);
    return;
  }
  for (const uint32_t k : movingTracks) tracks[k].Sample(t, out[trackSlots[k]]);
  for (const uint32_t k : movingProperties) out[propertySlots[k]].position.x = properties[k].Sample(t);
}

// Run it after Prepare, since the spans are checked against the rotation keys below. The moving
// lists hold indices, so adding, removing or reordering tracks makes them stale.
void AnimationClip::PrepareKeys() {
  movingTracks.clear();
  movingProperties.clear();
  for (size_t k = 0; k < tracks.size(); ++k)
    if (!tracks[k].Constant()) movingTracks.push_back(uint32_t(k));
  for (size_t k = 0; k < properties.size(); ++k)
    if (properties[k].keys.size() > 1) movingProperties.push_back(uint32_t(k));
  movingKnown = true;
  sharedKeyTimes.clear();
  bool shared = true;
  // The first channel with more than one key sets the reference times and later ones must match
  // them exactly, in number and value. Times {0, 0.5, 1} against {0, 1} end the sharing for the
  // whole clip, while a one-key channel has no say. Once shared is false, later calls do nothing.
  auto take = [&](const auto& keys) {
    if (!shared || keys.size() <= 1) return;
    if (sharedKeyTimes.empty()) {
      for (const auto& k : keys) sharedKeyTimes.push_back(k.time);
      return;
    }
    if (keys.size() != sharedKeyTimes.size()) {
      shared = false;
      return;
    }
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i].time != sharedKeyTimes[i]) {
        shared = false;
        return;
      }
  };
  for (const TransformTrack& t : tracks) {
    // Spans that do not fit the keys (changed since Prepare) leave each channel to its own search.
    if (!t.rotationSpans.empty() && t.rotationSpans.size() + 1 != t.rotation.size()) shared = false;
    take(t.rotation);
    take(t.position);
    take(t.scale);
  }
  for (const PropertyTrack& p : properties) take(p.keys);
  // Drops the times gathered before the mismatch, because a non-empty list is what tells the
  // samplers to use one spot for all channels.
  if (!shared) sharedKeyTimes.clear();
}

KeySpot AnimationClip::SpotOf(float t) const {
  // As SampleKeys and Between find their keys, once for every channel.
  const std::vector<float>& times = sharedKeyTimes;
  KeySpot at;
  if (t <= times.front()) return at;
  if (t >= times.back()) {
    at.where = KeySpot::Last;
    return at;
  }
  const size_t after = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  at.where = KeySpot::Inside;
  at.k0 = uint32_t(after - 1);
  const float span = times[after] - times[after - 1];
  const float u = span > 0.0f ? (t - times[after - 1]) / span : 1.0f;
  // Both fractions are stored because tracks of one clip may differ in interpolation, and Ease
  // picks between them. For times 0, 0.5 and 1 and t = 0.6, k0 is 1, linear is 0.1 / 0.5 = 0.2 and
  // smooth is 0.04 * 2.6 = 0.104.
  at.linear = u;
  at.smooth = u * u * (3.0f - 2.0f * u);
  return at;
}

// For a length of 2, a normalized 2.25 gives 0.5 when looping and 2 when not. A looping clip at
// exactly 1.0 is back at 0, not at its end. Values below zero give 0 in both cases, without
// wrapping.
float AnimationClip::ClipTime(double normalized) const {
  if (normalized <= 0.0) return 0.0f;
  if (!loop) return normalized >= 1.0 ? length : float(normalized * double(length));
  const double f = normalized - std::floor(normalized);
  return float(f * double(length));
}

Vec3 AnimationClip::RootPositionAt(float t) const {
  // The root curves are blended linearly whatever interpolation the clip names as its default, and
  // a missing curve counts as no movement.
  return rootPosition.empty() ? Vec3(0.0f) : SampleKeys(rootPosition, t, Interpolation::Linear, MixVec);
}

float AnimationClip::RootYawAt(float t) const {
  return rootYaw.empty() ? 0.0f : SampleKeys(rootYaw, t, Interpolation::Linear, MixFloat);
}

// Works within one pass of the clip, so ta and tb are clip seconds and an empty or backward range
// gives a zero step. If the character has turned 90 degrees by ta, a displacement along +x on the
// curve comes out as +z, which is forward for it.
RootStep AnimationClip::RootSegment(float ta, float tb) const {
  RootStep s;
  if (tb <= ta) return s;
  const float yawA = RootYawAt(ta);
  // The curve is in the frame of the clip's start; the step is in the frame the character has at ta.
  s.position = glm::inverse(Yaw(yawA)) * (RootPositionAt(tb) - RootPositionAt(ta));
  s.yaw = RootYawAt(tb) - yawA;
  return s;
}

RootStep AnimationClip::RootMotionBetween(double a, double b) const {
  // The negated comparison also catches a NaN in either bound, so the loop below starts with
  // ordered values.
  if (!HasRootMotion() || !(b > a)) return {};
  if (!loop) return RootSegment(ClipTime(std::min(a, 1.0)), ClipTime(std::min(b, 1.0)));
  RootStep step;
  // Splits the range at cycle boundaries, since the curve starts again from zero in each one. With
  // a length of 2, going from 0.75 to 2.25 gives the segments 1.5 to 2, 0 to 2 and 0 to 0.5. The
  // cap limits the work to 65 cycles, and motion beyond them is left out.
  const double c0 = std::floor(a), c1 = std::min(std::floor(b), c0 + 64.0);
  for (double c = c0; c <= c1; c += 1.0) {
    const float ta = c == c0 ? float((a - c) * double(length)) : 0.0f;
    const float tb = c == std::floor(b) ? float((b - c) * double(length)) : length;
    const RootStep seg = RootSegment(ta, tb);
    // Each segment is in the frame at its own start, so it is turned by the yaw gathered so far
    // before being added. The yaw must be updated after the position, or the segment would be
    // turned by its own rotation as well.
    step.position += Yaw(step.yaw) * seg.position;
    step.yaw += seg.yaw;
  }
  return step;
}

// The clip is built privately and handed out as a pointer to const once complete; on a fault the
// partial clip is discarded and the error returned with a null pointer. PrepareKeys comes last
// because it needs the final tracks with their spans in place.
ClipLoad LoadClip(const nlohmann::json& doc, const std::string& name) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  Context ctx;
  if (!ReadClip(doc, *clip, ctx)) return {nullptr, ctx.error};
  clip->PrepareKeys();
  return {std::move(clip), {}};
}

}  // namespace engine
