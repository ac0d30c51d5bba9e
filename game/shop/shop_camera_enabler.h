// The camera that shows the player's fighter face-on while the shop or the character unlock screen is
// open (drawing into the render target the shop's fighter view shows). Off, it waits where it was
// when enabled; on, it stands 4.25 m in front of the fighter and 1.2 m above its feet, looking at its
// head, following whichever fighter is the player now (a swapped-in character from the next frame).
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "game/core/brio_base.h"

namespace game {

class ShopCameraEnabler : public BrioBase {
 public:
  engine::Handle<engine::GameObject> defaultParent;
  engine::Vec3 defaultPosition{0.0f};
  engine::Vec3 defaultAngles{0.0f};
  bool followPlayer = false;

  void OnEnable() override;
  void OnLateUpdate() override;

  void SetDefaults(int);
  void EnableCamera(int);
  void DisableCamera(int);
};

}  // namespace game
