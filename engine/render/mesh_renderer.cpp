// Mesh renderers: resolving the named mesh, the mesh-to-world matrix and registration.
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {

using render_detail::BytesDiffer;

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

// The frame being drawn may point at the mesh: it keeps it until the next frame is built.
void MeshRenderer::OnDisable() {
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) {
    r->Unregister(*this);
    r->KeepUntilNextFrame(resolved_);
  }
}

// Gone without its disabling moment (the world torn down): nothing may tell it of a change after.
MeshRenderer::~MeshRenderer() {
  if (system_) system_->Unregister(*this);
}

void MeshRenderer::LetGo() {
  if (!resolved_) return;
  if (RenderSystem* r = world().FindSystem<RenderSystem>()) r->KeepUntilNextFrame(resolved_);
  resolved_.reset();
}

void MeshRenderer::SetMesh(MeshRef custom) {
  LetGo();
  resolved_ = std::move(custom);
  entryValid_ = false;
  Queue();
  custom_ = true;
  resolvedName_ = mesh.Version();
}

void MeshRenderer::Resolve() {
  // Fast path: nothing changed since the last resolve (the name's version, no string).
  if (mesh.Version() == resolvedName_) {
    if (custom_) return;
    if ((resolved_ || warned_) && (!resolvedIsCapsule_ || size.Get() == resolvedSize_) &&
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
  LetGo();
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
  if (localValid_ && meshId == localMesh_ && custom_ == localCustom_ &&
      !BytesDiffer<sizeof inputs>(&inputs, &localInputs_))
    return meshToObject_;
  Vec3 scale = size;
  // Primitives are drawn at their size in metres; hulls and meshes made in code at their own size
  // times `size`.
  if (resolved_ && !custom_ && !resolvedIsHull_) {
    const Vec3 extent = resolved_->BoundsMax() - resolved_->BoundsMin();
    for (int i = 0; i < 3; ++i) scale[i] = extent[i] > 1e-6f ? scale[i] / extent[i] : scale[i];
  }
  meshToObject_ = TrsMatrix(offset, rotation, scale);
  meshScale_ = scale;
  axisAligned_ = rotation.Get() == Quat(1.0f, 0.0f, 0.0f, 0.0f);
  localInputs_ = inputs;
  localMesh_ = meshId;
  localCustom_ = custom_;
  localValid_ = true;
  return meshToObject_;
}

Mat4 MeshRenderer::MeshToWorld() { return AffineProduct(transform().LocalToWorld(), MeshToObject()); }

void MeshRenderer::Remake() {
  MeshToObject();  // resolves the mesh first
  keptLook_ = look_.Version();
  keptHullCount_ = hullPoints.size();
  hasTriangles_ = resolved_ && !resolved_->Indices().empty();
  if (hasTriangles_) {
    boundsCentre_ = resolved_->BoundsCenter();
    boundsRadius_ = resolved_->BoundsRadius();
    centred_ = boundsCentre_ == Vec3(0.0f);
  }
  DrawItem& item = entry_.item;
  item.mesh = resolved_.get();
  item.color = color;
  item.emissive = emissive;
  item.flags = (unlit ? DrawFlags::kUnlit : 0u) | (color->a < 0.999f ? DrawFlags::kTransparent : 0u) |
               (receiveFog ? 0u : DrawFlags::kNoFog);
  entryValid_ = true;
  Replace();
}

void MeshRenderer::Replace() {
  const Transform& t = gameObject().transform();
  keptWorldVersion_ = t.WorldVersion();
  drawn_ = false;
  if (!hasTriangles_) return;
  DrawItem& item = entry_.item;
  // Most renderers sit unturned in their object (a limb along its bone, a figure of the crowd).
  Mat4& m = item.model;
  if (axisAligned_) {
    AffineTranslateScaleInto(m, t.LocalToWorld(), Vec3(meshToObject_[3]), meshScale_);
  } else {
    AffineProductInto(m, t.LocalToWorld(), meshToObject_);
  }
  // Scaled to nothing (a tween hiding it) or broken: nothing to draw, and no normal to light it by.
  const float determinant = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                            m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                            m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);  // of the 3x3 part
  if (!(std::abs(determinant) > 1e-12f)) return;
  item.flags = (item.flags & ~DrawFlags::kMirrored) | (determinant < 0.0f ? DrawFlags::kMirrored : 0u);
  // The bounding sphere: the mesh's, carried by the matrix and scaled by its longest axis (one
  // square root, of the longest squared axis: the same number).
  entry_.centre = centred_ ? Vec3(m[3]) : Vec3(m * Vec4(boundsCentre_, 1.0f));
  const Vec3 x(m[0]), y(m[1]), z(m[2]);
  const float longest = std::max({glm::dot(x, x), glm::dot(y, y), glm::dot(z, z)});
  entry_.radius = boundsRadius_ * std::sqrt(longest);
  drawn_ = true;
}

}  // namespace engine
