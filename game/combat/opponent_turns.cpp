// The opponent's turn-taking rules (see opponent_turns.h).
#include "game/combat/opponent_turns.h"

#include "engine/core/random.h"

namespace game {

// Decides the opponent's turns from a few flags and one counter, noHitCount. Idle turns, ended
// player combos and repeated blows raise it, and BecomeReady grants the next combo unless the
// player lock is on. Only ComboFinished clears the counter.
void OpponentTurns::BecomeReady() {
  if (playerLocked) return;
  readyToFight = true;
  cancelFight = false;
  check = false;
  noHitCount += 1;
}

void OpponentTurns::CountIdleTurn() {
  noHitCount += 1;
  if (noHitCount >= noHitLimit) BecomeReady();
}

void OpponentTurns::PlayerComboEnded() {
  noHitCount += 1;
  if (noHitCount >= noHitLimit) BecomeReady();
}

bool OpponentTurns::BlowCancelsCombo(float playerCondition, bool boss) const {
  if (playerCondition > 0.3f) return true;
  // For a boss at condition 0.25, a count of 1 cancels the combo and a count of 2 lets it run on.
  return boss && playerCondition > 0.2f && noHitCount < noHitLimit;
}

void OpponentTurns::SeePlayerBlow(int hitStep) {
  if (hitStep == lastHitStep) {
    if (!check) {
      check = true;
    } else {
      // From a fresh state, blows of step 1, 1, 1 first store the step, then set `check`, then
      // count here.
      noHitCount += 1;
      if (noHitCount > 1 && !playerLocked) BecomeReady();
    }
  }
  lastHitStep = hitStep;
}

int OpponentTurns::ComboLength(engine::Random& random, float playerCondition, int progressLevel) {
  // Drawn before the test, so the random sequence advances equally in both cases.
  const int length = random.Range(2, 4);
  if (playerCondition < 0.9f || progressLevel > 3) return 3;
  return length;
}

int OpponentTurns::AttackKind(engine::Random& random) { return random.Range(1, 3); }

}  // namespace game
