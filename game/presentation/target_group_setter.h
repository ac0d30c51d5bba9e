// Fills the fight camera's two-member target group with the fighters: member 0 the player's head,
// member 1 the opponent's (its "CameraTarget" child when it is no humanoid). The fighters outlive
// the arena, so the group is filled when a fighter is set and again on the arena's first frame.
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class CameraTargetGroup;
}

namespace game {

class TargetGroupSetter : public BrioBase {
 public:
  engine::Handle<engine::CameraTargetGroup> targetGroup;  // on the same object, taken when enabled

  void SetTargets(int);

  void OnEnable() override;
  void OnStart() override;
};

}  // namespace game
