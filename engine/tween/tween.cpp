// The tween pool and its per-frame update.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {
// Runs value animations out of a pool of reusable records. Create or CreatePath fills a record and
// returns a small handle of slot, generation and system id; the handle's calls look the record up
// again and do nothing when it no longer matches. Each frame AfterUpdate steps the records: Step
// waits out the delay, Start fixes the start value and the path, ApplyAt eases and writes, and
// Finish frees the slot before running the actions. System ids count up from 1, as 0 marks a
// handle that belongs to no system.
uint32_t gNextSystemId = 1;
}

// ---- handles ----------------------------------------------------------------------------------

TweenSystem* Tween::System() const {
  if (system_ == 0) return nullptr;
  World* w = World::CurrentOrNull();
  TweenSystem* s = w ? w->FindSystem<TweenSystem>() : nullptr;
  // The id check keeps a handle from an earlier world from matching a record in the current
  // world's system, where the same slot and generation may be in use.
  return s && s->Id() == system_ ? s : nullptr;
}

bool Tween::IsActive() const {
  TweenSystem* s = System();
  return s && s->Find(index_, generation_);
}

bool Tween::IsPlaying() const {
  TweenSystem* s = System();
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  return r && !r->paused;
}

float Tween::Elapsed() const {
  TweenSystem* s = System();
  const auto* r = s ? s->Find(index_, generation_) : nullptr;
  // With a delay of 0.5 and 0.3 elapsed the difference is -0.2, so a waiting tween reads 0; at 0.7
  // elapsed it reads 0.2.
  return r ? std::max(0.0f, r->elapsed - r->delay) : 0.0f;
}

Tween& Tween::SetEase(Ease ease, float parameter) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) {
    r->ease = ease;
    r->easeParameter = parameter;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) {
    // 0 becomes 1 and any negative count becomes -1, so the loops > 0 test in Step tells finite
    // tweens from endless ones.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetRealTime(bool realTime) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->realTime = realTime;
  return *this;
}

Tween& Tween::FromValue(const Vec4& value) {
  TweenSystem* s = System();
  auto* r = s ? s->Find(index_, generation_) : nullptr;
  // A path takes its start from its getter, so a start value given here is ignored for it.
  if (!r || r->isPath) return *this;
  r->from = value;
  // Keeps Start from reading another start value over this one. The write below shows the value
  // right away, even while the delay still runs.
  r->fromGiven = true;
  if (r->apply) r->apply(value);
  return *this;
}

Tween& Tween::From(float value) { return FromValue(Vec4(value, 0.0f, 0.0f, 0.0f)); }
Tween& Tween::From(const Vec2& value) { return FromValue(Vec4(value, 0.0f, 0.0f)); }
Tween& Tween::From(const Vec3& value) { return FromValue(Vec4(value, 0.0f)); }
Tween& Tween::From(const Color& value) { return FromValue(Vec4(value.r, value.g, value.b, value.a)); }

Tween& Tween::OnComplete(TweenAction action) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->onComplete = std::move(action);
  return *this;
}

Tween& Tween::OnKill(TweenAction action) {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->onKill = std::move(action);
  return *this;
}

void Tween::Kill(bool complete) {
  TweenSystem* s = System();
  // Find has to succeed first: End works by slot alone and would otherwise end whatever tween
  // holds the slot now.
  if (s && s->Find(index_, generation_)) s->End(index_, complete);
}

void Tween::Pause() {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->paused = true;
}

void Tween::Play() {
  TweenSystem* s = System();
  if (auto* r = s ? s->Find(index_, generation_) : nullptr) r->paused = false;
}

// ---- the system -------------------------------------------------------------------------------

TweenSystem::TweenSystem() : id_(gNextSystemId++) {
  records_.reserve(64);
  free_.reserve(64);
}

TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t generation) {
  if (index >= records_.size()) return nullptr;
  Record& r = records_[index];
  // Finish raises the generation, so a handle to an ended tween fails here even after its slot is
  // taken again.
  return r.active && r.generation == generation ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t generation) const {
  return const_cast<TweenSystem*>(this)->Find(index, generation);
}

// Takes the slot freed last, or appends a new one, and sets its options to their defaults. The
// generation stays as Finish left it, and the callables are already empty because Finish moved
// them out or reset them. Appending can move the whole vector, so a Record reference taken before
// this call must not be used after it.
uint32_t TweenSystem::Allocate(World& world, Tracked* target, int components, float duration) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  r.active = true;
  r.started = false;
  r.paused = false;
  r.realTime = false;
  r.fromGiven = false;
  r.isPath = false;
  r.loopType = LoopType::Restart;
  r.ease = Ease::OutQuad;
  r.easeParameter = -1.0f;
  r.components = std::clamp(components, 1, 4);
  r.loops = 1;
  r.duration = std::max(0.0f, duration);
  r.delay = 0.0f;
  r.elapsed = 0.0f;
  r.bornFrame = world.time().frameCount;
  // Kept beside the handle, which by itself could not tell a tween made without a target from one
  // whose target is gone.
  r.hasTarget = target != nullptr;
  r.target = Handle<Tracked>(target);
  return index;
}

Tween TweenSystem::Create(World& world, Tracked* target, int components, const Vec4& from, const Vec4& to,
                          float duration, TweenSetter apply, TweenGetter read) {
  const uint32_t index = Allocate(world, target, components, duration);
  Record& r = records_[index];
  r.from = from;
  r.to = to;
  // Has to come before read is moved into the record, which leaves the parameter empty. Without a
  // getter the given start value stands.
  r.fromGiven = !read;
  r.apply = std::move(apply);
  r.read = std::move(read);
  return Tween(index, r.generation, id_);
}

Tween TweenSystem::CreatePath(World& world, Tracked* target, const Vec3* points, size_t count, PathType type,
                              int resolution, float duration, TweenSetter apply, TweenGetter read) {
  const uint32_t index = Allocate(world, target, 3, duration);
  Record& r = records_[index];
  r.isPath = true;
  r.pathType = type;
  r.resolution = std::clamp(resolution, 1, 256);
  r.waypoints.assign(points, points + count);
  // The samples are made when the tween starts (after its delay, from where the object is then):
  // their room is taken now, so that start, in a later frame, allocates nothing.
  const size_t samples = 1 + count * size_t(type == PathType::Linear ? 1 : r.resolution);
  // Three points at resolution 10 need 1 + 3 * 10 = 31 samples on a curve, and 1 + 3 = 4 on
  // straight segments. Finish only clears these vectors, so their capacity stays for the next path
  // in this slot.
  r.samples.reserve(samples);
  r.distances.reserve(samples);
  r.apply = std::move(apply);
  r.read = std::move(read);
  return Tween(index, r.generation, id_);
}

int TweenSystem::Kill(const Tracked* target, bool complete) {
  int n = 0;
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = records_[i];
    if (!r.active || !r.hasTarget || r.target.Get() != target) continue;
    // r is not used after this call: the actions End runs may make tweens, and that can move the
    // records.
    End(uint32_t(i), complete);
    ++n;
  }
  return n;
}

void TweenSystem::KillAll(bool complete) {
  // Fixed up front, so records that the actions append are not killed as well.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i)
    if (records_[i].active) End(uint32_t(i), complete);
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (const auto& r : records_) n += r.active ? 1 : 0;
  return n;
}

void TweenSystem::AfterUpdate(World& world) {
  const Time& t = world.time();
  // Tweens made during this update (by actions) wait for the next frame.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    Record& r = records_[i];
    if (!r.active) continue;
    // Tested before the pause, so a paused tween also goes when its target does.
    if (r.hasTarget && !r.target) {
      Finish(uint32_t(i), r.generation, false);
      continue;
    }
    if (r.paused) continue;
    // A tween born in this frame steps by 0, which lets it show its start value before it
    // advances. This also covers one that an action has just put in a freed slot further along
    // this loop.
    const float dt = r.bornFrame == t.frameCount ? 0.0f : (r.realTime ? t.unscaledDeltaTime : t.deltaTime);
    Step(uint32_t(i), dt);
  }
}

void TweenSystem::Start(Record& r) {
  r.started = true;
  // Has to run before BuildPath, which takes r.from as the first point of the path.
  if (!r.fromGiven && r.read) r.from = r.read();
  if (r.isPath) BuildPath(r);
}

float TweenSystem::EndFraction(const Record& r) const {
  // Two yoyo loops go there and back and so end at 0; three end at 1. An endless tween has no last
  // loop, and completing it ends at 1.
  return r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0 ? 0.0f : 1.0f;
}

void TweenSystem::Step(uint32_t index, float dt) {
  Record& r = records_[index];
  r.elapsed += dt;
  if (!r.started) {
    if (r.elapsed < r.delay) return;
    Start(r);
  }
  const uint32_t generation = r.generation;
  // Time beyond the delay counts toward the first loop: with a delay of 0.05 and 0.064 elapsed,
  // the tween is already 0.014 seconds in.
  const float time = r.elapsed - r.delay;
  // Three loops of 0.5 seconds finish at 1.5. A zero duration finishes on the first step that is
  // past the delay.
  if (r.loops > 0 && (r.duration <= 0.0f || time >= r.duration * float(r.loops))) {
    ApplyAt(r, EndFraction(r));
    Finish(index, generation, true);
    return;
  }
  // An endless tween of zero duration keeps this fraction, writing its end value each step until
  // it is killed.
  float fraction = 1.0f;
  if (r.duration > 0.0f) {
    // With a duration of 0.5, time 0.6 falls in loop 1 and gives (0.6 - 0.5) / 0.5 = 0.2. Loops
    // count from 0, so the odd ones are a yoyo's way back, and 0.2 becomes 0.8.
    const float loop = std::floor(time / r.duration);
    fraction = (time - loop * r.duration) / r.duration;
    if (r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0f) == 1.0f) fraction = 1.0f - fraction;
  }
  ApplyAt(r, fraction);
}

void TweenSystem::ApplyAt(Record& r, float fraction) {
  if (!r.apply) return;
  const float e = EaseValue(r.ease, fraction, r.easeParameter);
  if (r.isPath) {
    r.apply(Vec4(PathPoint(r, e), 0.0f));
  } else {
    // e is not clamped, so an overshooting curve passes the end: from 2 to 4 with e = 1.1 gives
    // 4.2.
    r.apply(r.from + (r.to - r.from) * e);
  }
}

void TweenSystem::End(uint32_t index, bool complete) {
  Record& r = records_[index];
  const uint32_t generation = r.generation;
  // Once the target is gone the setter is not called, as it may write into it.
  if (complete && !(r.hasTarget && !r.target)) {
    // A tween can be completed while still in its delay; without this it would have neither its
    // start value nor its path samples.
    if (!r.started) Start(r);
    ApplyAt(r, EndFraction(r));
  }
  Finish(index, generation, complete);
}

// Frees the record first and runs the actions last, from locals, so an action sees this tween as
// ended. A tween that reaches its end runs both actions, a plain kill just on-kill.
void TweenSystem::Finish(uint32_t index, uint32_t generation, bool complete) {
  if (index >= records_.size()) return;
  Record& r = records_[index];
  // Catches a tween that was ended after the caller noted its generation. Going on would put the
  // slot on the free list twice, and two tweens would then share it.
  if (!r.active || r.generation != generation) return;
  // A tween whose target has gone ends without its actions: they may refer to what is gone.
  const bool silent = r.hasTarget && !r.target;
  TweenAction onComplete = std::move(r.onComplete);
  TweenAction onKill = std::move(r.onKill);
  r.active = false;
  ++r.generation;
  r.apply.Reset();
  r.read.Reset();
  r.target.Reset();
  r.waypoints.clear();
  r.samples.clear();
  r.distances.clear();
  free_.push_back(index);
  if (silent) return;
  // The record may be reused by tweens these actions make.
  if (complete && onComplete) onComplete();
  if (onKill) onKill();
}

// ---- paths ------------------------------------------------------------------------------------

namespace {

// Gives p1 at t = 0 and p2 at t = 1, so the curve passes through the points; p0 and p3 only shape
// the bend between them.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void TweenSystem::BuildPath(Record& r) {
  r.samples.clear();
  r.distances.clear();
  // The path runs from where the object is when the tween starts through every point given.
  const Vec3 start(r.from);
  const size_t n = r.waypoints.size() + 1;
  // Index 0 is the start and index i is waypoint i - 1. The index is signed because the first
  // segment asks for point(-1); clamping repeats the end points for such missing neighbours.
  auto point = [&](long i) -> Vec3 {
    i = std::clamp(i, 0L, long(n) - 1);
    return i == 0 ? start : r.waypoints[size_t(i - 1)];
  };
  r.samples.push_back(start);
  for (size_t i = 0; i + 1 < n; ++i) {
    if (r.pathType == PathType::Linear) {
      r.samples.push_back(point(long(i) + 1));
      continue;
    }
    // Starts at 1 because the point for k = 0 is already there as the last sample pushed.
    for (int k = 1; k <= r.resolution; ++k)
      r.samples.push_back(CatmullRom(point(long(i) - 1), point(long(i)), point(long(i) + 1), point(long(i) + 2),
                                     float(k) / float(r.resolution)));
  }
  float d = 0.0f;
  r.distances.push_back(0.0f);
  for (size_t i = 1; i < r.samples.size(); ++i) {
    d += glm::length(r.samples[i] - r.samples[i - 1]);
    r.distances.push_back(d);
  }
}

Vec3 TweenSystem::PathPoint(const Record& r, float fraction) const {
  if (r.samples.empty()) return Vec3(r.from);
  const float total = r.distances.back();
  // A path without length, such as one whose points all equal the start, has no distance to search
  // along.
  if (r.samples.size() == 1 || total <= 0.0f) return r.samples.back();
  // The ease runs over the distance along the path, so the speed is even along unequal segments.
  const float d = std::clamp(fraction, 0.0f, 1.0f) * total;
  // Finds the first sample strictly beyond d; its index is at least 1, as the first distance is 0.
  // With distances 0, 1, 4 and fraction 0.5, d is 2, i is 2 and u is (2 - 1) / 3, a third of the
  // way along the second segment. At fraction 1 no sample lies beyond d, and the last one is
  // returned.
  auto it = std::upper_bound(r.distances.begin(), r.distances.end(), d);
  if (it == r.distances.end()) return r.samples.back();
  const size_t i = size_t(it - r.distances.begin());
  const float span = r.distances[i] - r.distances[i - 1];
  const float u = span > 0.0f ? (d - r.distances[i - 1]) / span : 1.0f;
  return r.samples[i - 1] + (r.samples[i] - r.samples[i - 1]) * u;
}

}  // namespace engine
