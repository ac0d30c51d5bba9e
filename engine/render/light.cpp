// Directional lights and their registration.
#include "engine/render/light.h"

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {
// Registers a light's colour and intensity as named fields, takes its direction from its
// transform, and joins or leaves the render system as it is enabled or disabled.
const Registration<Light> kLight("Light", [](auto& t) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
});
}  // namespace

Vec3 Light::Direction() const { return glm::normalize(transform().Forward()); }

void Light::OnEnable() { world().GetSystem<RenderSystem>().Register(*this); }

void Light::OnDisable() {
  // The system may already be gone.
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->Unregister(*this);
}

}  // namespace engine
