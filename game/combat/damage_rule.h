// The damage of one blow, as a pure function of what the fighters and the settings say at the moment
// it lands. FighterController::GetHit gathers these values and applies the result; keeping the
// arithmetic here lets the balancing tools and the tests run it without a scene.
// Everything is single-precision and evaluated in the order written, so results match to the last bit.
#pragma once

namespace game {

struct DamageInput {
  // The victim.
  float victimCondition = 1;      // moveCondition, 0 exhausted .. 1 fresh
  bool victimDefending = false;   // isDefencing
  bool victimIsOpponent = false;  // the opponent, as opposed to the player or a minion
  bool victimIsBoss = false;
  // The attacker.
  float hitRate = 0;           // strength factor of the attack
  int power = 0;               // powerCurrent
  bool attackDoubled = false;  // the attack boost is running
  // The player's held equipment, when the victim is the opponent: its damage bonus in percent.
  bool playerHasEquipment = false;
  int equipmentExtraPowerPercent = 0;
  // Settings and the run's loss streak.
  int opponentDifficulty = 1;
  bool setEasierOnLost = false;
  bool evenEasier = false;
  int playerLoseLevel = 0;
};

// 1 - condition factor + 0.25, at most 1: a fresh, guarding fighter takes a quarter of a blow and an
// exhausted one all of it.
float FatigueFactor(const DamageInput& in);

// The damage to subtract from the victim's health; never negative (a long loss streak with the
// adaptive difficulty on takes the opponent's blows down to nothing, not into healing).
float HitDamage(const DamageInput& in);

}  // namespace game
