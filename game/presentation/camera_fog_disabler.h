// A camera that draws without the scene's fog (the win camera's close view of the fighters, which
// the fog would grey out): the fog is switched off just before this camera draws and restored just
// after, so the other cameras keep it. The camera comes on at the player's win and goes off at
// every round reset.
#pragma once

#include "game/core/brio_base.h"

namespace engine {
class Camera;
}

namespace game {

class CameraFogDisabler : public BrioBase {
 public:
  bool revertFogState = false;  // the fog switch saved before this camera draws

  // Handlers: PlayerWin turns the camera on, RoundReset off.
  void EnableCamera(int);
  void DisableCamera(int);

  void OnEnable() override;
  void OnCameraPreDraw(engine::Camera& camera) override;
  void OnCameraPostDraw(engine::Camera& camera) override;
};

}  // namespace game
