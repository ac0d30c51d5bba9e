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
  keptLinearVersion_ = 0;  // the kept mirroring and bounds are the old mesh's and offsets'
  Replace();
}

void MeshRenderer::Replace() {
  using affine_detail::F4;
  const Transform& t = gameObject().transform();
  const affine_detail::Columns w = affine_detail::Load(t.LocalToWorld());
  keptWorldVersion_ = t.WorldVersion();
  DrawItem& item = entry_.item;
  auto place = [&](const Vec4& v) { return w.c0 * v[0] + w.c1 * v[1] + w.c2 * v[2]; };
  if (t.LinearVersion() == keptLinearVersion_) {
    // Moved only: the kept mirroring, radius and (while there is nothing to draw) emptiness hold,
    // and the model matrix and the sphere's centre move with the last column.
    if (!drawn_) return;
    const F4 o = place(meshToObject_[3]) + w.c3;
    const affine_detail::U4 column = (affine_detail::U4(o) & affine_detail::kXyz) | affine_detail::kOne;
    std::memcpy(&item.model[3][0], &column, sizeof column);
    if (centred_) {
      entry_.centre = Vec3(o[0], o[1], o[2]);
    } else {
      const affine_detail::Columns m = affine_detail::Load(item.model);
      const F4 c = (m.c0 * boundsCentre_.x + m.c1 * boundsCentre_.y) + (m.c2 * boundsCentre_.z + o * 1.0f);
      entry_.centre = Vec3(c[0], c[1], c[2]);
    }
    return;
  }
  keptLinearVersion_ = t.LinearVersion();
  drawn_ = false;
  if (!hasTriangles_) return;
  // The model matrix's columns, kept in registers for the rest. Most renderers sit unturned in their
  // object (a limb along its bone, a figure of the crowd): the object's columns scaled. The numbers
  // of AffineTranslateScale and AffineProduct.
  F4 x, y, z;
  if (axisAligned_) {
    x = w.c0 * meshScale_.x;
    y = w.c1 * meshScale_.y;
    z = w.c2 * meshScale_.z;
  } else {
    x = place(meshToObject_[0]);
    y = place(meshToObject_[1]);
    z = place(meshToObject_[2]);
  }
  const F4 o = place(meshToObject_[3]) + w.c3;
  affine_detail::StoreInto(item.model, x, y, z, o);
  // The 3x3 part by rows: rows[i] = (m[0][i], m[1][i], m[2][i]).
  const F4 low = __builtin_shufflevector(x, y, 0, 4, 1, 5), high = __builtin_shufflevector(x, y, 2, 6, 2, 6);
  const F4 row0 = __builtin_shufflevector(low, z, 0, 1, 4, 4);
  const F4 row1 = __builtin_shufflevector(low, z, 2, 3, 5, 5);
  const F4 row2 = __builtin_shufflevector(high, z, 0, 1, 6, 6);
  // Scaled to nothing (a tween hiding it) or broken: nothing to draw, and no normal to light it by.
  // The determinant by the first row's cofactors, each lane the very products and difference of
  // m11 m22 - m21 m12, m01 m22 - m21 m02 and m01 m12 - m11 m02.
  const F4 minors = __builtin_shufflevector(row1, row1, 1, 0, 0, 0) * __builtin_shufflevector(row2, row2, 2, 2, 1, 1) -
                    __builtin_shufflevector(row1, row1, 2, 2, 1, 1) * __builtin_shufflevector(row2, row2, 1, 0, 0, 0);
  const F4 terms = row0 * minors;
  const float determinant = terms[0] - terms[1] + terms[2];
  if (!(std::abs(determinant) > 1e-12f)) return;
  item.flags = (item.flags & ~DrawFlags::kMirrored) | (determinant < 0.0f ? DrawFlags::kMirrored : 0u);
  // The bounding sphere: the mesh's, carried by the matrix and scaled by its longest axis (one
  // square root, of the longest squared axis: the same number). The three squared lengths at once,
  // each summed in the order of a dot product.
  const F4 c = centred_ ? o : (x * boundsCentre_.x + y * boundsCentre_.y) + (z * boundsCentre_.z + o * 1.0f);
  entry_.centre = Vec3(c[0], c[1], c[2]);
  const F4 squares = row0 * row0 + row1 * row1 + row2 * row2;
  const float longest = std::max({squares[0], squares[1], squares[2]});
  entry_.radius = boundsRadius_ * std::sqrt(longest);
  drawn_ = true;
}

}  // namespace engine
