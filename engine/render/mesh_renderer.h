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
#include "engine/core/watched.h"
#include "engine/render/mesh.h"
#include "engine/render/render_frame.h"

namespace engine {

class RenderSystem;

// A renderer's notice (ChangeNotice) is posted by its look's ChangeMark and by its object's
// transform when it moves, onto the render system's list: the system works on those renderers only.
class MeshRenderer : public Component, private ChangeNotice {
  // Moves on whenever a field the draw is made from changes (every field below but `hullPoints`,
  // whose point count is compared instead). Declared first: the fields watched by it are made after
  // it.
  ChangeMark look_;

 public:
  MeshRenderer() {
    mesh = "Box";
    look_.SetNotice(this);
  }
  ~MeshRenderer() override;

  // The fields are Watched (engine/core/watched.h): they read like their values, assign like them,
  // and a part of one changes through SetMember or Edit (`r.color.SetMember(&Color::a, 0.5f)`).
  VersionedString mesh{look_};  // resolved once per change
  Watched<Vec3> offset{look_, Vec3(0.0f)};
  Watched<Quat> rotation{look_, Quat(1.0f, 0.0f, 0.0f, 0.0f)};
  Watched<Vec3> size{look_, Vec3(1.0f)};
  Watched<Color> color{look_, Color::White()};
  Watched<Color> emissive{look_, Color(0.0f, 0.0f, 0.0f, 1.0f)};  // added to the lit colour (rgb)
  Watched<bool> unlit{look_, false};
  Watched<bool> receiveFog{look_, true};
  std::vector<Vec3> hullPoints;

  // The version of the fields above (see ChangeMark), for whatever keeps work made from them.
  uint32_t LookVersion() const { return look_.Version(); }

  // A mesh made in code replaces the named one (until `mesh` is changed again).
  void SetMesh(MeshRef custom);
  // The mesh drawn now (resolved from the fields if they changed). Null when the name is unknown
  // or the hull is degenerate (logged once).
  const MeshRef& CurrentMesh();
  // The matrix from mesh space to world space.
  Mat4 MeshToWorld();

  // This frame's draw as the backend takes it (mesh, model matrix, colours, flags; the view depth is
  // the pass's to fill), with its bounding sphere in world space; not drawn when there is nothing
  // to draw: no mesh, no triangles, or scaled to nothing. Kept from frame to frame (see Update).
  struct Entry {
    DrawItem item;
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };

  // The kept draw as the last pass brought it up to date; null when there was nothing to draw.
  const Entry* Drawn() const { return drawn_ ? &entry_ : nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  // Brings the kept draw up to date and says whether it changed: a renderer that neither moved nor
  // changed costs a few comparisons (the look's version, the hull's size, its object's world
  // version); one whose object moved has only its matrix and bounds worked out again; a change of a
  // field remakes it whole. Only the render system asks, so what it keeps of the draw (RenderSystem's
  // cull blocks) changes only here.
  bool Update();
  // Posts the notice by hand (a mesh set in code, a hull's points).
  void Queue() { Post(); }
  void Resolve();
  // Lets go of the resolved mesh, which the frame keeps until the next is built.
  void LetGo();
  // The matrix from mesh space to the object's space.
  const Mat4& MeshToObject();
  // Update's slow ways: the whole draw again, or only its placement by the object's world matrix.
  void Remake();
  void Replace();

  MeshRef resolved_;
  uint32_t resolvedName_ = 0;  // the version of `mesh` resolved; 0 before the first
  Vec3 resolvedSize_{-1.0f};
  size_t resolvedHullCount_ = 0;
  bool resolvedIsHull_ = false;
  bool resolvedIsCapsule_ = false;
  bool custom_ = false;
  bool warned_ = false;
  int slot_ = -1;
  uint32_t orderStamp_ = 0;         // the render system's mark while it reorders its list
  RenderSystem* system_ = nullptr;  // while registered
  bool polled_ = false;             // on its list of hulls, whose points it compares each pass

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

  // Update's kept draw and what it was made from: the look's version, the hull's size, and the
  // version of the object's world matrix it was placed by.
  Entry entry_;
  uint32_t keptLook_ = 0;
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

inline bool MeshRenderer::Update() {
  const Transform& t = gameObject().transform();
  t.LocalToWorld();
  if (!entryValid_ || look_.Version() != keptLook_ || hullPoints.size() != keptHullCount_) {
    Remake();
    return true;
  }
  if (t.WorldVersion() != keptWorldVersion_) {
    Replace();
    return true;
  }
  return false;
}

}  // namespace engine
