// Draws a mesh at its object's transform with a flat material. Content names a primitive and its
// size in metres, plus an offset, rotation and size inside the object, so a fighter's limb is one
// renderer on its bone object: the animation moves the bone, the limb follows.
//
//   { "type": "MeshRenderer", "mesh": "Capsule", "offset": [0, -0.16, 0], "size": [0.12, 0.36, 0.12],
//     "color": "#e8b48a" }
//
// "mesh" is "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad" or "Hull" (the convex hull of
// "hullPoints", in metres inside the object, scaled by "size"). Several renderers on one object
// draw together (a head and its headband). Transparent when the colour's alpha is below 1.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::string mesh = "Box";
  Vec3 offset{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 size{1.0f};
  std::vector<Vec3> hullPoints;
  Color color = Color::White();
  Color emissive{0.0f, 0.0f, 0.0f, 1.0f};  // added to the lit colour (rgb)
  bool unlit = false;
  bool receiveFog = true;

  // A mesh made in code replaces the named one (until `mesh` is changed again).
  void SetMesh(MeshRef custom);
  // The mesh drawn now (resolved from the fields if they changed). Null when the name is unknown
  // or the hull is degenerate (logged once).
  const MeshRef& CurrentMesh();
  // The matrix from mesh space to world space.
  Mat4 MeshToWorld();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  void Resolve();

  MeshRef resolved_;
  std::string resolvedName_;
  Vec3 resolvedSize_{-1.0f};
  size_t resolvedHullCount_ = 0;
  bool custom_ = false;
  bool warned_ = false;
  int slot_ = -1;
};

}  // namespace engine
