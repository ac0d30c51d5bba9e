// Particle effects: emission, simulation and the billboards they draw as.
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// Registers the effect's fields and operations under their data names, then runs the effect. Play
// resets the emission clock, Simulate ages and moves the live particles before it emits new ones
// through Emit and Spawn, and AppendBillboards turns what is alive into billboards without
// changing it. Emission state and live particles are separate, so stopping leaves the particles to
// finish while disabling drops both. The casts pick the overload without arguments, since the bare
// method name would be ambiguous.
const Registration<ParticleSystem> kParticleSystem("ParticleSystem", [](auto& t) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("coneAngle", &ParticleSystem::coneAngle);
  t.Field("boxSize", &ParticleSystem::boxSize);
  t.Field("worldSpace", &ParticleSystem::worldSpace);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startRotation", &ParticleSystem::startRotation);
  t.Field("rotationSpeed", &ParticleSystem::rotationSpeed);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("startColorAlt", &ParticleSystem::startColorAlt);
  t.Field("colorOverLife", &ParticleSystem::colorOverLife);
  t.Field("sizeOverLife", &ParticleSystem::sizeOverLife);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("particleShape", &ParticleSystem::particleShape);
  t.Field("additive", &ParticleSystem::additive);
  t.Field("cameraOffset", &ParticleSystem::cameraOffset);
  t.Operation("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
  t.Operation("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
  t.Operation("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
  t.Operation("StopAndClear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopAndClear));
});

// Blends between the two evenly spaced keys around t, clamped to 0..1. With 3 keys and t = 0.75, x
// is 1.5, so keys 1 and 2 are mixed half and half. Capping i at size - 2 keeps keys[i + 1] in
// range at t = 1, where the fraction becomes 1 and the last key comes out.
template <class T, class Mix>
T Sample(const std::vector<T>& keys, float t, const T& fallback, Mix mix) {
  if (keys.empty()) return fallback;
  if (keys.size() == 1) return keys[0];
  const float x = std::clamp(t, 0.0f, 1.0f) * float(keys.size() - 1);
  const size_t i = std::min(size_t(x), keys.size() - 2);
  return mix(keys[i], keys[i + 1], x - float(i));
}

}  // namespace

void ParticleSystem::OnCreate() {
  random_.Seed(world().GetSystem<RenderSystem>().NextEffectSeed());
  // Simulate walks the bursts in order and stops at the first one not yet due, so they must be
  // sorted by time. Nothing here sorts them again if they are edited later.
  std::sort(bursts.begin(), bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
}

void ParticleSystem::OnEnable() {
  world().GetSystem<RenderSystem>().Register(*this);
  // Room for every particle up front, so an effect's first play in a fight allocates nothing.
  if (particles_.capacity() < size_t(Cap())) particles_.reserve(size_t(Cap()));
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->Unregister(*this);
  emitting_ = false;
  particles_.clear();
}

// Calls f on this effect first, then on those found under each direct child. The list is this
// effect's own scratch_, refilled per child, so f must not start another walk on this same effect.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F f) {
  f(*this);
  if (!withChildren) return;
  for (Transform* child : transform().Children()) {
    // Effects under this one, in any depth, follow it.
    std::vector<ParticleSystem*>& found = scratch_;
    found.clear();
    child->gameObject().GetComponentsInChildren(found);
    for (ParticleSystem* p : found) f(*p);
  }
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    if (!p.IsActiveAndEnabled()) return;
    p.emitting_ = true;
    // Restarts the cycle but keeps particles still alive from an earlier play; they count towards
    // the cap.
    p.time_ = 0.0f;
    p.emitDebt_ = 0.0f;
    p.burstsDone_ = 0;
    if (p.particles_.capacity() < size_t(p.Cap())) p.particles_.reserve(size_t(p.Cap()));
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.emitting_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::StopAndClear(bool withChildren) {
  Stop(withChildren);
  Clear(withChildren);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

// Adds one particle, or silently none at the cap. Every random draw comes from random_ in a fixed
// order, so adding or moving a draw changes all later particles for the same seed.
void ParticleSystem::Spawn() {
  if (int(particles_.size()) >= Cap()) return;
  Particle p;
  Vec3 dir(0.0f, 0.0f, 1.0f);
  Vec3 pos(0.0f);
  if (shape == "Sphere" || shape == "Hemisphere") {
    dir = random_.InsideUnitSphere();
    // Normalizing a vector of almost no length would give NaN, so such a draw goes straight up
    // instead.
    if (glm::length(dir) < 1e-4f) dir = Vec3(0.0f, 1.0f, 0.0f);
    dir = glm::normalize(dir);
    if (shape == "Hemisphere") dir.z = std::abs(dir.z);
    pos = dir * shapeRadius * random_.Value();
  } else if (shape == "Cone") {
    // The square root pushes angles outwards, so directions do not bunch around the axis: with
    // coneAngle 25, a draw of 0.25 gives 12.5 degrees, not 6.25.
    const float angle = glm::radians(std::clamp(coneAngle, 0.0f, 90.0f)) * std::sqrt(random_.Value());
    const float around = random_.Range(0.0f, 6.2831853f);
    dir = Vec3(std::sin(angle) * std::cos(around), std::sin(angle) * std::sin(around), std::cos(angle));
    const Vec2 disc = random_.InsideUnitCircle() * shapeRadius;
    pos = Vec3(disc.x, disc.y, 0.0f);
  } else if (shape == "Box") {
    pos = Vec3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f)) * boxSize;
  }
  const float speed = random_.Range(startSpeed.x, startSpeed.y);
  // World-space particles take the object's transform once, here; local ones are transformed at
  // each draw in AppendBillboards.
  if (worldSpace) {
    const Transform& t = transform();
    p.position = t.TransformPoint(pos);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // The floor keeps the age / lifetime division in AppendBillboards away from zero.
  p.lifetime = std::max(0.01f, random_.Range(startLifetime.x, startLifetime.y));
  p.size = random_.Range(startSize.x, startSize.y);
  p.rotation = glm::radians(random_.Range(startRotation.x, startRotation.y));
  p.spin = glm::radians(random_.Range(rotationSpeed.x, rotationSpeed.y));
  p.color = Lerp(startColor, startColorAlt, random_.Value());
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0.0f) return;
  // Age and move the live particles; the dead are swapped out (order does not matter to billboards
  // that blend softly).
  const Vec3 pull(0.0f, -9.81f * gravity, 0.0f);
  // Clamped at zero so that a large drag or a long step stops a particle rather than reversing it:
  // drag 2 over 0.1 s keeps 0.8 of the velocity, drag 20 keeps none.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle takes this place and i stays put, so the moved one is still aged in this
      // same step.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = p.velocity * keep + pull * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (!emitting_) return;

  // Emit over this step: bursts whose time falls inside it, then the rate.
  const float from = time_, to = time_ + dt;
  for (size_t b = burstsDone_; b < bursts.size(); ++b) {
    if (bursts[b].time >= to) break;
    if (bursts[b].time >= from || (from == 0.0f && bursts[b].time <= 0.0f)) Emit(bursts[b].count);
    burstsDone_ = b + 1;
  }
  // The fraction carries over, so the rate holds at any frame length: 100 per second over 0.016 s
  // owes 1.6, emits 1 and keeps 0.6; the next step owes 2.2 and emits 2. Particles refused at the
  // cap are not owed again.
  emitDebt_ += emissionRate * dt;
  const int n = int(emitDebt_);
  emitDebt_ -= float(n);
  Emit(n);
  time_ = to;
  if (time_ >= duration) {
    if (looping) {
      // Carries the overshoot into the next cycle; the lower bound avoids fmod by zero, which
      // would make the time NaN.
      time_ = std::fmod(time_, std::max(duration, 1e-3f));
      burstsDone_ = 0;
    } else {
      emitting_ = false;
    }
  }
}

ParticleShape ParticleSystem::DrawShape() const {
  if (particleShape == "Disc") return ParticleShape::Disc;
  if (particleShape == "Square") return ParticleShape::Square;
  if (particleShape == "Star") return ParticleShape::Star;
  // Any other name, "Soft" included, draws as the soft shape.
  return ParticleShape::Soft;
}

void ParticleSystem::AppendBillboards(std::vector<Billboard>& out) const {
  const Mat4* local = worldSpace ? nullptr : &transform().LocalToWorld();
  for (const Particle& p : particles_) {
    const float t = p.age / p.lifetime;
    Billboard b;
    // The matrix places only the position; size and rotation do not pick up the object's scale or
    // turn.
    b.position = local ? Vec3(*local * Vec4(p.position, 1.0f)) : p.position;
    b.size = p.size * Sample(sizeOverLife, t, 1.0f, [](float a, float c, float f) { return a + (c - a) * f; });
    const Color over =
        Sample(colorOverLife, t, Color::White(), [](const Color& a, const Color& c, float f) { return Lerp(a, c, f); });
    b.color = {p.color.r * over.r, p.color.g * over.g, p.color.b * over.b, p.color.a * over.a};
    b.rotation = p.rotation;
    out.push_back(b);
  }
}

}  // namespace engine
