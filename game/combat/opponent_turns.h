// The opponent's turn-taking: when it may start its next combo, when a player blow stops the combo
// it is running, and how long that combo is. Kept apart from FighterAutoPlayer (which owns the
// routines and the hub subscriptions) so that the rules can be stepped on their own.
#pragma once

namespace engine {
class Random;
}

namespace game {

class OpponentTurns {
 public:
  static constexpr int noHitLimit = 2;

  // Becoming ready: unless locked, the next combo may start, a pending cancel is forgotten and the
  // same-step check starts over. Also counts as a turn without a combo.
  void BecomeReady();
  // One pass of the decision loop: a turn without a combo; at the limit the opponent is ready again.
  // The loop runs every frame and only a finished combo clears the count, so outside a combo the
  // opponent is ready again within two frames.
  void CountIdleTurn();
  // The player finished a combo (its final attack began).
  void PlayerComboEnded();

  void ComboStarted() { readyToFight = false; }
  void ComboFinished() { noHitCount = 0; }
  void CancelCombo() { cancelFight = true; }

  // Whether a player blow stops the running combo before its next attack: a fresh player always
  // does; against a boss a tired (above 0.2) player does too while the boss has just attacked.
  bool BlowCancelsCombo(float playerCondition, bool boss) const;
  // Counts a player blow of this combo step. The second repeat of the same step in a row (the
  // player hammering one attack) counts as a turn and may make the opponent ready again.
  void SeePlayerBlow(int hitStep);

  void Lock() { playerLocked = true; }
  void Unlock() { playerLocked = false; }

  // How many attacks the next combo has: 2 or 3, always 3 against a tired player (condition below
  // 0.9) or from progress level 4 on.
  static int ComboLength(engine::Random& random, float playerCondition, int progressLevel);
  // The kind of each attack: 1 or 2.
  static int AttackKind(engine::Random& random);

  bool readyToFight = false;
  bool cancelFight = false;
  int noHitCount = 0;
  int lastHitStep = -1;
  bool playerLocked = false;
  bool check = false;
};

}  // namespace game
