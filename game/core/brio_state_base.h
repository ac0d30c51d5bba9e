// The base of every event-using animation-state behaviour: subscribes handlers to the hub on the
// behaviour's behalf (usually on state entry) and drops them all when the state is left, or when the
// state machine leaves the sub-machine that holds the state, whichever comes first; the other then
// finds nothing left. Each state entry clears the drop flag, so a state entered again subscribes and
// drops again.
// Behaviours belong to their animator and die with it; a behaviour that dies while still subscribed
// drops its subscriptions then, and a raise already under way skips it.
#pragma once

#include "engine/animation/behaviour.h"
#include "engine/core/handle.h"
#include "game/core/event_registry.h"

namespace game {

class BrioStateBase : public engine::StateMachineBehaviour, public engine::Tracked, public EventRegistrations {
 public:
  ~BrioStateBase() override;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layerIndex) override;
  void OnStateMachineExit(engine::Animator& animator, int stateMachinePathHash) override;
};

}  // namespace game
