// The small state behaviours of a fighter (see fighter_states.h).
#include "game/combat/fighter_states.h"

#include "engine/animation/animator.h"
#include "engine/animation/behaviour.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

// The player's or the opponent's combo goes back to the root; a minion has no combo to interrupt.
void InterruptCombo(const FighterController& fc, const char* src) {
  // The flag picks whose combo is reset, true for the opponent and false for the player; src
  // passes on the name of the state that asked.
  if (fc.Side() != FighterSide::Minion) ComboPredictor::Interrupt(fc.Side() == FighterSide::Opponent, src);
}

// A combo still open when its fighter is back at rest is interrupted and closed.
void CloseCombo(FighterController& fc, const char* src) {
  // The open flag makes repeated calls harmless: once closed, later idle entries and updates
  // interrupt nothing. A minion's flag is still cleared, though it has no combo to reset.
  if (!fc.inACombo) return;
  InterruptCombo(fc, src);
  fc.inACombo = false;
}

}  // namespace

void AnimatorIdleState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // Cached first because GuardSignal, the updates and the exit all work through this handle.
  fc = animator.GetComponent<FighterController>();
  isSet = false;
  GuardSignal(false);
  FighterController* f = fc.Get();
  // Only the main idle closes a combo on entry, for any side. The opponent is also handled in
  // OnStateUpdate, in any idle state.
  if (isMain && f) CloseCombo(*f, "AnimatorIdleState");
}

void AnimatorIdleState::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  FighterController* f = fc.Get();
  // Runs once per entry, on the first update after the blend into idle has ended, and so catches
  // an opponent's combo still open or marked open during the blend.
  if (f && f->Side() == FighterSide::Opponent && !isSet && !animator.IsInTransition(0)) {
    isSet = true;
    CloseCombo(*f, "AnimatorIdleState");
  }
  // Polled on every update because guarding and the fatigue lock can change while the fighter
  // stays in idle.
  GuardSignal(false);
}

// A stunned fighter stays where it stands: this state's own root motion is undone.
void AnimatorIdleState::OnStateMove(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  static const int kStunned = engine::Animator::StringToHash("Stunned");
  if (animator.GetBool(kStunned)) animator.UndoRootMotion();
}

void AnimatorIdleState::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) { GuardSignal(true); }

// Keeps the player's guard begin and end events paired through a flag on the controller, which
// outlives a single idle state. Guarding raises begin once; becoming too tired raises end; if the
// lock clears while still guarding, begin is raised again. Any idle state may begin, but only the
// main one ends.
void AnimatorIdleState::GuardSignal(bool exit) {
  FighterController* f = fc.Get();
  if (!f || f->Side() != FighterSide::Player || IsAutoGuardActive()) return;
  if (!exit && !f->isDefenceBeginEventSet && f->isDefencing && !f->attackLock) {
    Events::PlayerGuardAnimBegin(0);
    f->isDefenceBeginEventSet = true;
  } else if (isMain && f->isDefenceBeginEventSet && (f->attackLock || exit)) {
    Events::PlayerGuardAnimEnd(0);
    f->isDefenceBeginEventSet = false;
  }
}

void AnimatorInjureState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  FighterController* f = animator.GetComponent<FighterController>();
  // Re-entry while still injured, as when a stun kept the flag set on exit, must not announce a
  // second beginning.
  if (!f || f->isInjured) return;
  f->isInjured = true;
  if (f->Side() == FighterSide::Player) Events::PlayerInjureBegin(0);
  if (f->Side() == FighterSide::Opponent) Events::OpponentInjureBegin(0);
}

// A stunned fighter stays injured until the stun ends (FighterController::ReturnToRegularFight).
void AnimatorInjureState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  FighterController* f = animator.GetComponent<FighterController>();
  if (!f || !f->isInjured || animator.GetBool("Stunned")) return;
  // Cleared before the events, so a handler reading isInjured already sees the new value.
  f->isInjured = false;
  if (f->Side() == FighterSide::Player) Events::PlayerInjureEnd(0);
  if (f->Side() == FighterSide::Opponent) Events::OpponentInjureEnd(0);
}

void AnimatorKOState::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) {
  // A normalized time of 1 means the clip has played through once. Other layers and blends are
  // ignored, so the fall counts only when the base layer has really finished it.
  if (layer != 0 || info.normalizedTime < 1.0f || animator.IsInTransition(0)) return;
  // Copies isDead rather than setting true, so a fighter that is no longer knocked out is not
  // reported as down.
  if (FighterController* f = animator.GetComponent<FighterController>()) f->knockOutDown = f->isDead;
}

void AnimatorKOState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (FighterController* f = animator.GetComponent<FighterController>()) f->knockOutDown = false;
}

void AnimatorProvokeState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // An integer parameter keeps its value, unlike a trigger, so the request is cleared as soon as
  // it is taken up; otherwise it would still stand after the animation.
  animator.SetInteger("Provoke", 0);
  if (FighterController* f = animator.GetComponent<FighterController>()) f->isProvoking = true;
}

void AnimatorProvokeState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  if (FighterController* f = animator.GetComponent<FighterController>()) f->isProvoking = false;
}

void GuardAnimState::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) { isSet = false; }

void GuardAnimState::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // Waits for the blend into guard to finish, then interrupts once per entry. Unlike CloseCombo it
  // leaves inACombo alone, so a later idle can still close the combo.
  if (isSet || animator.IsInTransition(0)) return;
  isSet = true;
  if (FighterController* f = animator.GetComponent<FighterController>()) InterruptCombo(*f, "GuardAnimState");
}

namespace {
// isMain is the only setting these states expose; it decides which idle closes combos on entry and
// may end the guard.
const engine::BehaviourRegistration<AnimatorIdleState> kIdle("AnimatorIdleState", [](auto& t) {
  t.Field("isMain", &AnimatorIdleState::isMain);
});
const engine::BehaviourRegistration<AnimatorInjureState> kInjure("AnimatorInjureState", [](auto&) {});
const engine::BehaviourRegistration<AnimatorKOState> kKO("AnimatorKOState", [](auto&) {});
const engine::BehaviourRegistration<AnimatorProvokeState> kProvoke("AnimatorProvokeState", [](auto&) {});
const engine::BehaviourRegistration<GuardAnimState> kGuard("GuardAnimState", [](auto&) {});
const engine::BehaviourRegistration<IntroAnimationState> kIntro("IntroAnimationState", [](auto&) {});
}  // namespace

}  // namespace game
