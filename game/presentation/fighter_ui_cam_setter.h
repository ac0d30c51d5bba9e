// The portrait cameras of the two fighters. A fighter that registers re-parents its side's setter
// under the level's static parent, so the portrait camera survives scene loads with the fighter.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class FighterUICamSetter : public engine::Component {
 public:
  // The setters of the player's and the opponent's portraits, when the scene has them.
  static inline engine::Handle<FighterUICamSetter> Player;
  static inline engine::Handle<FighterUICamSetter> Opponent;
};

}  // namespace game
