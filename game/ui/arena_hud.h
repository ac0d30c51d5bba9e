// The fight's caption: one caption that says what to do ("tap to fight", the finishing call, the
// result) and, in an interface without the result screens (the test arenas), the step from a finished
// round to the next one. The health displays are the screen controller's (UIController); the fight
// buttons' panel opens and closes itself (ButtonPanel). The result shows once the knock-out has played
// out (the slow motion, the fall, the knock-out camera's move); from then on one tap starts the next
// fight: the next level after a win, the same level again after a loss. Like the result screens it
// pays the round's coins at the knock-out: 100 x the level won, 25 x the level lost. Once the interface
// holds the result screens (a UIController), they pay the coins and lead on to the next fight, and the
// HUD keeps to the caption of the fight.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class ArenaHud : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::Text> caption;
  float resultDelay = 0.3f;      // real seconds the result shows before a tap is taken
  float longestKnockOut = 6.0f;  // real seconds after which the result shows whatever still moves
  bool sayTapToFight = true;     // the caption asks for the tap (off where a prompt of its own does)

  // Handlers.
  void RoundReset(int);
  void RoundBegin(int);
  void FinishHim(int);
  void PlayerWin(int);
  void PlayerLost(int);
  void OpponentLost(int);
  void TouchEnd(int);
  // Starts the next fight after a result: the round is reset (the next level after a win, the same
  // one after a loss) and begun at once, as the tap that begins a round would.
  void Continue();
  // The result is up and a tap leads on.
  bool ResultShown() const { return resultShown; }

  void OnEnable() override;

 private:
  enum class Phase { Waiting, Fighting, Won, Lost };
  void SetCaption(const char* text);
  void RoundOver(Phase result);
  bool KnockOutPlayedOut() const;
  engine::Routine ShowResult();

  Phase phase = Phase::Waiting;
  bool resultShown = false;
  double resultAt = 0.0;
};

}  // namespace game
