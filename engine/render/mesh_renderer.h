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

  // Where the mesh is drawn: its matrix, its bounding sphere in world space and the matrix's
  // determinant (negative when mirrored).
  struct Placement {
    Mat4 model{1.0f};
    Vec3 centre{0.0f};
    float radius = 0.0f;
    float determinant = 1.0f;
  };
  // This frame's placement, or null when there is nothing to draw: no mesh, no triangles, or scaled
  // to nothing. Worked out again only when the object has moved or the mesh, offset, rotation or
  // size changed, so a still prop costs a few comparisons a frame.
  const Placement* Placed();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  void Resolve();
  // The matrix from mesh space to the object's space.
  const Mat4& MeshToObject();

  MeshRef resolved_;
  std::string resolvedName_;
  Vec3 resolvedSize_{-1.0f};
  size_t resolvedHullCount_ = 0;
  bool resolvedIsHull_ = false;
  bool resolvedIsCapsule_ = false;
  bool custom_ = false;
  bool warned_ = false;
  int slot_ = -1;

  // MeshToObject's cache and what it was made from (the fields as one block of floats, compared
  // bytewise in one go).
  struct LocalInputs {
    Vec3 offset;
    Quat rotation;
    Vec3 size;
  };
  Mat4 meshToObject_{1.0f};
  LocalInputs localInputs_{};
  uint32_t localMesh_ = 0;  // the mesh's id (never reused, unlike its address); 0 for none
  bool localCustom_ = false;
  bool localValid_ = false;
  uint32_t localVersion_ = 0;
  // Placed's cache: the versions of the object's world matrix and of MeshToObject it was made from.
  Placement placed_;
  uint32_t placedWorldVersion_ = 0;
  uint32_t placedLocalVersion_ = 0;
  bool placedValid_ = false;
  bool placedDrawn_ = false;
};

}  // namespace engine
