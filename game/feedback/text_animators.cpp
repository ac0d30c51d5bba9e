// The pop-up texts' shared steps (see text_animators.h).
#include "game/feedback/text_animators.h"

#include "engine/animation/animator.h"
#include "engine/ui/canvas.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"

namespace game {

// A fighter that is not there counts as standing, so with neither present the answer is false.
bool EitherFighterDead() {
  const FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  return (player && player->isDead) || (opponent && opponent->isDead);
}

void RestartAnimator(engine::Animator* a) {
  if (!a) return;
  a->SetEnabled(true);
  a->Play(a->GetCurrentAnimatorStateInfo(0).fullPathHash, 0, 0.0f);
}

void TurnOffAnimator(engine::Animator* a) {
  if (!a) return;
  a->SetEnabled(false);
  // Stopping the animator alone would leave the text at its last alpha. RestartAnimator does not
  // restore it, so the animation has to.
  if (auto* group = a->GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
}

}  // namespace game
