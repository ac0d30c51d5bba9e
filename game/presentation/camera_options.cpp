// What the main camera draws while an option object is on (see camera_options.h).
#include "game/presentation/camera_options.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game {

// Instances share a static camera handle and a static culling mask, both filled together by the
// first OnCreate that finds a main camera. OnEnable edits the camera's current mask, while
// OnDisable writes the shared stored one back. With no stored camera, both leave everything as it
// is.
void CameraOptions::ResetStatics() {
  mainCam.Reset();
  defaultCullingMask = engine::Layers::kEverything;
}

void CameraOptions::OnCreate() {
  if (mainCam) return;
  engine::Camera* main = engine::Camera::Main(world());
  if (!main) return;
  mainCam = main;
  defaultCullingMask = main->CullingMask();
}

void CameraOptions::ShowUICamera(bool show) const {
  engine::Camera* main = mainCam.Get();
  engine::Transform* ui = main ? main->transform().Find("UI Camera") : nullptr;
  if (ui) ui->gameObject().SetActive(show);
}

void CameraOptions::OnEnable() {
  if (hideUICamOnEnable) ShowUICamera(false);
  // Removal comes before addition, so a layer named in both fields ends up drawn: mask 0111 with
  // 0011 removed and 0001 added gives 0101.
  if (engine::Camera* main = mainCam.Get())
    main->SetCullingMask((main->CullingMask() & ~removeOnEnable.value) | addOnEnable.value);
}

void CameraOptions::OnDisable() {
  if (hideUICamOnEnable) ShowUICamera(true);
  engine::Camera* main = mainCam.Get();
  if (main && (removeOnEnable.value != 0 || addOnEnable.value != 0)) main->SetCullingMask(defaultCullingMask);
}

namespace {
const engine::Registration<CameraOptions> kCameraOptions("CameraOptions", [](auto& t) {
  t.Field("removeOnEnable", &CameraOptions::removeOnEnable);
  t.Field("addOnEnable", &CameraOptions::addOnEnable);
  t.Field("hideUICamOnEnable", &CameraOptions::hideUICamOnEnable);
});
}  // namespace

}  // namespace game
