// Meshes and the generated primitives.
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "engine/render/gpu_resource.h"

namespace engine {
namespace {

// Collects vertices and triangles; every triangle is wound counter-clockwise about the outward
// normal of its vertices, whatever order the generator gives them in.
struct Builder {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;

  // Never merges equal positions, so faces meeting at an edge can keep different normals.
  uint32_t Add(const Vec3& p, const Vec3& n) {
    v.push_back({p, n});
    return uint32_t(v.size() - 1);
  }
  // Compares the triangle's geometric normal with the sum of its vertex normals and swaps two
  // corners if they oppose. Callers may therefore give corners in either order, but their normals
  // must point outwards.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    const Vec3 n = v[a].normal + v[b].normal + v[c].normal;
    const Vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (glm::dot(face, face) < 1e-16f) return;  // degenerate (a pole's sliver)
    if (glm::dot(face, n) < 0.0f) std::swap(b, c);
    i.insert(i.end(), {a, b, c});
  }
  // Corners must run around the outline, since the split is along the a to c diagonal.
  void QuadOf(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // Moves both arrays out, so the builder is spent afterwards.
  MeshRef Make() { return std::make_shared<const Mesh>(std::move(v), std::move(i)); }
};

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 20;  // around: low-poly but round enough at phone sizes

MeshRef MakeBox() {
  Builder b;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n(0.0f);
      n[axis] = float(sign);
      // The two axes lying in the face: for axis 1 (Y) these are 2 (Z) and 0 (X).
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      uint32_t idx[4];
      const float cu[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cw[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      for (int k = 0; k < 4; ++k) {
        Vec3 p = n * 0.5f;
        p[u] = cu[k];
        p[w] = cw[k];
        idx[k] = b.Add(p, n);
      }
      b.QuadOf(idx[0], idx[1], idx[2], idx[3]);
    }
  }
  return b.Make();
}

// A surface of revolution about Y: rings of (radius, y, normal radial part, normal y).
struct Ring {
  // The normal is stored apart from the radius, so one sweep serves both curved caps and straight
  // walls.
  float radius, y, nr, ny;
};
void Revolve(Builder& b, const std::vector<Ring>& rings) {
  const uint32_t base = uint32_t(b.v.size());
  for (const Ring& r : rings) {
    // Runs one past the last segment: 21 vertices a ring, the last on the first's position, so
    // that the quads below need no wrap-around index.
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2.0f * kPi * float(s) / float(kSegments);
      const Vec3 dir(std::cos(a), 0.0f, std::sin(a));
      Vec3 n = dir * r.nr + Vec3(0.0f, r.ny, 0.0f);
      b.Add(Vec3(dir.x * r.radius, r.y, dir.z * r.radius), glm::normalize(n));
    }
  }
  const uint32_t stride = kSegments + 1;
  // Written as k + 1 < size because size - 1 would wrap round for an empty list.
  for (uint32_t k = 0; k + 1 < rings.size(); ++k) {
    for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
      const uint32_t a = base + k * stride + s, c = base + (k + 1) * stride + s;
      b.QuadOf(a, a + 1, c + 1, c);
    }
  }
}

// Hemisphere rings from the equator (y0) towards a pole (dir +1 up, -1 down).
void AddCap(std::vector<Ring>& rings, float radius, float y0, float dir, int steps, bool includeEquator) {
  // Starting at 1 leaves out the equator when the list already ends with that ring.
  for (int k = includeEquator ? 0 : 1; k <= steps; ++k) {
    const float lat = 0.5f * kPi * float(k) / float(steps);
    rings.push_back({radius * std::cos(lat), y0 + dir * radius * std::sin(lat), std::cos(lat), dir * std::sin(lat)});
  }
}

MeshRef MakeSphere() {
  Builder b;
  std::vector<Ring> rings;
  // From the bottom pole up.
  for (int k = 0; k <= 12; ++k) {
    const float lat = -0.5f * kPi + kPi * float(k) / 12.0f;
    rings.push_back({0.5f * std::cos(lat), 0.5f * std::sin(lat), std::cos(lat), std::sin(lat)});
  }
  Revolve(b, rings);
  return b.Make();
}

MeshRef MakeCapsule(float ratio) {
  Builder b;
  std::vector<Ring> rings;
  // Half the straight part's length. A ratio of 3 gives 1, so the caps centre on -1 and 1 and,
  // with radius 0.5 each, the height is 3.
  const float half = std::max(0.0f, (ratio - 1.0f) * 0.5f);
  std::vector<Ring> bottom;
  AddCap(bottom, 0.5f, -half, -1.0f, 6, true);
  // AddCap runs from equator to pole, but Revolve joins successive rings, so the lower cap is
  // turned round to climb from its pole.
  std::reverse(bottom.begin(), bottom.end());
  rings = bottom;
  // With no straight part both equators coincide, so the second is left out.
  AddCap(rings, 0.5f, half, 1.0f, 6, half > 0.0f);
  Revolve(b, rings);
  return b.Make();
}

// A fan with vertices of its own, as the wall's rim normals point sideways. Tri settles the
// winding for either sign of ny.
void AddDisc(Builder& b, float y, float ny) {
  const uint32_t centre = b.Add(Vec3(0.0f, y, 0.0f), Vec3(0.0f, ny, 0.0f));
  const uint32_t first = uint32_t(b.v.size());
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2.0f * kPi * float(s) / float(kSegments);
    b.Add(Vec3(0.5f * std::cos(a), y, 0.5f * std::sin(a)), Vec3(0.0f, ny, 0.0f));
  }
  for (uint32_t s = 0; s < uint32_t(kSegments); ++s) b.Tri(centre, first + s, first + s + 1);
}

MeshRef MakeCylinder() {
  Builder b;
  Revolve(b, {{0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}});
  AddDisc(b, 0.5f, 1.0f);
  AddDisc(b, -0.5f, -1.0f);
  return b.Make();
}

MeshRef MakeFlat(const Vec3& n, int u, int w) {
  Builder b;
  uint32_t idx[4];
  const float cu[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, cw[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
  for (int k = 0; k < 4; ++k) {
    Vec3 p(0.0f);
    p[u] = cu[k];
    p[w] = cw[k];
    idx[k] = b.Add(p, n);
  }
  b.QuadOf(idx[0], idx[1], idx[2], idx[3]);
  return b.Make();
}

}  // namespace

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : id_(NewGpuResourceId()), vertices_(std::move(vertices)), indices_(std::move(indices)) {
  // An empty mesh keeps zero bounds and radius but still holds an id.
  if (vertices_.empty()) return;
  min_ = max_ = vertices_[0].position;
  for (const auto& v : vertices_) {
    min_ = glm::min(min_, v.position);
    max_ = glm::max(max_, v.position);
  }
  const Vec3 c = BoundsCenter();
  // Needs a second pass because the centre is known only once the bounds are finished. The unit
  // box gives about 0.866.
  for (const auto& v : vertices_) radius_ = std::max(radius_, glm::length(v.position - c));
}

Mesh::~Mesh() { ReleaseGpuResourceId(id_); }

namespace Primitives {

MeshRef Box() {
  // The static reference keeps the mesh alive after the last renderer drops it, so its id stays
  // the same.
  static const MeshRef m = MakeBox();
  return m;
}
MeshRef Sphere() {
  static const MeshRef m = MakeSphere();
  return m;
}
MeshRef Cylinder() {
  static const MeshRef m = MakeCylinder();
  return m;
}
MeshRef Plane() {
  static const MeshRef m = MakeFlat(Vec3(0, 1, 0), 0, 2);
  return m;
}
MeshRef Quad() {
  static const MeshRef m = MakeFlat(Vec3(0, 0, -1), 0, 1);
  return m;
}

MeshRef Capsule(float heightOverWidth) {
  static std::map<int, MeshRef> cache;
  if (!std::isfinite(heightOverWidth)) heightOverWidth = 2.0f;
  // Ratios are rounded to 1/32 to share meshes: 1.8 becomes 57.6, then key 58, drawn as 1.8125.
  // The clamp bounds the cache to keys 32 to 2048, and non-finite input was replaced above because
  // it has no meaningful rounding.
  const int key = int(std::lround(std::clamp(heightOverWidth, 1.0f, 64.0f) * 32.0f));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MeshRef m = MakeCapsule(float(key) / 32.0f);
  cache.emplace(key, m);
  return m;
}

MeshRef ByName(const char* name, const Vec3& size) {
  const std::string_view n(name);
  if (n == "Box") return Box();
  if (n == "Sphere") return Sphere();
  if (n == "Cylinder") return Cylinder();
  if (n == "Plane") return Plane();
  if (n == "Quad") return Quad();
  // A width near zero would make the division blow up, so the proportion falls back to 2.
  if (n == "Capsule") return Capsule(size.x > 1e-6f ? size.y / size.x : 2.0f);
  return nullptr;
}

}  // namespace Primitives
}  // namespace engine
