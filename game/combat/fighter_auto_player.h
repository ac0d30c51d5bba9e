// Plays the opponent (and each minion): decides when to start a combo, how long it is and which
// attacks it uses, spaces the attacks in time and backs off when the player's blows land. It presses
// nothing: it raises OpponentInputDecided like a button raises PlayerInputDecided, and the combo
// machinery does the rest. A minion writes its attack straight into its own state machine.
//
// Added at run time by the fighter's first-frame set-up. The decision loop starts on RoundBegin (a
// minion's at once) and runs until the object goes; all its waits are scaled game time, so hit-stops
// and slow motion stretch them. The turn-taking counters live in OpponentTurns.
#pragma once

#include "engine/core/routine.h"
#include "game/combat/opponent_turns.h"
#include "game/core/brio_base.h"

namespace game {

class FighterController;

class FighterAutoPlayer : public BrioBase {
 public:
  void StartFight(int);
  void ReadyToFight(int);
  void CancelFightImmediately();
  void CancelFight(int hitStep);
  void SetNoHitCount(int hitStep);
  void Hit(int touchType);
  void UnlockFight(int);
  // The player's attack boost began: stay passive until the player's next blow lands.
  void Lock();

  const OpponentTurns& Turns() const { return turns; }
  bool ComboRunning() const { return comboRunning; }

  void OnEnable() override;

 private:
  engine::Routine Fight();
  engine::Routine MakeACombo();
  FighterController* Self() const;
  bool IsMinion() const;

  OpponentTurns turns;
  engine::RoutineId fightCo;
  bool comboRunning = false;  // the combo routine is alive (cleared also when it is stopped)
};

}  // namespace game
