// The behaviour on every attack state of a fighter's state machine. On entry it sets up the blow on
// the fighter (strength, striking bone, combo step), tells the target how to react, takes the next
// queued input into "Hit", and costs condition; while the state plays, a new input lets it leave
// early into the next attack once the exit time for that attack has passed ("Interrupt").
// The values marked editor come from the state in the animation content.
#pragma once

#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/core/handle.h"
#include "game/combat/hit_react.h"
#include "game/core/brio_state_base.h"

namespace game {

class FighterController;

enum class AttackRateType : int32_t { PowerTier1 = 1, PowerTier2 = 2 };
enum class ConditionRateType : int32_t { ConditionTier1 = 1, ConditionTier2 = 2, ConditionTier3 = 3 };

class FightAnimState : public BrioStateBase {
 public:
  // Room for the one subscription each entry makes, so the first entry during a fight allocates
  // nothing (the list keeps its room when the entry's subscription is dropped).
  FightAnimState() { eventList.reserve(1); }

  // Strength factor of an attack tier.
  static float PowerList(AttackRateType type);
  // Condition an attack costs by strength tier and fatigue tier (the opponent pays it all, the
  // player three quarters).
  static float ConditionConvertList(AttackRateType attack, ConditionRateType condition);

  // Editor values.
  bool useEquipmentPointAsHitPoint = false;
  engine::HumanBone hitWith = engine::HumanBone::RightHand;
  HitReact opponentReact = HitReact::SolOrta;
  bool isEnd = false;  // closes the combo
  AttackRateType attackRateType = AttackRateType::PowerTier1;
  ConditionRateType conditionRateType = ConditionRateType::ConditionTier1;
  int step = 0;                  // 0 = opening attack
  std::vector<float> exitTimes;  // seconds after entry, per next "Hit" - 1
  bool useGenericHitSound = false;

  // Runtime.
  double beginTime = 0;
  bool checkInterrupt = false;

  void CheckInput(int);

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

}  // namespace game
