// A collider shaped like a mesh: the points given in `points` (object space), or else the mesh that
// a MeshRenderer on the same object draws. A convex mesh collider is the convex hull of the points
// and works on any body; a non-convex one uses the mesh's triangles exactly and is static geometry
// only: on a rigid body it is used as its convex hull (logged once), as a concave shape cannot
// tumble.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  bool convex = false;
  std::vector<Vec3> points;

  ShapeDesc Describe() override;
  bool DescribedEachStep() const override { return true; }

 private:
  // The renderer's mesh, in this object's space, and what it was made from.
  void Refresh();
  std::vector<Vec3> meshPoints_;
  std::vector<uint32_t> meshIndices_;
  uint32_t meshId_ = 0;
  Vec3 meshSize_{0.0f}, meshOffset_{0.0f};
  Quat meshRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  uint32_t version_ = 0;
  bool warned_ = false;
};

}  // namespace engine
