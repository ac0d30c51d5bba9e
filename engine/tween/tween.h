// Tweens: a value carried from a start to an end over a duration, along an ease curve, written each
// frame through a setter; with loops (restart or yoyo, or forever), a start delay, scaled or real
// time, pause, kill with or without completing, and on-complete and on-kill actions. A tween with a
// target dies with it, silently (its actions do not run: they may refer to what is gone).
//
// The tween system (an engine system) runs every live tween in the frame's after-update phase, after
// the routines and delayed calls and before the animation. A tween made during a frame starts in
// that frame's tween update at its very start (it shows its start value) and advances from the next
// frame on. The start value of a tween without one given (`From`) is read when it starts, after its
// delay. Tween records are pooled and callables are stored inline, so making, running and ending
// tweens in steady state does not touch the heap. Shortcuts for transforms and the interface are in
// tweens.h.
//
//   Tweens::Scale(panel.transform(), 2.0f, 0.2f).SetEase(Ease::Flash).SetLoops(2, LoopType::Yoyo)
//       .SetDelay(0.05f).SetRealTime().OnComplete([this] { FadeOut(); });
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/tween/ease.h"
#include "engine/tween/small_function.h"

namespace engine {

class TweenSystem;

enum class LoopType : uint8_t { Restart, Yoyo };
enum class PathType : uint8_t { Linear, CatmullRom };

using TweenSetter = SmallFunction<void(const Vec4&)>;
using TweenGetter = SmallFunction<Vec4()>;
using TweenAction = SmallFunction<void()>;

// A weak handle to a tween: every call on a tween that has ended (or never was) does nothing, and
// reads give false or 0. Handles stay safe across worlds: one from a world that is gone reads empty.
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;   // not yet completed or killed
  bool IsPlaying() const;  // active and not paused
  float Elapsed() const;   // seconds since it started (its delay not counted)

  // Settings; meant right after making the tween (a change later applies from then on).
  Tween& SetEase(Ease ease, float parameter = -1.0f);
  // loops < 0: forever. Each loop lasts the duration; yoyo loops run back and forth.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetDelay(float seconds);
  // Real time: unaffected by the time scale (runs during a freeze). Default: scaled game time.
  Tween& SetRealTime(bool realTime = true);
  // The start value, written at once (instead of the value read when the tween starts).
  Tween& From(float value);
  Tween& From(const Vec2& value);
  Tween& From(const Vec3& value);
  Tween& From(const Color& value);
  Tween& OnComplete(TweenAction action);
  Tween& OnKill(TweenAction action);

  // Ends the tween. With complete: it jumps to its end value (for a tween looping forever, the end
  // of its forward pass) and runs its on-complete action; on-kill runs in both cases.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  bool operator==(const Tween& o) const {
    return index_ == o.index_ && generation_ == o.generation_ && system_ == o.system_;
  }

 private:
  friend class TweenSystem;
  Tween(uint32_t index, uint32_t generation, uint32_t system)
      : index_(index), generation_(generation), system_(system) {}
  TweenSystem* System() const;
  Tween& FromValue(const Vec4& value);

  uint32_t index_ = 0;
  uint32_t generation_ = 0;
  uint32_t system_ = 0;  // 0: no tween
};

class TweenSystem final : public System {
 public:
  TweenSystem();
  void AfterUpdate(World& world) override;

  // A tween of `components` (1 to 4) floats from `from` to `to` over `duration` seconds, written
  // through `apply`. `read`, if given, reads the start value when the tween starts. `target` (may be
  // null) is what the tween dies with.
  Tween Create(World& world, Tracked* target, int components, const Vec4& from, const Vec4& to, float duration,
               TweenSetter apply, TweenGetter read = {});
  // A tween along a path from the value `read` gives when it starts through `points` (3 floats each).
  Tween CreatePath(World& world, Tracked* target, const Vec3* points, size_t count, PathType type, int resolution,
                   float duration, TweenSetter apply, TweenGetter read);

  // Kills every tween of the target. Returns how many.
  int Kill(const Tracked* target, bool complete = false);
  void KillAll(bool complete = false);
  int ActiveCount() const;
  size_t PoolSize() const { return records_.size(); }
  uint32_t Id() const { return id_; }

 private:
  friend class Tween;
  struct Record {
    uint32_t generation = 1;
    bool active = false;
    bool started = false;
    bool paused = false;
    bool realTime = false;
    bool hasTarget = false;
    bool fromGiven = false;
    bool isPath = false;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    int components = 1;
    int loops = 1;
    float easeParameter = -1.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;  // delay included
    int64_t bornFrame = 0;
    Vec4 from{0.0f}, to{0.0f};
    Handle<Tracked> target;
    TweenSetter apply;
    TweenGetter read;
    TweenAction onComplete, onKill;
    PathType pathType = PathType::Linear;
    int resolution = 10;
    std::vector<Vec3> waypoints;   // the path without its start
    std::vector<Vec3> samples;     // the path as points, start included
    std::vector<float> distances;  // along the path to each sample
  };

  Record* Find(uint32_t index, uint32_t generation);
  const Record* Find(uint32_t index, uint32_t generation) const;
  uint32_t Allocate(World& world, Tracked* target, int components, float duration);
  void Start(Record& r);
  void Step(uint32_t index, float dt);
  // Writes the value at a fraction of one pass (before easing).
  void ApplyAt(Record& r, float fraction);
  float EndFraction(const Record& r) const;
  void Finish(uint32_t index, uint32_t generation, bool complete);
  void End(uint32_t index, bool complete);
  void BuildPath(Record& r);
  Vec3 PathPoint(const Record& r, float fraction) const;

  std::vector<Record> records_;
  std::vector<uint32_t> free_;
  uint32_t id_;
};

}  // namespace engine
