// Particle effects: billboards emitted from the object at a rate and in bursts, each with a start
// lifetime, speed, size, rotation and colour drawn between two bounds, then coloured and sized over
// its life by evenly spaced keys, pulled by gravity and slowed by drag. Simulated by the render
// system each frame in scaled time (a hit-stop freezes the sparks) unless `useUnscaledTime`.
//
// Play starts emitting (from the start of the duration); Stop stops emitting and lets the live
// particles finish; Clear removes the live particles; StopAndClear does both. A looping effect
// emits until stopped, another one for `duration` seconds. IsPlaying holds while it emits or has
// live particles. With `playOnAwake` it plays whenever it is enabled; disabling it clears it.
// Each effect has its own random sequence (seeded from the world's seed and its creation order),
// so effects never disturb the game's random draws.
//
//   { "type": "ParticleSystem", "looping": false, "duration": 0.2, "emissionRate": 0,
//     "bursts": [ { "time": 0, "count": 24 } ], "startSpeed": [3, 6], "startSize": [0.08, 0.16],
//     "colorOverLife": ["#fff6b0", "#ff9a2e", "#ff400000"], "sizeOverLife": [1, 0.3], "gravity": 0.6 }
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/render_frame.h"

namespace engine {

struct ParticleBurst {
  float time = 0.0f;  // seconds into the duration
  int count = 10;
  template <class B>
  static void DescribeFields(B& b) {
    b.Field("time", &ParticleBurst::time);
    b.Field("count", &ParticleBurst::count);
  }
};

class ParticleSystem : public Component {
 public:
  // Timing.
  float duration = 1.0f;
  bool looping = true;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  int maxParticles = 200;  // at most kParticleLimit
  static constexpr int kParticleLimit = 10000;
  // Emission.
  float emissionRate = 10.0f;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  std::string shape = "Sphere";  // "Sphere", "Hemisphere", "Cone", "Box", "Point"
  float shapeRadius = 0.1f;      // Sphere, Hemisphere, Cone: start positions within it
  float coneAngle = 25.0f;       // Cone: degrees from the object's +Z
  Vec3 boxSize{1.0f};            // Box
  bool worldSpace = true;        // false: particles move with the object
  // Start values, drawn uniformly between the two bounds.
  Vec2 startLifetime{0.6f, 1.0f};
  Vec2 startSpeed{1.0f, 2.0f};
  Vec2 startSize{0.1f, 0.2f};
  Vec2 startRotation{0.0f, 0.0f};  // degrees
  Vec2 rotationSpeed{0.0f, 0.0f};  // degrees per second
  Color startColor = Color::White();
  Color startColorAlt = Color::White();  // the colour is drawn between startColor and this
  // Over life: keys evenly spaced from birth to death, multiplied into the start values.
  std::vector<Color> colorOverLife;
  std::vector<float> sizeOverLife;
  float gravity = 0.0f;  // times 9.81 m/s^2 downwards
  float drag = 0.0f;     // fraction of speed lost per second
  // Drawing.
  std::string particleShape = "Soft";  // "Soft", "Disc", "Square", "Star"
  bool additive = false;
  // Metres each particle is drawn nearer the camera than it is: a spark born inside the body it
  // strikes still shows in front of it.
  float cameraOffset = 0.0f;

  // Each acts on the effects below this one too unless told otherwise (the operations data calls
  // by name always do).
  void Play() { Play(true); }
  void Play(bool withChildren);
  void Stop() { Stop(true); }  // stop emitting
  void Stop(bool withChildren);
  void Clear() { Clear(true); }
  void Clear(bool withChildren);
  void StopAndClear() { StopAndClear(true); }
  void StopAndClear(bool withChildren);
  // Emits a number of particles at once.
  void Emit(int count);

  bool IsPlaying() const { return emitting_ || !particles_.empty(); }
  bool IsEmitting() const { return emitting_; }
  int ParticleCount() const { return int(particles_.size()); }

  // Advances by seconds (the render system calls it once per frame).
  void Simulate(float seconds);
  // Appends the live particles as billboards (engine-internal).
  void AppendBillboards(std::vector<Billboard>& out) const;
  ParticleShape DrawShape() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Particle {
    Vec3 position{0.0f}, velocity{0.0f};
    float age = 0.0f, lifetime = 1.0f;
    float size = 0.1f, rotation = 0.0f, spin = 0.0f;
    Color color;
  };
  friend class RenderSystem;
  void Spawn();
  int Cap() const { return maxParticles < 0 ? 0 : maxParticles > kParticleLimit ? kParticleLimit : maxParticles; }
  template <class F>
  void ForSelfAndChildren(bool withChildren, F f);

  std::vector<Particle> particles_;
  Random random_;
  float time_ = 0.0f;      // seconds into the current duration
  float emitDebt_ = 0.0f;  // fractional particles owed to the rate
  size_t burstsDone_ = 0;  // bursts of this cycle already emitted
  bool emitting_ = false;
  int slot_ = -1;
  std::vector<ParticleSystem*> scratch_;
};

}  // namespace engine
