// The fogless camera (see camera_fog_disabler.h).
#include "game/presentation/camera_fog_disabler.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "game/core/events.h"

namespace game {

// Draws one camera without fog and switches that camera with the round: on at PlayerWin, off at
// RoundReset. Fog is a setting of the whole world, so it is turned off just before this camera
// draws and put back right after, leaving the other cameras' view unchanged.
void CameraFogDisabler::OnEnable() {
  AddEvent(EventName::PlayerWin, IntAction::Of<&CameraFogDisabler::EnableCamera>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&CameraFogDisabler::DisableCamera>(this));
}

void CameraFogDisabler::OnCameraPreDraw(engine::Camera&) {
  engine::RenderSettings& settings = engine::RenderSettingsOf(world());
  // Read afresh before each draw, so a fog change made between frames survives; the post-draw step
  // must follow to restore it.
  revertFogState = settings.fog;
  settings.fog = false;
}

void CameraFogDisabler::OnCameraPostDraw(engine::Camera&) { engine::RenderSettingsOf(world()).fog = revertFogState; }

void CameraFogDisabler::EnableCamera(int) {
  if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->SetEnabled(true);
}

void CameraFogDisabler::DisableCamera(int) {
  if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->SetEnabled(false);
}

namespace {
const engine::Registration<CameraFogDisabler> kCameraFogDisabler("CameraFogDisabler", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("EnableCamera", &CameraFogDisabler::EnableCamera);
  t.Operation("DisableCamera", &CameraFogDisabler::DisableCamera);
});
}  // namespace

}  // namespace game
