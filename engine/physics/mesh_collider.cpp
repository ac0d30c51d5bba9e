// Mesh colliders: points given in data, or the mesh of the object's renderer.
#include "engine/physics/mesh_collider.h"

#include <cstring>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

// Describes a collider from its own points or from the mesh its object's renderer shows. Describe
// picks the source: given points win and are hashed at each call, while a renderer's mesh goes
// through Refresh, which keeps a converted copy until its source changes. The version tells the
// physics of new contents, as the vectors' addresses stay the same.
const Registration<MeshCollider> kMeshCollider("MeshCollider", [](auto& t) {
  t.template Base<Collider>();
  t.Field("convex", &MeshCollider::convex);
  t.Field("points", &MeshCollider::points);
});

uint32_t HashPoints(const std::vector<Vec3>& points) {
  uint32_t h = 2166136261u;
  for (const Vec3& p : points) {
    uint32_t bits[3];
    std::memcpy(bits, &p[0], sizeof bits);
    for (uint32_t b : bits) h = (h ^ b) * 16777619u;
  }
  return h ^ uint32_t(points.size());
}

}  // namespace

void MeshCollider::Refresh() {
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  const MeshRef* mesh = renderer ? &renderer->CurrentMesh() : nullptr;
  if (!mesh || !*mesh) {
    if (!meshPoints_.empty() || meshId_ == 0) {
      if (!warned_)
        Log::Warning("MeshCollider on \"{}\": no points and no mesh to take them from", gameObject().Name());
      warned_ = true;
    }
    meshPoints_.clear();
    meshIndices_.clear();
    meshId_ = 0;
    return;
  }
  const Mesh& m = **mesh;
  // Describe runs at every step, so an unchanged source must leave here without raising version_,
  // or the physics would rebuild the shape each time. The object's own scale is not compared: the
  // physics watches that itself.
  if (m.Id() == meshId_ && renderer->size.Get() == meshSize_ && renderer->offset.Get() == meshOffset_ &&
      renderer->rotation.Get() == meshRotation_)
    return;
  meshId_ = m.Id();
  meshSize_ = renderer->size;
  meshOffset_ = renderer->offset;
  meshRotation_ = renderer->rotation;
  // The renderer's mesh-to-object matrix, without this object's own pose and scale.
  const Mat4 toObject = glm::inverse(transform().LocalToWorld()) * renderer->MeshToWorld();
  meshPoints_.clear();
  meshPoints_.reserve(m.Vertices().size());
  for (const MeshVertex& v : m.Vertices()) meshPoints_.push_back(Vec3(toObject * Vec4(v.position, 1.0f)));
  meshIndices_ = m.Indices();
  ++version_;
}

ShapeDesc MeshCollider::Describe() {
  ShapeDesc d;
  d.center = center;
  if (!points.empty()) {
    d.kind = ShapeDesc::Kind::ConvexHull;  // loose points have no triangles
    d.points = &points;
    d.version = HashPoints(points);
    return d;
  }
  Refresh();
  d.kind = convex ? ShapeDesc::Kind::ConvexHull : ShapeDesc::Kind::TriangleMesh;
  // Lent, not copied: the next Refresh may rewrite both vectors in place.
  d.points = &meshPoints_;
  d.indices = &meshIndices_;
  d.version = version_;
  return d;
}

}  // namespace engine
