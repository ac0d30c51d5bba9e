// The finishing attack's own moment: while the player's fighter plays the finishing attack ("Hit"
// 102, its state "Finisher"), this camera rig goes live over the fight camera and shows the blow
// from low at the player's shoulder; the blow itself lands with the slam sound, a heavy shake of
// this rig and a heavy haptic pulse. The view goes back to the fight camera at the next round reset
// (the knock-out camera outranks it where it takes over).
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class AudioSource;
class CameraRig;
}  // namespace engine

namespace game {

class FinisherMoment : public BrioBase {
 public:
  // Found when created on this object.
  engine::Handle<engine::CameraRig> rig;
  engine::Handle<engine::AudioSource> slam;  // its clip is the slam
  int livePriority = 50;                     // above the fight camera, below the knock-out camera

  bool IsLive() const { return live_; }

  // Handlers.
  void Impact(int);
  void End(int);

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  bool live_ = false;
  bool landed_ = false;
};

}  // namespace game
