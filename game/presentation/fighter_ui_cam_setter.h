// The portrait cameras of the two fighters: each hangs the camera that films one fighter's head for
// its HUD portrait onto that fighter's head bone, at the fighter's own offset and angles
// (FighterData::UIIconOffset, UIIconAngles), whenever a new fighter of its side is set. The one live
// setter of each side is registered when created (a newer one replaces and destroys the older), so
// that a fighter that registers can re-parent its side's setter under the level's static parent and
// the portrait camera survives scene loads with the fighter. The setter also has its camera draw every
// other frame, the player's and the opponent's on alternate frames.
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace game {

class FighterUICamSetter : public BrioBase {
 public:
  // The setters of the player's and the opponent's portraits, when the scene has them.
  static inline engine::Handle<FighterUICamSetter> Player;
  static inline engine::Handle<FighterUICamSetter> Opponent;

  bool followPlayer = false;  // set in the scene: films the player, else the opponent
  bool isSet = false;

  // Handler of PlayerFighterSet / OpponentFighterSet.
  void SetTarget(int);

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
};

}  // namespace game
