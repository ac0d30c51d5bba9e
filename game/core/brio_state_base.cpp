// The animation-state behaviours' event base.
#include "game/core/brio_state_base.h"

namespace game {

// Calls RemoveAllEvents directly instead of DropEvents, so a set safeToGo cannot skip the removal;
// with no records left it does nothing.
BrioStateBase::~BrioStateBase() { RemoveAllEvents(); }

void BrioStateBase::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) { safeToGo = false; }

void BrioStateBase::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) { DropEvents(); }

void BrioStateBase::OnStateMachineExit(engine::Animator&, int) { DropEvents(); }

}  // namespace game
