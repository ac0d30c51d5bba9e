// Shared steps of the pop-up texts (the combo, tired and bonus texts): each is an animator that is
// switched on to play and switched off, with its canvas group cleared, to hide.
#pragma once

namespace engine {
class Animator;
}

namespace game {

// True when either fighter is down; a text that would cheer the fight stays off then.
bool EitherFighterDead();
// Switches the text's animator on and plays its current state again from the start. Null: nothing.
void RestartAnimator(engine::Animator* a);
// Switches the text's animator off and clears its canvas group's alpha. Null: nothing.
void TurnOffAnimator(engine::Animator* a);

}  // namespace game
