// The power gauge and the bar speed level (see power_bar_controller.h).
#include "game/combat/power_bar_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/combat/bar_speed_level.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/game.h"

namespace game {

namespace {

// Drives the gauge through flags in element 0 of the state arrays: the touch handlers set them,
// and OnUpdate acts on them to grow the gauge, slow the needle and shrink the gauge away. The
// gauge object stays active and is hidden by a scale of zero. `touchBegin` ties the handlers
// together, since a release counts only after BeginMoving has opened the gauge. The speed level is
// read from storage again before each change, and its value sets how fast the needle swings and
// the gauge grows.
const int kSpeed = engine::Animator::StringToHash("Speed");
const int kVerticalShort = engine::Animator::StringToHash("VerticalShort");

// Growth and shrinking per real second, in units of the gauge's full scale per needle speed.
constexpr float kScaleRate = 16.0f;
// The needle's slow-down, per real second.
constexpr float kSlowDownRate = 12.0f;
// Real seconds between the needle's stop and the gauge shrinking away.
constexpr double kHideDelay = 0.35;

// A fighter without data counts as having no boost.
bool PowerBoostRunning(const FighterController& f) {
  const FighterData* d = f.fighterData.Get();
  return d && d->usingPowerBoost;
}

}  // namespace

int PowerBarController::COMBOHITLIMIT() {
  const FighterController* p = Fighter::Player.Get();
  // The && binds before the ?:, so a missing player also gives 2.
  return p && PowerBoostRunning(*p) ? 0 : 2;
}

int PowerBarController::BarSpeedLevelReadOnly() { return ReadBarSpeedLevel(); }

int PowerBarController::BarSpeedLevel() {
  // Refreshes the member from storage, so that raising or lowering the level starts from the
  // stored value.
  barSpeedLevelCurrent = ReadBarSpeedLevel();
  return barSpeedLevelCurrent;
}

// Keeps what the write returns rather than the requested level, so the member holds the clamped
// value.
void PowerBarController::SetBarSpeedLevel(int level) { barSpeedLevelCurrent = WriteBarSpeedLevel(level); }

void PowerBarController::IncreaseSpeedLevel(int progressLevel) {
  if (progressLevel > 2) SetBarSpeedLevel(BarSpeedLevel() + 1);
}

void PowerBarController::DecreaseSpeedLevel(int) { SetBarSpeedLevel(BarSpeedLevel() - 1); }

void PowerBarController::ResetStatics() {
  ComboHelperRatio = 0.2f;
  DebugBarType = BarType::Vertical;
  DebugLoadFromStatic = false;
}

engine::Animator* PowerBarController::Gauge() const {
  // Callers must test the result, because a scene may list no gauge.
  return verticalBarAnimator.empty() ? nullptr : verticalBarAnimator[0].Get();
}

void PowerBarController::OnEnable() {
  if (DebugLoadFromStatic) barType = DebugBarType;
  AddEvent(EventName::TouchBegin, IntAction::Of<&PowerBarController::BeginMoving>(this));
  AddEvent(EventName::TouchEnd, IntAction::Of<&PowerBarController::EndMoving>(this));
  AddEvent(EventName::TouchHold, IntAction::Of<&PowerBarController::SliderMove>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&PowerBarController::UpdatePowerText>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&PowerBarController::InvokeUpdatePowerText>(this));
  AddEvent(EventName::PlayerResurrectionCompleted, IntAction::Of<&PowerBarController::InvokeUpdatePowerText>(this));
  AddEvent(EventName::PlayerResurrected, IntAction::Of<&PowerBarController::IncreaseSpeedLevel>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&PowerBarController::IncreaseSpeedLevel>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&PowerBarController::DecreaseSpeedLevel>(this));
  barType = BarType::Vertical;
  if (engine::Animator* gauge = Gauge()) {
    engine::Transform& t = gauge->transform();
    // The scale has to be read before it is zeroed, as growth in OnUpdate stops at this value.
    // Only x is kept, so the gauge is scaled evenly on all axes.
    defaultScale = t.LocalScale().x;
    t.SetLocalScale(engine::Vec3(0.0f));
    gauge->gameObject().SetActive(true);
  }
  if (engine::Animator* second = horizontalBarAnimator.Get()) second->gameObject().SetActive(false);
  // A bonus of 0.075 makes the rate full over a small window around the middle of the cycle, from
  // 0.4625 to 0.5375, instead of at a single point.
  ComboHelperRatio = 0.075f;
  increaseRate = 0.04f;
  BarSpeedLevel();
}

void PowerBarController::BeginMoving(int) {
  FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!player || !player->ready || player->hitCount > 0) return;
  if (opponent && opponent->ready) return;
  if (player->isDead || (opponent && opponent->isDead)) return;
  if (COMBOHITLIMIT() < player->hitCount || PowerBoostRunning(*player)) return;
  // Allows one opening per turn: the count stored below blocks further touches until
  // ResetPrevHitCount puts back -1.
  if (player->hitCount == previousHitCount) return;
  previousHitCount = player->hitCount;
  // At level 10 this is 1 + 0.04 * 10 = 1.4, and with no blow given the needle starts at 0.95 *
  // 1.4 = 1.33. At level -10 the values are 0.6 and 0.57.
  currentMaxSpeed = DEFAULTBARSPEED + increaseRate * float(BarSpeedLevel());
  currentBarSpeed[0] = 0.95f * currentMaxSpeed + 0.05f * currentMaxSpeed * float(player->hitCount);
  if (engine::Animator* gauge = Gauge()) {
    // Starts the swing from its beginning, so each opening reads the same from the first frame.
    gauge->Play(kVerticalShort, 0, 0.0f);
    gauge->SetFloat(kSpeed, currentBarSpeed[0]);
  }
  showBar[0] = true;
  hideBar[0] = false;
  Events::PowerBarShown(0);
  player->userPreDefinedHitCount = barType == BarType::HorizontalSingleHit;
  touchBegin = true;
}

void PowerBarController::SliderMove(int finger) {
  const FighterController* player = Fighter::Player.Get();
  // Lets a finger that was already down open the gauge once the player becomes ready. A refused
  // BeginMoving leaves `touchBegin` false, so the next hold event tries again.
  if (!touchBegin && player && player->ready) BeginMoving(finger);
}

void PowerBarController::EndMoving(int) {
  // A finger that opened no gauge has nothing to stop or hide.
  if (!touchBegin) return;
  slowDownBar[0] = true;
  touchBegin = false;
  if (!hideBar[0]) {
    hideCallTime[0] = world().time().unscaledTime;
    hideBar[0] = true;
    // A short tap stops the growth where it is, and the gauge later shrinks from that size.
    showBar[0] = false;
  }
}

void PowerBarController::OnUpdate() {
  const engine::Time& time = world().time();
  const FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  engine::Animator* gauge = Gauge();
  // The gauge follows the fighter even while time is stopped, because this comes before the pause
  // check.
  if (gauge && player) gauge->transform().SetPosition(player->transform().Position() + engine::Vec3(0, -0.15f, -0.5f));
  if (engine::Animator* second = horizontalBarAnimator.Get(); second && opponent)
    second->transform().SetPosition(opponent->transform().Position() + engine::Vec3(0, 1.75f, 0));
  // Stopped time has no step to take, and the next line would divide by zero.
  if (time.timeScale == 0.0f) return;
  // Undoes the time scale so that slow motion does not slow the gauge: 0.01 at scale 0.5 is 0.02
  // real seconds.
  const float dt = time.deltaTime / time.timeScale;  // real seconds
  const double now = time.unscaledTime;
  if (gauge) {
    engine::Transform& t = gauge->transform();
    // With speed 1, scale 1 and a 0.02 s frame the step is 0.32, so the gauge is full on the
    // fourth frame.
    const float step = currentMaxSpeed * defaultScale * kScaleRate * dt;
    if (showBar[0]) {
      const engine::Vec3 s = t.LocalScale() + engine::Vec3(step);
      if (s.x >= defaultScale) {
        // The last step usually overshoots, so the scale is set to the exact target.
        t.SetLocalScale(engine::Vec3(defaultScale));
        showBar[0] = false;
        horizontalBarShowing = true;
      } else {
        t.SetLocalScale(s);
      }
    } else if (hideBar[0] && now - hideCallTime[0] >= kHideDelay) {
      const engine::Vec3 s = t.LocalScale() - engine::Vec3(step);
      if (s.x <= 0.0f) {
        // Clearing the flag ends the shrinking, so PowerBarHid is raised once per hide.
        hideBar[0] = false;
        horizontalBarShowing = false;
        Events::PowerBarHid(0);
        t.SetLocalScale(engine::Vec3(0.0f));
      } else {
        t.SetLocalScale(s);
      }
    }
  }
  if (slowDownBar[0]) {
    // From 1.33 the needle needs about 0.11 s to stop.
    currentBarSpeed[0] = std::max(0.0f, currentBarSpeed[0] - kSlowDownRate * dt);
    if (gauge) gauge->SetFloat(kSpeed, currentBarSpeed[0]);
    // Moved forward on every slowing frame, so that kHideDelay counts from the needle's stop and
    // not from the finger's release.
    hideCallTime[0] = now;
    if (currentBarSpeed[0] <= 0.0f) {
      slowDownBar[0] = false;
      Events::PowerBarStopped(0);
    }
  }
}

int PowerBarController::RateAt(float normalizedTime) {
  // Keeps only the position within the current cycle, as normalized time goes on past 1 when a
  // state loops.
  const float f = normalizedTime - std::floor(normalizedTime);
  // With the 0.075 bonus, a time of 1.25 gives 1 - 0.5 + 0.075 = 0.575, returned as 575. The cap
  // keeps the bonus from passing 1000.
  const float rate = std::min(1.0f, 1.0f - 2.0f * std::fabs(0.5f - f) + ComboHelperRatio);
  return int(rate * 1000.0f);
}

void PowerBarController::CheckRate(int) {
  const FighterController* opponent = Fighter::Opponent.Get();
  if (opponent && opponent->ready) return;
  const engine::Animator* gauge = Gauge();
  // Without a gauge the needle counts as being at the start of its cycle, so the rate is just the
  // bonus.
  const float t = gauge ? gauge->GetCurrentAnimatorStateInfo(0).normalizedTime : 0.0f;
  Events::HitPowerSuccessRateDecided(RateAt(t));
}

bool PowerBarController::IsItGonnaKill(float power) const {
  const FighterController* opponent = Fighter::Opponent.Get();
  const FighterData* d = opponent ? opponent->fighterData.Get() : nullptr;
  // Power equal to the remaining health counts as a kill. Missing opponent data gives false, and
  // `d` is tested before it is read.
  return GameSettings.CutLastCombo && d && power >= d->attributes.healthCurrent;
}

// No blow count at the start of a turn equals -1, so the next touch can open the gauge again.
void PowerBarController::ResetPrevHitCount(int) { previousHitCount = -1; }

void PowerBarController::SetControl(bool isVertical) {
  DebugBarType = isVertical ? BarType::Vertical : BarType::Horizontal;
  DebugLoadFromStatic = true;
  world().LoadScene(kFirstScene);
}

namespace {
// `barType` is not registered as a field, because OnEnable sets it.
const engine::Registration<PowerBarController> kPowerBarController("PowerBarController", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("verticalBarAnimator", &PowerBarController::verticalBarAnimator);
  t.Field("horizontalBarAnimator", &PowerBarController::horizontalBarAnimator);
  t.Field("powerText", &PowerBarController::powerText);
  t.Operation("CheckRate", &PowerBarController::CheckRate);
  t.Operation("ResetPrevHitCount", &PowerBarController::ResetPrevHitCount);
});
}  // namespace

}  // namespace game
