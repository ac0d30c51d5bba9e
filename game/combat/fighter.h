// The registry of the current fighters: every component finds the player, the opponent and the
// minions here. A controller registers itself when enabled (fighter_controller.cpp); the slots are
// weak handles, so a destroyed fighter reads as absent (`if (Fighter::Player) ...`).
// Reset() empties the registry for a new world (test fixtures).
#pragma once

#include <vector>

#include "engine/core/handle.h"

namespace game {

class FighterController;

class Fighter {
 public:
  Fighter() = delete;

  static inline engine::Handle<FighterController> Player;
  static inline engine::Handle<FighterController> Opponent;
  // The minions alive in the arena, in the order they arrived. A death removes the minion at once,
  // so code that can kill minions walks MinionsSnapshot().
  static inline std::vector<engine::Handle<FighterController>> Minions;
  // A revival is in progress: set by Resurrect, cleared when a fighter dies and when the round loop
  // makes the player ready again.
  static inline bool IsResurrectionEnabled = false;

  static std::vector<FighterController*> MinionsSnapshot();
  static bool HasMinion(const FighterController* fc);
  static void AddMinion(FighterController* fc);
  static void RemoveMinion(const FighterController* fc);

  static void Reset();
};

}  // namespace game
