// Blob shadows: where the ellipse lies and how dark it is.
#include "engine/render/blob_shadow.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {
// Derives a flat ellipse from the followed object's height above the ground each time Cast is
// called, keeping no result between calls. Enabling and disabling the component registers and
// unregisters it with the render system.
const Registration<BlobShadow> kBlobShadow("BlobShadow", [](auto& t) {
  t.Field("followed", &BlobShadow::followed);
  t.Field("radius", &BlobShadow::radius);
  t.Field("opacity", &BlobShadow::opacity);
  t.Field("groundHeight", &BlobShadow::groundHeight);
  t.Field("restHeight", &BlobShadow::restHeight);
  t.Field("fadeHeight", &BlobShadow::fadeHeight);
});
}  // namespace

void BlobShadow::OnEnable() { world().GetSystem<RenderSystem>().Register(*this); }

void BlobShadow::OnDisable() {
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->Unregister(*this);
}

GameObject* BlobShadow::Followed() const {
  GameObject* f = followed.Get();
  return f ? f : &gameObject();
}

bool BlobShadow::Cast(ShadowItem& out) const {
  GameObject* f = Followed();
  if (!f->ActiveInHierarchy()) return false;
  const Vec3 p = f->transform().Position();
  // Negative below the rest height, where the clamp holds k at 1. With ground 0, restHeight 1.5
  // and fadeHeight 3, a point at height 3 gives rise 1.5 and k 0.5: three quarters of the radius,
  // half the opacity.
  const float rise = p.y - groundHeight - restHeight;
  // Shrinks to half and fades out as the object rises above its rest height.
  const float k = fadeHeight > 0.0f ? std::clamp(1.0f - rise / fadeHeight, 0.0f, 1.0f) : 1.0f;
  // A followed point may dip 5 cm below the ground before the shadow goes.
  if (p.y < groundHeight - 0.05f || k <= 0.0f || opacity <= 0.0f) return false;
  out.center = Vec3(p.x, groundHeight, p.z);
  out.radius = radius * (0.5f + 0.5f * k);
  out.opacity = std::clamp(opacity, 0.0f, 1.0f) * k;
  return true;
}

}  // namespace engine
