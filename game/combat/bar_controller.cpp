// The timing bar (see bar_controller.h).
#include "game/combat/bar_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combat/bar_speed_level.h"
#include "game/core/attributes.h"

namespace game {

namespace {

const int kSpeed = engine::Animator::StringToHash("Speed");

// Keeps only the place within the current cycle, so 3.25 gives 0.25. Because floor rounds
// downwards, a negative time still lands in 0..1: -0.25 gives 0.75.
float Fraction(float t) { return t - std::floor(t); }

}  // namespace

// The score is a double tent over one cycle: 1 at phases 0.25 and 0.75, 0 at 0, 0.5 and the wrap.
// Phase 0.1, for instance, gives 1 - 2 * |2 * 0.4 - 0.5| = 0.4, which ResultFor turns into 3.
float BarController::ScoreAt(float normalizedTime) {
  const float f = Fraction(normalizedTime);
  return 1.0f - 2.0f * std::fabs(2.0f * std::fabs(0.5f - f) - 0.5f);
}

int BarController::ResultFor(float score) {
  if (score > 0.74f) return 5;
  if (score > 0.49f) return 4;
  if (score > 0.24f) return 3;
  return 2;
}

int BarController::BarSpeedLevelReadOnly() { return ReadBarSpeedLevel(); }

int BarController::BarSpeedLevel() {
  barSpeedLevelCurrent = ReadBarSpeedLevel();
  return barSpeedLevelCurrent;
}

// Keeps the level that the write returns, not the one asked for.
void BarController::SetBarSpeedLevel(int level) { barSpeedLevelCurrent = WriteBarSpeedLevel(level); }

void BarController::IncreaseSpeedLevel(int) {
  if (Attributes::ProgressLevelCache() > 2) SetBarSpeedLevel(BarSpeedLevel() + 1);
}

void BarController::DecreaseSpeedLevel(int) { SetBarSpeedLevel(BarSpeedLevel() - 1); }

void BarController::OnCreate() { animator = GetComponent<engine::Animator>(); }

void BarController::OnEnable() {
  // At progress level 3 the base is 200 and the counter starts at 400, the amount for the lowest
  // result, 2. At level 1 the base is 0, so every result shows 0.
  baseCoin = 100 * Attributes::ProgressLevelCache() - 100;
  currentCoin = 2 * baseCoin;
  ResetBar();
}

// The speed is recorded even without an animator, so a stopping bar still brakes to 0 and reaches
// Halted.
void BarController::SetSpeed(float speed) {
  currentBarSpeed = speed;
  if (engine::Animator* a = animator.Get()) a->SetFloat(kSpeed, speed);
}

void BarController::ResetBar() {
  slowDown = false;
  // A bar shown again while it still pops from its last stop starts at its own size.
  if (focus_.IsActive()) {
    focus_.Kill();
    transform().SetLocalScale(engine::Vec3(1.0f));
  }
  currentMaxSpeed = 1.0f + increaseRate * float(BarSpeedLevel());
  SetSpeed(currentMaxSpeed);
}

// Only starts the stop: OnUpdate brakes the needle over the next frames, then calls Halted, which
// reports the result. The callbacks and the flag are set before the early returns, so a bar
// without a coin text still stops and reports.
void BarController::StopBar(Callback late, Callback pre) {
  lateCallBack = std::move(late);
  preCallBack = std::move(pre);
  slowDown = true;
  engine::Text* text = coinText.Get();
  if (!text) return;
  engine::Transform* parent = text->transform().Parent();
  if (!parent) return;
  engine::GameObject& holder = parent->gameObject();
  if (auto* button = holder.GetComponent<engine::Button>()) button->interactable = false;
  if (auto* idle = holder.GetComponent<engine::ClipPlayer>()) idle->Stop();
  engine::Tweens::Scale(*parent, 1.0f, 0.25f);
}

float BarController::NeedlePhase() const {
  const engine::Animator* a = animator.Get();
  if (!a) return -1.0f;
  const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  if (!info.valid) return -1.0f;
  return Fraction(info.normalizedTime);
}

// An unreadable needle counts as score 0, hence result 2.
int BarController::GetCurrentResult() const {
  const float f = NeedlePhase();
  return ResultFor(f < 0.0f ? 0.0f : ScoreAt(f));
}

float BarController::CyclesPerSecond() const {
  const engine::Animator* a = animator.Get();
  if (!a) return 0.0f;
  const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  if (!info.valid || info.length <= 0.0f) return 0.0f;
  return info.speed / info.length;
}

float BarController::CoastCycles(float realFrameSeconds, float timeScale) const {
  if (currentBarSpeed <= 0.0f || realFrameSeconds <= 0.0f || timeScale <= 0.0f) return 0.0f;
  const float perSpeed = CyclesPerSecond() / currentBarSpeed;  // cycles per second at "Speed" 1
  float v = currentBarSpeed;
  float cycles = 0.0f;
  // The cap ends the loop even when very short frames hardly lower the speed.
  for (int i = 0; i < 1000 && v > 0.0f; ++i) {
    v = std::max(0.0f, v - kSlowDownRate * realFrameSeconds);
    cycles += v * perSpeed * realFrameSeconds * timeScale;
  }
  return cycles;
}

void BarController::Halted() {
  // Cleared first, so that the next OnUpdate does not halt the bar again.
  slowDown = false;
  // Both callbacks and the level change use this one stored result, whatever the needle does
  // afterwards.
  haltedResult_ = GetCurrentResult();
  // Two yoyo loops grow the bar and shrink it back in 0.7 * barFocusTime of real time, then the
  // late callback runs. The handle covers a bar destroyed before that.
  focus_ = engine::Tweens::Scale(transform(), 1.9f, barFocusTime * 0.35f)
               .SetLoops(2, engine::LoopType::Yoyo)
               .SetRealTime()
               .OnComplete([self = engine::Handle<BarController>(this)] {
                 if (self) self->SetLateCallBack();
               });
  SetPreCallBack();
  // The speed level follows the player's skill: 5 raises it, 2 lowers it, 3 and 4 leave it. The
  // needle feels the change at the next ResetBar.
  if (haltedResult_ == 5) {
    IncreaseSpeedLevel(0);
  } else if (haltedResult_ == 2) {
    DecreaseSpeedLevel(0);
  }
}

void BarController::SetLateCallBack() {
  if (!lateCallBack) return;
  const Callback call = lateCallBack;  // the callback may stop the bar again
  call(haltedResult_);
}

void BarController::SetPreCallBack() {
  if (!preCallBack) return;
  // Called through a copy, since the callback may call StopBar, which replaces the stored one
  // while it runs.
  const Callback call = preCallBack;
  call(haltedResult_);
}

void BarController::OnUpdate() {
  const engine::Time& time = world().time();
  // A time scale of 0 would divide by zero below, so braking waits until time runs again.
  if (slowDown && time.timeScale != 0.0f) {
    const float realDt = time.deltaTime / time.timeScale;
    SetSpeed(std::max(0.0f, currentBarSpeed - kSlowDownRate * realDt));
    if (currentBarSpeed <= 0.0f) Halted();
  }
  const float target = float(baseCoin * GetCurrentResult());
  // The share of the gap closed this frame, capped at 1 so that frames longer than 1/32 s do not
  // overshoot. At 1/60 s it is about 0.53: from 400 towards 1000 the counter moves to 720.
  const float k = std::min(1.0f, 32.0f * time.deltaTime);
  const int coin = int(float(currentCoin) + (target - float(currentCoin)) * k + 0.5f);
  currentCoin = coin;
  if (engine::Text* text = coinText.Get()) {
    if (coinShown_ != currentCoin) {
      coinShown_ = currentCoin;
      text->SetText(std::to_string(currentCoin));
    }
  }
}

namespace {
const engine::Registration<BarController> kBarController("BarController", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("coinText", &BarController::coinText);
  t.Operation("ResetBar", &BarController::ResetBar);
  t.Operation("SetLateCallBack", &BarController::SetLateCallBack);
  t.Operation("SetPreCallBack", &BarController::SetPreCallBack);
});
}  // namespace

}  // namespace game
