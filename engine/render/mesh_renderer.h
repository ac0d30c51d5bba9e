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
  // The fields from `offset` to `receiveFog` lie together in this order (kLookBytes): the kept draw
  // is checked against them as one block of bytes.
  Vec3 offset{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 size{1.0f};
  Color color = Color::White();
  Color emissive{0.0f, 0.0f, 0.0f, 1.0f};  // added to the lit colour (rgb)
  bool unlit = false;
  bool receiveFog = true;
  std::vector<Vec3> hullPoints;

  // A mesh made in code replaces the named one (until `mesh` is changed again).
  void SetMesh(MeshRef custom);
  // The mesh drawn now (resolved from the fields if they changed). Null when the name is unknown
  // or the hull is degenerate (logged once).
  const MeshRef& CurrentMesh();
  // The matrix from mesh space to world space.
  Mat4 MeshToWorld();

  // This frame's draw as the backend takes it (mesh, model matrix, colours, flags; the view depth is
  // the pass's to fill), with its bounding sphere in world space; null when there is nothing to
  // draw: no mesh, no triangles, or scaled to nothing. Kept from frame to frame: a renderer that
  // neither moved nor changed costs a few comparisons; one whose object moved has only its matrix
  // and bounds worked out again; a change of a field remakes it whole.
  struct Entry {
    DrawItem item;
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };
  const Entry* Current();

  void OnEnable() override;
  void OnDisable() override;

  // The bytes from `offset` to `receiveFog`.
  static constexpr size_t kLookBytes =
      3 * sizeof(float) + 4 * sizeof(float) + 3 * sizeof(float) + 2 * sizeof(Color) + 2;

 private:
  friend class RenderSystem;
  void Resolve();
  // Lets go of the resolved mesh, which the frame keeps until the next is built.
  void LetGo();
  // The matrix from mesh space to the object's space.
  const Mat4& MeshToObject();
  // Current's slow ways: the whole draw again, or only its placement by the object's world matrix.
  void Remake();
  void Replace();
  bool LookChanged() const;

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
  uint32_t checkStamp_ = 0;  // the render system's mark of the last Current

  // MeshToObject's cache and what it was made from (the fields as one block of floats, compared
  // bytewise in one go).
  struct LocalInputs {
    Vec3 offset;
    Quat rotation;
    Vec3 size;
  };
  Mat4 meshToObject_{1.0f};
  Vec3 meshScale_{1.0f};     // its scale
  bool axisAligned_ = true;  // it does not turn the mesh: an offset and a scale
  LocalInputs localInputs_{};
  uint32_t localMesh_ = 0;  // the mesh's id (never reused, unlike its address); 0 for none
  bool localCustom_ = false;
  bool localValid_ = false;

  // Current's kept draw and what it was made from: the fields (as bytes), the mesh's name version
  // and hull size, and the version of the object's world matrix it was placed by.
  Entry entry_;
  alignas(16) unsigned char keptLook_[80] = {};
  uint32_t keptName_ = 0;
  size_t keptHullCount_ = 0;
  uint32_t keptWorldVersion_ = 0;
  uint32_t keptLinearVersion_ = 0;  // and of its 3x3 part (0: place it in full)
  Vec3 boundsCentre_{0.0f};         // the mesh's, in mesh space
  float boundsRadius_ = 0.0f;
  bool centred_ = true;      // the mesh's bounds are centred on its origin
  bool entryValid_ = false;  // the kept draw's material and mesh are current (Resolve clears it)
  bool hasTriangles_ = false;
  bool drawn_ = false;  // the kept placement has something to draw
};

namespace render_detail {
// Whether two blocks of N bytes (N from 16 up) differ, sixteen bytes at a time (the last block
// overlapping the one before): no call, unlike memcmp; a NaN equals itself, so it does not redo
// the work every frame.
template <size_t N>
[[gnu::always_inline]] inline bool BytesDiffer(const void* a, const void* b) {
  static_assert(N >= 16);
  using U4 = uint32_t __attribute__((vector_size(16)));
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  U4 diff = {0, 0, 0, 0};
  auto step = [&](size_t at) {
    U4 x, y;
    std::memcpy(&x, pa + at, sizeof x);
    std::memcpy(&y, pb + at, sizeof y);
    diff |= x ^ y;
  };
  [&]<size_t... I>(std::index_sequence<I...>) { (step(I * 16), ...); }
  (std::make_index_sequence<N / 16>());
  if constexpr (N % 16 != 0) step(N - 16);
  uint64_t halves[2];
  std::memcpy(halves, &diff, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}
}  // namespace render_detail

inline bool MeshRenderer::LookChanged() const {
  static_assert(kLookBytes <= sizeof keptLook_ && kLookBytes >= 16);
  return render_detail::BytesDiffer<kLookBytes>(&offset, keptLook_);
}

inline const MeshRenderer::Entry* MeshRenderer::Current() {
  const Transform& t = gameObject().transform();
  t.LocalToWorld();
  if (!entryValid_ || mesh.Version() != keptName_ || hullPoints.size() != keptHullCount_ || LookChanged()) {
    Remake();
  } else if (t.WorldVersion() != keptWorldVersion_) {
    Replace();
  }
  return drawn_ ? &entry_ : nullptr;
}

}  // namespace engine
