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

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/versioned_string.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  VersionedString mesh{"Box"};  // resolved once per change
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

  // This frame's draw as the backend takes it (mesh, model matrix, colours, flags; the view depth is
  // the pass's to fill), with its bounding sphere in world space; null when there is nothing to
  // draw. Kept from frame to frame and remade only from what changed: the placement when the object
  // moved or the mesh, offset, rotation or size changed, the material when a colour or switch did.
  struct Entry {
    DrawItem item;
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };
  const Entry* Refresh();
  // Refresh's quick answer for a renderer that neither moved nor changed: a handful of comparisons
  // and no call. Null when anything changed (then Refresh works it out).
  const Entry* Unchanged() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  void Resolve();
  // The matrix from mesh space to the object's space.
  const Mat4& MeshToObject();

  MeshRef resolved_;
  uint32_t resolvedName_ = 0;  // the version of `mesh` resolved; 0 before the first
  Vec3 resolvedSize_{-1.0f};
  size_t resolvedHullCount_ = 0;
  bool resolvedIsHull_ = false;
  bool resolvedIsCapsule_ = false;
  bool custom_ = false;
  bool warned_ = false;
  int slot_ = -1;
  uint32_t orderStamp_ = 0;  // the render system's mark while it reorders its list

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
  uint32_t placedSerial_ = 0;  // counts the placements worked out
  // Refresh's cache: the draw and the material it was made from.
  struct MaterialInputs {
    Color color, emissive;
    uint32_t switches;  // unlit, receiveFog
  };
  LocalInputs Local() const { return {offset, rotation, size}; }
  MaterialInputs Material() const { return {color, emissive, (unlit ? 1u : 0u) | (receiveFog ? 2u : 0u)}; }
  Entry entry_;
  MaterialInputs entryMaterial_{};
  uint32_t entrySerial_ = 0;
  bool entryValid_ = false;
};

namespace render_detail {
// Equal as bits (no call, unlike memcmp, and no copy; a NaN equals itself, so it does not redo the
// work every frame). Each value is read in 8- and 4-byte words and the differences gathered.
template <class T>
uint64_t BitDifference(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(uint32_t) == 0);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  uint64_t diff = 0;
  size_t i = 0;
  for (; i + 8 <= sizeof(T); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, pa + i, 8);
    std::memcpy(&y, pb + i, 8);
    diff |= x ^ y;
  }
  if (i < sizeof(T)) {
    uint32_t x, y;
    std::memcpy(&x, pa + i, 4);
    std::memcpy(&y, pb + i, 4);
    diff |= x ^ y;
  }
  return diff;
}
template <class T>
bool SameBits(const T& a, const T& b) {
  return BitDifference(a, b) == 0;
}
}  // namespace render_detail

inline const MeshRenderer::Entry* MeshRenderer::Unchanged() const {
  using render_detail::BitDifference;
  const Transform& t = gameObject().transform();
  t.LocalToWorld();
  if (!entryValid_ || entrySerial_ != placedSerial_ || t.WorldVersion() != placedWorldVersion_ ||
      mesh.Version() != resolvedName_ || hullPoints.size() != resolvedHullCount_)
    return nullptr;
  // The fields against what the kept draw was made from, member by member, in one test.
  const uint64_t diff = BitDifference(offset, localInputs_.offset) | BitDifference(rotation, localInputs_.rotation) |
                        BitDifference(size, localInputs_.size) | BitDifference(color, entryMaterial_.color) |
                        BitDifference(emissive, entryMaterial_.emissive);
  const uint32_t switches = (unlit ? 1u : 0u) | (receiveFog ? 2u : 0u);
  return diff == 0 && switches == entryMaterial_.switches ? &entry_ : nullptr;
}

}  // namespace engine
