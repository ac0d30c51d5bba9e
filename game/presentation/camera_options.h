// While its object is enabled, changes what the main camera draws: the layers of `removeOnEnable`
// are taken out of its culling mask and those of `addOnEnable` put in, and with
// `hideUICamOnEnable` the main camera's "UI Camera" child is hidden. When disabled it puts them
// back: the UI camera shown again, and (when either mask is non-empty) the culling mask the main
// camera had when the first CameraOptions was created, whatever other options did in between.
#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"

namespace engine {
class Camera;
}

namespace game {

class CameraOptions : public engine::Component {
 public:
  // Set in the scene.
  engine::LayerMaskField removeOnEnable;
  engine::LayerMaskField addOnEnable;
  bool hideUICamOnEnable = false;

  // Found once, by the first instance created.
  static inline engine::Handle<engine::Camera> mainCam;
  static inline engine::LayerMask defaultCullingMask = engine::Layers::kEverything;

  static void ResetStatics();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowUICamera(bool show) const;
};

}  // namespace game
