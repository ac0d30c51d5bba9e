// Time-scale changes: the request front and the controller's change routine.
#include "game/core/time_control.h"

#include <algorithm>

#include "engine/audio/audio_fields.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

// Turns requests for a new time scale into routines that move the scale frame by frame. Each front
// method reports the request to the observer, finds the controller, lets Admit stop or refuse
// changes, and then calls StartChange. The routines share the controller's working flag, which
// lets one at a time move the scale, and a list through which StopAll can end them.
engine::Handle<TimeController> TimeControl::instance;

namespace {

TimeControl::Observer observer = nullptr;
void* observerContext = nullptr;

void Tell(const TimeControl::Request& r) {
  if (observer) observer(observerContext, r);
}

// The controller a change needs; null (logged once until one is there again) when the scene has none.
TimeController* Controller() {
  static bool warned = false;
  TimeController* c = TimeControl::instance.Get();
  // A controller that is already being destroyed counts as missing.
  if (c && !c->IsDestroying()) {
    warned = false;
    return c;
  }
  if (!warned) engine::Log::Warning("Time scale: no TimeController in the scene; change requests are dropped");
  warned = true;
  return nullptr;
}

// What a request's type does to the running changes; false when the request is dropped.
bool Admit(TimeController& c, TimeControl::ControlType type) {
  switch (type) {
    case TimeControl::ControlType::Immediate:
      c.StopAll();
      return true;
    case TimeControl::ControlType::StartIfNotWorking:
      return !c.working;
    case TimeControl::ControlType::AddToQueue:
      return true;
  }
  return true;
}

}  // namespace

// ---- the front ------------------------------------------------------------------------------------

void TimeControl::SmoothChangeTimeScale(float timeScale, float speed, ControlType type, bool changeMixers,
                                        float delay) {
  Tell({Request::Op::SmoothChangeTimeScale, timeScale, speed, 0.0f, delay, type, changeMixers, true});
  TimeController* c = Controller();
  if (!c || !Admit(*c, type)) return;
  // The physics step follows the scale here and in Normalize; the other two scale-changing
  // requests let the caller choose.
  c->StartChange(timeScale, speed, delay, changeMixers, true);
}

void TimeControl::Normalize(float speed, ControlType type, bool changeMixers) {
  Tell({Request::Op::Normalize, 1.0f, speed, 0.0f, 0.0f, type, changeMixers, true});
  TimeController* c = Controller();
  if (!c || !Admit(*c, type)) return;
  c->StartChange(1.0f, speed, 0.0f, changeMixers, true);
}

void TimeControl::SmoothChangeThenNormalize(float timeScale, float timeChangeSpeed, float normalizeSpeed,
                                            float waitTimeBeforeNormalize, ControlType type, bool changeMixers,
                                            bool changeFixedTimeStep) {
  Tell({Request::Op::SmoothChangeThenNormalize, timeScale, timeChangeSpeed, normalizeSpeed, waitTimeBeforeNormalize,
        type, changeMixers, changeFixedTimeStep});
  TimeController* c = Controller();
  // The request is admitted once for the pair. Admitting the second change separately would let
  // Immediate stop the first.
  if (!c || !Admit(*c, type)) return;
  c->StartChange(timeScale, timeChangeSpeed, 0.0f, changeMixers, changeFixedTimeStep);
  // With timeScale 0.2 and a wait of 1.5 the delay is 0.3 real seconds, counted from when this
  // change takes its turn, not from the request.
  c->StartChange(1.0f, normalizeSpeed, timeScale * waitTimeBeforeNormalize, changeMixers, changeFixedTimeStep);
}

void TimeControl::SetImmediately(float timeScale, bool changeMixers, bool changeFixedTimeStep) {
  Tell({Request::Op::SetImmediately, timeScale, 0.0f, 0.0f, 0.0f, ControlType::Immediate, changeMixers,
        changeFixedTimeStep});
  // Reads the handle directly instead of through Controller(), because a missing controller is no
  // reason to drop this request. Running changes are stopped first, or they would move the scale
  // again on a later frame.
  TimeController* c = instance.Get();
  if (c) c->StopAll();
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return;
  world->time().timeScale = std::max(timeScale, 0.0f);
  if (changeFixedTimeStep)
    world->time().fixedDeltaTime = world->time().timeScale * TimeController::kFixedStepAtScaleOne;
  if (c && changeMixers) c->SetPitch(world->time().timeScale);
}

void TimeControl::ResetMixers() {
  // An empty Request already has ResetMixers as its op.
  Tell({});
  if (TimeController* c = instance.Get()) c->ResetMixers();
}

void TimeControl::SetObserver(Observer o, void* context) {
  observer = o;
  observerContext = context;
}

void TimeControl::Reset() {
  instance.Reset();
  SetObserver(nullptr, nullptr);
}

// ---- the controller -----------------------------------------------------------------------------------

void TimeController::OnStart() {
  // The newest controller wins: an earlier one is destroyed, and the pitch is brought in line with
  // the scale already in force.
  TimeController* other = TimeControl::instance.Get();
  if (other && other != this) world().Destroy(*other);
  TimeControl::instance = this;
  workingCorouitines.clear();
  SetPitch(world().time().timeScale);
}

void TimeController::StopAll() {
  // A stopped routine never reaches its own line that clears the flag; left set, it would keep
  // every later change waiting.
  working = false;
  for (const Change& c : workingCorouitines) StopRoutine(c.routine);
  workingCorouitines.clear();
}

void TimeController::ResetMixers() { SetPitch(1.0f); }

void TimeController::SetPitch(float pitch) {
  if (soundEffectMixerGroup) soundEffectMixerGroup->mixer().SetFloat("Pitch", pitch);
}

void TimeController::StartChange(float target, float speed, float delay, bool changeMixers, bool changeFixedTimeStep) {
  // The routine id is known only once StartRoutine returns, so the token identifies the entry
  // until then, both here and inside the routine. If the routine has already finished, its entry
  // is gone and the loop below matches nothing.
  const uint32_t token = nextToken_++;
  // Listed before it starts: the routine runs up to its first wait at once, and may even finish.
  workingCorouitines.push_back(Change{{}, token});
  const engine::RoutineId id =
      StartRoutine(ChangeRoutine(std::max(target, 0.0f), speed, delay, changeMixers, changeFixedTimeStep, token));
  for (Change& c : workingCorouitines)
    if (c.token == token) c.routine = id;
  if (!id) {
    workingCorouitines.erase(std::remove_if(workingCorouitines.begin(), workingCorouitines.end(),
                                            [token](const Change& c) { return c.token == token; }),
                             workingCorouitines.end());
  }
}

void TimeController::Apply(bool changeMixers, bool changeFixedTimeStep) {
  engine::Time& t = world().time();
  // At scale 0.5 the step is 0.01 s, half the usual 0.02.
  if (changeFixedTimeStep) t.fixedDeltaTime = t.timeScale * kFixedStepAtScaleOne;
  if (changeMixers) SetPitch(t.timeScale);
}

engine::Routine TimeController::ChangeRoutine(float target, float speed, float delay, bool changeMixers,
                                              bool changeFixedTimeStep, uint32_t token) {
  engine::Time& t = world().time();
  while (working) co_await engine::EndOfFrame{};
  // Nothing waits between the test above and this line, so when several changes are queued, the
  // first to resume takes the flag and the rest keep waiting.
  working = true;
  // Real time is used so that the delay also runs out at a scale of 0, when scaled time stands
  // still.
  const double began = t.realtimeSinceStartup;
  if (delay > 0.0f) {
    while (t.realtimeSinceStartup - began < double(delay)) co_await engine::EndOfFrame{};
  }
  // This frame's time at the current scale, the scale counted as at least kMinimumStepScale.
  auto step = [&t, speed] {
    const float realFrame = std::min(t.unscaledDeltaTime, t.maximumDeltaTime);
    // With speed 5, a deltaTime of 0.02 gives a step of 0.1. At scale 0 deltaTime is 0, and a real
    // frame of 0.02 s gives 0.02 x 0.01 x 5 = 0.001; without this floor the scale could never
    // leave 0. Speed must be above 0, or the loops below do not end.
    return std::max(t.deltaTime, realFrame * kMinimumStepScale) * speed;
  };
  while (t.timeScale > target) {
    t.timeScale = std::max(t.timeScale - step(), target);
    Apply(changeMixers, changeFixedTimeStep);
    co_await engine::EndOfFrame{};
  }
  while (t.timeScale < target) {
    // Not capped here: 0.95 plus a step of 0.1 shows 1.05 for a frame before the line after the
    // loop sets exactly 1.
    t.timeScale += step();
    Apply(changeMixers, changeFixedTimeStep);
    co_await engine::EndOfFrame{};
  }
  t.timeScale = target;
  Apply(changeMixers, changeFixedTimeStep);
  // Clearing the flag lets a queued change start. The entry is then removed by token, so StopAll
  // no longer holds the id of a finished routine.
  working = false;
  workingCorouitines.erase(std::remove_if(workingCorouitines.begin(), workingCorouitines.end(),
                                          [token](const Change& c) { return c.token == token; }),
                           workingCorouitines.end());
}

namespace {
const engine::Registration<TimeController> kTimeController("TimeController", [](auto& t) {
  t.Field("soundEffectMixerGroup", &TimeController::soundEffectMixerGroup);
  t.Operation("StopAll", &TimeController::StopAll);
  t.Operation("ResetMixers", &TimeController::ResetMixers);
});
}  // namespace

}  // namespace game
