// One marker of a row that counts the landed steps of a combo: it lights (its first child shows)
// when the blow of its step lands. The player's row clears when the player is made ready and at
// each round reset, the opponent's at each round reset only.
#pragma once

#include "game/core/brio_base.h"

namespace game {

class ComboHitUI : public BrioBase {
 public:
  // Set in the scene.
  bool isPlayer = true;  // a marker of the player's row, else of the opponent's
  int index = 0;         // the combo step it stands for (0 the opening blow)

  void Fill(int step);
  void Reset(int);

  void OnEnable() override;
};

}  // namespace game
