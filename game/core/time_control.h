// The one way the game changes the global time scale. `TimeControl` is the static front: it decides
// what a new request does to the changes already running (ControlType) and hands it to the scene's
// `TimeController`, which runs each change as a timed routine that moves the time scale step by step
// towards its target at the end of each frame, keeps the physics step in proportion (time scale x
// 0.02 s, so physics keeps 50 steps per real second) and, on request, sets the sound-effect mixer's
// "Pitch" to the time scale so effects play slower in slow motion.
//
// A change routine (target T, speed s, delay d):
//   1. waits, at the end of each frame, while another change holds the time scale;
//   2. takes the time scale and, when d > 0, waits d seconds of real time;
//   3. lowers the scale by (frame time x scale x s) per frame, never below T, or raises it by the same
//      step (it may pass T for one frame); then sets exactly T and lets go.
// The step uses a scale of at least kMinimumStepScale, so a change from (or towards) a scale of 0
// still gets there: below 0.01 the scale moves by 0.01 x s per real second, above it geometrically.
//
// Requests other than SetImmediately and ResetMixers need a controller (every arena scene has one);
// without one they are dropped with a log line.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class TimeController;

class TimeControl {
 public:
  // How a new request treats a running one.
  enum class ControlType : int32_t {
    StartIfNotWorking = 0,  // dropped while a change runs
    AddToQueue = 1,         // starts, and waits until no change runs
    Immediate = 2,          // stops every running and waiting change first
  };

  TimeControl() = delete;

  static void SmoothChangeTimeScale(float timeScale, float speed, ControlType type, bool changeMixers, float delay);
  static void Normalize(float speed, ControlType type, bool changeMixers);
  // A change towards timeScale, then one back to 1.0 that waits timeScale x waitTimeBeforeNormalize
  // seconds of real time; the second queues behind the first, so they run in sequence.
  static void SmoothChangeThenNormalize(float timeScale, float timeChangeSpeed, float normalizeSpeed,
                                        float waitTimeBeforeNormalize, ControlType type, bool changeMixers,
                                        bool changeFixedTimeStep);
  // Stops every change and sets the scale at once (works without a controller, minus the pitch).
  static void SetImmediately(float timeScale, bool changeMixers, bool changeFixedTimeStep);
  static void ResetMixers();

  // What was asked of the front, as it was asked, whether or not a controller took it up.
  struct Request {
    enum class Op { SmoothChangeTimeScale, Normalize, SmoothChangeThenNormalize, SetImmediately, ResetMixers };
    Op op = Op::ResetMixers;
    float timeScale = 0.0f;       // the target (SmoothChangeThenNormalize: before normalizing)
    float speed = 0.0f;           // the change's speed
    float normalizeSpeed = 0.0f;  // SmoothChangeThenNormalize
    float wait = 0.0f;  // SmoothChangeTimeScale: its delay; SmoothChangeThenNormalize: the wait before normalizing
    ControlType type = ControlType::Immediate;
    bool changeMixers = false;
    bool changeFixedTimeStep = false;
    bool operator==(const Request&) const = default;
  };
  // One listener of every request (tests); null to stop.
  using Observer = void (*)(void* context, const Request& request);
  static void SetObserver(Observer observer, void* context);

  // Test fixtures: forget the controller and the observer.
  static void Reset();

  // The current controller: the one whose first frame ran last.
  static engine::Handle<TimeController> instance;
};

class TimeController : public engine::Component {
 public:
  static constexpr float kFixedStepAtScaleOne = 0.02f;
  static constexpr float kMinimumStepScale = 0.01f;

  void OnStart() override;

  void StopAll();
  void ResetMixers();

  // Starts a change routine (the front applies the request's ControlType first).
  void StartChange(float target, float speed, float delay, bool changeMixers, bool changeFixedTimeStep);
  void SetPitch(float pitch);

  bool working = false;
  engine::AudioMixerGroupPtr soundEffectMixerGroup;  // may be absent: then no pitch is set

  // The change routines started since the last stop (finished ones leave the list themselves).
  struct Change {
    engine::RoutineId routine;
    uint32_t token = 0;
  };
  std::vector<Change> workingCorouitines;

 private:
  engine::Routine ChangeRoutine(float target, float speed, float delay, bool changeMixers, bool changeFixedTimeStep,
                                uint32_t token);
  void Apply(bool changeMixers, bool changeFixedTimeStep);
  uint32_t nextToken_ = 1;
};

}  // namespace game
