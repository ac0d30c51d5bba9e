// Timeline files: checked like every animation file, refused whole at the first fault.
#include "engine/timeline/timeline.h"

#include <algorithm>

#include "engine/animation/animation_system.h"
#include "engine/animation/json_read.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using nlohmann::json;
using namespace jsonread;

// Turns a parsed JSON document into a TimelineAsset and keeps the outcome per timeline name.
// LoadTimeline reads the length first, because ReadTrack measures every clip and call against it,
// then hands each track to ReadTrack, which fills the vector that fits the track's type. A failed
// check ends the load with a null timeline and an error text, so no half-read asset gets out.
// TimelineLibrary::Timeline supplies the document and the clip source, logs a refusal and
// remembers the result, null included.
bool ReadTrack(const json& j, const std::string& place, float length, const ClipSource& clips, TimelineTrack& t,
               Context& ctx) {
  if (!OnlyKeys(j, place, {"name", "type", "clips", "active", "calls"}, ctx)) return false;
  std::string type;
  if (!j.contains("name") || !String(j["name"], At(place, "name"), t.name, ctx))
    return ctx.Fail(place, "a track needs a \"name\"");
  if (!j.contains("type") || !String(j["type"], At(place, "type"), type, ctx))
    return ctx.Fail(place, "a track needs a \"type\"");
  if (type == "animation") {
    t.kind = TimelineTrack::Kind::Animation;
    auto list = j.find("clips");
    if (list == j.end() || !list->is_array()) return ctx.Fail(place, "an animation track needs a list of \"clips\"");
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string at = At(At(place, "clips"), i);
      const json& c = (*list)[i];
      if (!OnlyKeys(c, at, {"clip", "start", "duration", "speed", "clipIn"}, ctx)) return false;
      TimelineClip e;
      std::string name;
      if (!c.contains("clip") || !String(c["clip"], At(at, "clip"), name, ctx)) return ctx.Fail(at, "needs a \"clip\"");
      // Resolved before the numbers are read, because the default duration below needs the clip's
      // length.
      e.clip = clips(name);
      if (!e.clip) return ctx.Fail(At(at, "clip"), "clip \"" + name + "\" could not be loaded");
      if (!Optional(c, at, "start", e.start, Float, ctx) || !Optional(c, at, "speed", e.speed, Float, ctx) ||
          !Optional(c, at, "clipIn", e.clipIn, Float, ctx))
        return false;
      // Checked before the division below, which a speed of 0 would break.
      if (e.speed <= 0.0f) return ctx.Fail(At(at, "speed"), "the speed must be above 0");
      // The default is what remains of the clip after clipIn, at its speed: a 2 second clip with
      // clipIn 0.5 and speed 1.5 plays for 1 second. It is set first so that a "duration" in the
      // file can replace it.
      e.duration = (e.clip->length - e.clipIn) / e.speed;
      if (!Optional(c, at, "duration", e.duration, Float, ctx)) return false;
      // This also refuses a clipIn at or past the clip's end when no duration is given, since the
      // default then comes out at 0 or less.
      if (e.start < 0.0f || e.duration <= 0.0f) return ctx.Fail(at, "a clip needs a start of 0 or more and a duration");
      // Comparing with the previous clip alone is enough, as each accepted clip has a positive
      // duration and follows the one before. The small tolerance lets clips touch despite float
      // rounding: after a clip ending at 1.0, a start of 0.99995 passes and 0.99 does not.
      if (!t.clips.empty() && e.start < t.clips.back().start + t.clips.back().duration - 1e-4f)
        return ctx.Fail(At(at, "start"), "clips of a track may not overlap or go back in time");
      if (e.start + e.duration > length + 1e-4f) return ctx.Fail(at, "the clip runs past the timeline's end");
      t.clips.push_back(std::move(e));
    }
  } else if (type == "activation") {
    t.kind = TimelineTrack::Kind::Activation;
    auto list = j.find("active");
    if (list == j.end() || !list->is_array()) return ctx.Fail(place, "an activation track needs \"active\" spans");
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string at = At(At(place, "active"), i);
      const json& s = (*list)[i];
      // The type checks come first, so the comparison only ever sees two numbers. Equal ends pass,
      // but such a span is empty because its end is exclusive.
      if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0] > s[1])
        return ctx.Fail(at, "expected [from, to] seconds");
      // Spans need not be sorted or kept apart, since the player tests all of them and shows the
      // object if one matches.
      t.active.emplace_back(s[0].get<float>(), s[1].get<float>());
    }
  } else if (type == "calls") {
    t.kind = TimelineTrack::Kind::Calls;
    auto list = j.find("calls");
    if (list == j.end() || !list->is_array()) return ctx.Fail(place, "a calls track needs a list of \"calls\"");
    for (size_t i = 0; i < list->size(); ++i) {
      const std::string at = At(At(place, "calls"), i);
      const json& c = (*list)[i];
      if (!OnlyKeys(c, at, {"time", "operation", "argument"}, ctx)) return false;
      TimelineCall call;
      if (!c.contains("time") || !c.contains("operation"))
        return ctx.Fail(at, "a call needs \"time\" and \"operation\"");
      if (!Float(c["time"], At(at, "time"), call.time, ctx) ||
          !String(c["operation"], At(at, "operation"), call.operation, ctx) ||
          !Optional(c, at, "argument", call.argument, Int, ctx))
        return false;
      if (call.time < 0.0f || call.time > length + 1e-4f)
        return ctx.Fail(At(at, "time"), "a call outside the timeline");
      t.calls.push_back(std::move(call));
    }
    // The file may list calls in any order, while the player fires them in vector order. The
    // stable sort keeps file order for calls at the same time.
    std::stable_sort(t.calls.begin(), t.calls.end(),
                     [](const TimelineCall& a, const TimelineCall& b) { return a.time < b.time; });
  } else {
    return ctx.Fail(At(place, "type"), "expected \"animation\", \"activation\" or \"calls\"");
  }
  return true;
}

}  // namespace

TimelineLoad LoadTimeline(const nlohmann::json& doc, const std::string& name, const ClipSource& clips) {
  Context ctx;
  auto t = std::make_shared<TimelineAsset>();
  t->name = name;
  if (!OnlyKeys(doc, "", {"length", "wrap", "tracks"}, ctx)) return {nullptr, ctx.error};
  // A missing or non-positive length leaves ctx without an error, hence the second message. The
  // player relies on a length above 0 when it wraps a loop with fmod.
  if (!doc.contains("length") || !Float(doc["length"], "/length", t->length, ctx) || !(t->length > 0.0f))
    return {nullptr, ctx.Failed() ? ctx.error : "/length: a timeline needs a length above 0 seconds"};
  // Without a "wrap" key the asset keeps its default, Once.
  if (auto w = doc.find("wrap"); w != doc.end()) {
    std::string s;
    if (!String(*w, "/wrap", s, ctx)) return {nullptr, ctx.error};
    if (s == "once") t->wrap = TimelineWrap::Once;
    else if (s == "loop") t->wrap = TimelineWrap::Loop;
    else if (s == "hold") t->wrap = TimelineWrap::Hold;
    else return {nullptr, "/wrap: expected \"once\", \"loop\" or \"hold\""};
  }
  auto tracks = doc.find("tracks");
  if (tracks == doc.end() || !tracks->is_array()) return {nullptr, "/tracks: expected a list of tracks"};
  for (size_t i = 0; i < tracks->size(); ++i) {
    TimelineTrack track;
    if (!ReadTrack((*tracks)[i], At("/tracks", i), t->length, clips, track, ctx)) return {nullptr, ctx.error};
    t->tracks.push_back(std::move(track));
  }
  // The pointer becomes one to const here, so players sharing the asset cannot change it.
  return {std::move(t), {}};
}

std::shared_ptr<const TimelineAsset> TimelineLibrary::Timeline(World& world, std::string_view name) {
  // A remembered null is returned too, so a timeline that was missing or refused is not tried
  // again by this library.
  for (const auto& [n, t] : loaded_)
    if (n == name) return t;
  const std::string file = TimelineFile(name);
  std::shared_ptr<const TimelineAsset> timeline;
  if (auto doc = world.resources().LoadJson(file)) {
    AnimationSystem& animation = world.GetSystem<AnimationSystem>();
    // Capturing by reference is enough, because LoadTimeline uses the clip source only during this
    // call.
    TimelineLoad load = LoadTimeline(*doc, std::string(name),
                                     [&](const std::string& clip) { return animation.Clip(world.resources(), clip); });
    if (!load.timeline) Log::Error("Timeline refused: {}: {}", file, load.error);
    timeline = std::move(load.timeline);
  }
  loaded_.emplace_back(std::string(name), timeline);
  return timeline;
}

}  // namespace engine
