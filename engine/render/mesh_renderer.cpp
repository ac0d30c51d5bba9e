// Mesh renderers: resolving the named mesh, the mesh-to-world matrix and registration.
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

using render_detail::SameBits;

const Registration<MeshRenderer> kMeshRenderer("MeshRenderer", [](auto& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("offset", &MeshRenderer::offset);
  t.Field("rotation", &MeshRenderer::rotation);
  t.Field("size", &MeshRenderer::size);
  t.Field("hullPoints", &MeshRenderer::hullPoints);
  t.Field("color", &MeshRenderer::color);
  t.Field("emissive", &MeshRenderer::emissive);
  t.Field("unlit", &MeshRenderer::unlit);
  t.Field("receiveFog", &MeshRenderer::receiveFog);
});
}  // namespace

void MeshRenderer::OnEnable() { world().GetSystem<RenderSystem>().Register(*this); }

void MeshRenderer::OnDisable() {
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->Unregister(*this);
}

void MeshRenderer::SetMesh(MeshRef custom) {
  resolved_ = std::move(custom);
  entryValid_ = false;
  custom_ = true;
  resolvedName_ = mesh.Version();
}

void MeshRenderer::Resolve() {
  // Fast path: nothing changed since the last resolve (the name's version, no string).
  if (mesh.Version() == resolvedName_) {
    if (custom_) return;
    if ((resolved_ || warned_) && (!resolvedIsCapsule_ || size == resolvedSize_) &&
        (!resolvedIsHull_ || hullPoints.size() == resolvedHullCount_))
      return;
  }
  const bool isHull = mesh == "Hull";
  custom_ = false;
  entryValid_ = false;  // the kept draw holds the old mesh
  resolvedName_ = mesh.Version();
  resolvedSize_ = size;
  resolvedHullCount_ = hullPoints.size();
  resolvedIsHull_ = isHull;
  resolvedIsCapsule_ = mesh == "Capsule";
  resolved_ = isHull ? MakeConvexHull(hullPoints) : Primitives::ByName(mesh.c_str(), size);
  warned_ = false;
  if (!resolved_) {
    warned_ = true;
    Log::Warning("MeshRenderer on \"{}\": {}", gameObject().Name(),
                 isHull ? "the hull points span no volume" : "unknown mesh \"" + mesh.str() + "\"");
  }
}

const MeshRef& MeshRenderer::CurrentMesh() {
  Resolve();
  return resolved_;
}

const Mat4& MeshRenderer::MeshToObject() {
  Resolve();
  const LocalInputs inputs{offset, rotation, size};
  static_assert(sizeof(LocalInputs) == 10 * sizeof(float));
  const uint32_t meshId = resolved_ ? resolved_->Id() : 0;
  if (localValid_ && meshId == localMesh_ && custom_ == localCustom_ && SameBits(inputs, localInputs_))
    return meshToObject_;
  Vec3 scale = size;
  // Primitives are drawn at their size in metres; hulls and meshes made in code at their own size
  // times `size`.
  if (resolved_ && !custom_ && !resolvedIsHull_) {
    const Vec3 extent = resolved_->BoundsMax() - resolved_->BoundsMin();
    for (int i = 0; i < 3; ++i) scale[i] = extent[i] > 1e-6f ? size[i] / extent[i] : size[i];
  }
  meshToObject_ = TrsMatrix(offset, rotation, scale);
  localInputs_ = inputs;
  localMesh_ = meshId;
  localCustom_ = custom_;
  localValid_ = true;
  ++localVersion_;
  return meshToObject_;
}

Mat4 MeshRenderer::MeshToWorld() { return AffineProduct(transform().LocalToWorld(), MeshToObject()); }

const MeshRenderer::Placement* MeshRenderer::Placed() {
  const Mat4& world = transform().LocalToWorld();
  const uint32_t worldVersion = transform().WorldVersion();
  const Mat4& local = MeshToObject();
  if (placedValid_ && worldVersion == placedWorldVersion_ && localVersion_ == placedLocalVersion_)
    return placedDrawn_ ? &placed_ : nullptr;
  placedValid_ = true;
  placedWorldVersion_ = worldVersion;
  placedLocalVersion_ = localVersion_;
  placedDrawn_ = false;
  ++placedSerial_;
  if (!resolved_ || resolved_->Indices().empty()) return nullptr;
  Placement& p = placed_;
  p.model = AffineProduct(world, local);
  // Scaled to nothing (a tween hiding it) or broken: nothing to draw, and no normal to light it by.
  p.determinant = glm::determinant(glm::mat3(p.model));
  if (!(std::abs(p.determinant) > 1e-12f)) return nullptr;
  p.centre = Vec3(p.model * Vec4(resolved_->BoundsCenter(), 1.0f));
  const float scale =
      std::max({glm::length(Vec3(p.model[0])), glm::length(Vec3(p.model[1])), glm::length(Vec3(p.model[2]))});
  p.radius = resolved_->BoundsRadius() * scale;
  placedDrawn_ = true;
  return &placed_;
}

const MeshRenderer::Entry* MeshRenderer::Refresh() {
  const Placement* placed = Placed();
  if (!placed) return nullptr;
  const MaterialInputs material = Material();
  if (entryValid_ && entrySerial_ == placedSerial_ && SameBits(material, entryMaterial_)) return &entry_;
  DrawItem& item = entry_.item;
  item.mesh = resolved_;
  item.model = placed->model;
  item.color = color;
  item.emissive = emissive;
  item.flags = (unlit ? DrawFlags::kUnlit : 0u) | (color.a < 0.999f ? DrawFlags::kTransparent : 0u) |
               (receiveFog ? 0u : DrawFlags::kNoFog) | (placed->determinant < 0.0f ? DrawFlags::kMirrored : 0u);
  entry_.centre = placed->centre;
  entry_.radius = placed->radius;
  entryMaterial_ = material;
  entrySerial_ = placedSerial_;
  entryValid_ = true;
  return &entry_;
}

}  // namespace engine
