// The attack-state behaviour (see fight_anim_state.h).
#include "game/combat/fight_anim_state.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/behaviour.h"
#include "engine/core/world.h"
#include "game/combat/bar_panel.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

// Sets up each attack as its animation state begins and lets a following input cut it short. On
// entry the fighter gets the attack's strength and hit data, the next queued input moves into
// "Hit", and the condition cost is paid. CheckInput then notes that an input was decided, and
// OnStateUpdate raises "Interrupt" once the exit time for the pending "Hit" has passed. Minions
// skip the queue and the combo events.
float FightAnimState::PowerList(AttackRateType type) { return type == AttackRateType::PowerTier2 ? 0.45f : 0.35f; }

float FightAnimState::ConditionConvertList(AttackRateType attack, ConditionRateType condition) {
  static constexpr float kCost[2][3] = {{0.45f, 0.35f, 0.25f}, {0.5f, 0.4f, 0.3f}};
  const int a = attack == AttackRateType::PowerTier2 ? 1 : 0;
  // Condition types 1 to 3 pick columns 0 to 2, and values outside take the nearest. PowerTier2
  // with type 2 costs 0.4.
  const int c = std::clamp(int(condition) - 1, 0, 2);
  return kCost[a][c];
}

void FightAnimState::OnStateEnter(engine::Animator& anim, const engine::AnimatorStateInfo& info, int layer) {
  BrioStateBase::OnStateEnter(anim, info, layer);
  FighterController* fc = anim.GetComponent<FighterController>();
  if (!fc) return;

  fc->hitRate = PowerList(attackRateType);
  fc->hitWithEquipment = useEquipmentPointAsHitPoint;
  fc->hitWith = hitWith;
  fc->hitStep = step;
  fc->useDefaultSoundSet = useGenericHitSound;
  fc->inACombo = true;

  // Filled only when empty, so an opponent assigned earlier is kept.
  if (!fc->ownOpponent && Fighter::Opponent) fc->ownOpponent = Fighter::Opponent;
  FighterController* target = fc->ownOpponent.Get();
  // Against a dead target the entry ends here: no input is taken, no condition is paid and no
  // combo event is raised.
  if (target && target->isDead) {
    anim.SetInteger("Hit", 0);
    return;
  }
  if (target) target->hitReact = opponentReact;

  const float cost = ConditionConvertList(attackRateType, conditionRateType);
  const FighterSide side = fc->Side();
  if (side == FighterSide::Minion) {
    // A minion has no combo: its auto-player writes each attack into "Hit", and this one is taken.
    anim.SetInteger("Hit", 0);
  } else {
    const bool opp = side == FighterSide::Opponent;
    AddEvent(opp ? EventName::OpponentInputDecided : EventName::PlayerInputDecided,
             IntAction::Of<&FightAnimState::CheckInput>(this));
    if (step == 0) (opp ? Events::OpponentComboBegin : Events::PlayerComboBegin)(0);
    InputQueue& queue = opp ? ComboPredictor::OpponentInputQueue : ComboPredictor::PlayerInputQueue;
    // When this test fails, a queued input stays in the queue for a later attack state.
    if (!queue.Empty() && fc->CanSetAttackMove() && (opp || !BarPanel::WaitingForBarTap)) {
      anim.SetInteger("Hit", queue.Dequeue());
    } else {
      // "Hit" has to go back to 0, since GoFor sends a new input directly only when nothing is
      // pending there.
      anim.SetInteger("Hit", 0);
    }
  }

  // The player pays three quarters of the cost; the opponent and minions all of it.
  fc->moveCondition -= side == FighterSide::Player ? 0.75f * cost : cost;
  // An attack dearer than what is left still happens: at 0.2, a player's cost of 0.75 * 0.4 = 0.3
  // ends at 0.
  if (fc->moveCondition < 0.0f) fc->moveCondition = 0.0f;

  anim.SetBool("Interrupt", false);
  // Exit times are measured from here, in the world's game time.
  beginTime = anim.world().time().time;
  if (isEnd && side != FighterSide::Minion)
    (side == FighterSide::Opponent ? Events::OpponentComboEnd : Events::PlayerComboEnd)(0);
}

// Which input was decided does not matter here; OnStateUpdate reads the pending one from "Hit".
void FightAnimState::CheckInput(int) { checkInterrupt = true; }

void FightAnimState::OnStateUpdate(engine::Animator& anim, const engine::AnimatorStateInfo&, int) {
  if (!checkInterrupt || exitTimes.empty()) return;
  static const int kHit = engine::Animator::StringToHash("Hit");
  // "Hit" 1 uses the first exit time, 2 the second, and larger values the last: with two entries,
  // 102 gives index 1. "Hit" 0 gives -1, and the check waits for a later frame.
  const int i = std::min(int(exitTimes.size()) - 1, anim.GetInteger(kHit) - 1);
  if (i < 0) return;
  const double elapsed = anim.world().time().time - beginTime;
  // During a transition the request stays raised and is tried again on the next update.
  if (elapsed > double(exitTimes[size_t(i)]) && !anim.IsInTransition(0)) {
    anim.SetBool("Interrupt", true);
    // Lowered so that one decided input raises "Interrupt" once.
    checkInterrupt = false;
  }
}

namespace {
const engine::BehaviourRegistration<FightAnimState> kFightAnimState("FightAnimState", [](auto& t) {
  t.Field("useEquipmentPointAsHitPoint", &FightAnimState::useEquipmentPointAsHitPoint);
  t.Field("hitWith", &FightAnimState::hitWith);
  t.Field("opponentReact", &FightAnimState::opponentReact);
  t.Field("isEnd", &FightAnimState::isEnd);
  t.Field("attackRateType", &FightAnimState::attackRateType);
  t.Field("conditionRateType", &FightAnimState::conditionRateType);
  t.Field("step", &FightAnimState::step);
  t.Field("exitTimes", &FightAnimState::exitTimes);
  t.Field("useGenericHitSound", &FightAnimState::useGenericHitSound);
});
}  // namespace

}  // namespace game
