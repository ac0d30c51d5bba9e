// The small behaviours on a fighter's non-attack states: the idle states (one marked main, which
// closes a combo and signals the guard pose), injure, knock-out, provoke, guard and intro.
#pragma once

#include "engine/animation/behaviour.h"
#include "engine/core/handle.h"
#include "game/core/brio_state_base.h"

namespace game {

class FighterController;

class AnimatorIdleState : public engine::StateMachineBehaviour {
 public:
  bool isMain = false;  // editor: the fighter's main idle state
  engine::Handle<FighterController> fc;
  bool isSet = false;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateMove(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;

 private:
  void GuardSignal(bool exit);
};

class AnimatorInjureState : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

// Marks the knock-out states, and tells the fighter when its fall has played to its end
// (`knockOutDown`), so that the result waits for it.
class AnimatorKOState : public engine::StateMachineBehaviour {
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

class AnimatorProvokeState : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

class GuardAnimState : public BrioStateBase {
 public:
  bool isSet = false;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

// Marks the intro states; leaving one drops its subscriptions like every event-using state.
class IntroAnimationState : public BrioStateBase {};

}  // namespace game
