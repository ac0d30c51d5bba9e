// Makes the arena's player shadow (the BlobShadow on the same object) follow the player's head bone
// once the player exists, so the shadow stays under the body as it leans and steps through its
// attacks instead of under the fighter's root.
#pragma once

#include "game/core/brio_base.h"

namespace game {

class FastShadowTargetSetter : public BrioBase {
 public:
  bool isSet = false;

  // Handler of PlayerFighterSet.
  void SetTarget(int);

  void OnEnable() override;
  void OnStart() override;
};

}  // namespace game
