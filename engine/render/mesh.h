// Triangle meshes as the renderer sees them: positions and normals on the CPU, immutable once made,
// shared between renderers. The GL backend uploads each mesh once, keyed by its id, and frees its
// buffers when the mesh goes (gpu_resource.h). Triangles wind counter-clockwise about their
// outward normal (right-hand rule); the backend accounts for the engine's left-handed view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
};

class Mesh {
 public:
  Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  uint32_t Id() const { return id_; }
  const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  int TriangleCount() const { return int(indices_.size() / 3); }
  // Axis-aligned bounds and a bounding sphere about the bounds' centre, in the mesh's own space.
  const Vec3& BoundsMin() const { return min_; }
  const Vec3& BoundsMax() const { return max_; }
  Vec3 BoundsCenter() const { return (min_ + max_) * 0.5f; }
  float BoundsRadius() const { return radius_; }

 private:
  uint32_t id_;
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
  Vec3 min_{0.0f}, max_{0.0f};
  float radius_ = 0.0f;
};

using MeshRef = std::shared_ptr<const Mesh>;

// The shared primitives, centred on the origin. Each but the capsule fits the unit box (-0.5..0.5);
// a renderer scales a primitive by its size over the mesh's extent, so its size is the primitive's
// extent in metres. Built once, on first use.
namespace Primitives {
MeshRef Box();
MeshRef Sphere();
MeshRef Cylinder();  // along Y, flat caps
MeshRef Plane();     // in XZ, facing +Y
MeshRef Quad();      // in XY, facing -Z (towards a camera looking along +Z)
// A capsule along Y, 1 wide and `heightOverWidth` high, so its end caps stay round when drawn at
// that proportion. Meshes are shared per proportion (steps of 1/32); below 1 it is a sphere.
MeshRef Capsule(float heightOverWidth);
// The primitive named in content: "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad". Null for
// another name. `size` picks the capsule's proportion.
MeshRef ByName(const char* name, const Vec3& size);
}  // namespace Primitives

// The convex hull of a point cloud, with flat faces (a low-poly rock, a crystal, a bag's outline).
// Null when the points span no volume (fewer than four, or all on one plane).
MeshRef MakeConvexHull(const std::vector<Vec3>& points);

}  // namespace engine
