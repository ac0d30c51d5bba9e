// Mesh renderers: resolving the named mesh, the mesh-to-world matrix and registration.
#include "engine/render/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {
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
  custom_ = true;
  resolvedName_ = mesh;
}

void MeshRenderer::Resolve() {
  const bool isHull = mesh == "Hull";
  const bool isCapsule = mesh == "Capsule";
  if (custom_ && mesh == resolvedName_) return;
  if (mesh == resolvedName_ && (resolved_ || warned_) && (!isCapsule || size == resolvedSize_) &&
      (!isHull || hullPoints.size() == resolvedHullCount_))
    return;
  custom_ = false;
  resolvedName_ = mesh;
  resolvedSize_ = size;
  resolvedHullCount_ = hullPoints.size();
  resolved_ = isHull ? MakeConvexHull(hullPoints) : Primitives::ByName(mesh.c_str(), size);
  warned_ = false;
  if (!resolved_) {
    warned_ = true;
    Log::Warning("MeshRenderer on \"{}\": {}", gameObject().Name(),
                 isHull ? "the hull points span no volume" : "unknown mesh \"" + mesh + "\"");
  }
}

const MeshRef& MeshRenderer::CurrentMesh() {
  Resolve();
  return resolved_;
}

Mat4 MeshRenderer::MeshToWorld() {
  const MeshRef& m = CurrentMesh();
  Vec3 scale = size;
  // Primitives are drawn at their size in metres; hulls and meshes made in code at their own size
  // times `size`.
  if (m && !custom_ && mesh != "Hull") {
    const Vec3 extent = m->BoundsMax() - m->BoundsMin();
    for (int i = 0; i < 3; ++i) scale[i] = extent[i] > 1e-6f ? size[i] / extent[i] : size[i];
  }
  Mat4 local = glm::translate(Mat4(1.0f), offset) * glm::mat4_cast(rotation);
  local = glm::scale(local, scale);
  return transform().LocalToWorld() * local;
}

}  // namespace engine
