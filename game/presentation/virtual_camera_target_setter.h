// Points a virtual camera (the CameraRig on the same object) at a fighter once that fighter exists:
// the player or the opponent, either one's head bone, or an object of the scene. The player's fight
// camera (`Player` with `setParams`) also takes its framing from each new opponent's fighter data:
// the player's place across the screen (`screenX`), how far back it stands (`cameraDistance`) and the
// angle it looks from (`cameraAngle`, a yaw; the rig keeps its own pitch), so a big boss is seen from
// further away than a small first opponent.
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class CameraRig;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class VirtualCameraTargetSetter : public BrioBase {
 public:
  enum class TargetType { Player = 0, Opponent = 1, Other = 2, PlayerHead = 3, OpponentHead = 4 };

  // Set in the scene.
  TargetType targetType = TargetType::Player;
  engine::Handle<engine::GameObject> target;  // for Other
  bool setParams = true;
  bool isSet = false;

  // Handlers of PlayerFighterSet / OpponentFighterSet.
  void SetTarget(int);
  void SetCamParams(int);

  void OnEnable() override;
  void OnStart() override;

 private:
  engine::Transform* ResolveTarget() const;
};

}  // namespace game
