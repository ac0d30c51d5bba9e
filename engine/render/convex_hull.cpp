// The convex hull of a point cloud by incremental construction: start from the widest tetrahedron,
// then add each outside point by removing the faces it sees and closing the hole with a fan from
// the horizon. Point clouds in content are small (tens of points), so the simple form is enough.
#include <algorithm>
#include <cmath>

#include "engine/render/mesh.h"

namespace engine {
namespace {

struct Face {
  int a, b, c;
  Vec3 n;   // unit outward normal
  float d;  // plane offset: dot(n, x) = d on the face
  bool dead = false;
};

Face MakeFace(const std::vector<Vec3>& p, int a, int b, int c) {
  Face f{a, b, c, glm::normalize(glm::cross(p[size_t(b)] - p[size_t(a)], p[size_t(c)] - p[size_t(a)])), 0.0f};
  f.d = glm::dot(f.n, p[size_t(a)]);
  return f;
}

}  // namespace

MeshRef MakeConvexHull(const std::vector<Vec3>& input) {
  // Drop repeated points; the tolerance follows the cloud's size.
  if (input.size() < 4) return nullptr;
  Vec3 lo = input[0], hi = input[0];
  for (const Vec3& q : input) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return nullptr;
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  const float extent = glm::length(hi - lo);
  if (!(extent > 1e-6f) || !std::isfinite(extent)) return nullptr;
  const float eps = extent * 1e-5f;
  std::vector<Vec3> p;
  for (const Vec3& q : input) {
    bool seen = false;
    for (const Vec3& r : p) seen = seen || glm::length(q - r) <= eps;
    if (!seen) p.push_back(q);
  }
  if (p.size() < 4) return nullptr;

  // The widest starting tetrahedron: two far-apart points, the farthest from their line, the
  // farthest from their plane.
  int i0 = 0, i1 = 0, i2 = -1, i3 = -1;
  for (int i = 0; i < int(p.size()); ++i)
    if (p[size_t(i)].x < p[size_t(i0)].x) i0 = i;
  float best = 0.0f;
  for (int i = 0; i < int(p.size()); ++i) {
    const float dd = glm::length(p[size_t(i)] - p[size_t(i0)]);
    if (dd > best) best = dd, i1 = i;
  }
  const Vec3 axis = glm::normalize(p[size_t(i1)] - p[size_t(i0)]);
  best = eps;
  for (int i = 0; i < int(p.size()); ++i) {
    const Vec3 v = p[size_t(i)] - p[size_t(i0)];
    const float dd = glm::length(v - axis * glm::dot(v, axis));
    if (dd > best) best = dd, i2 = i;
  }
  if (i2 < 0) return nullptr;
  const Vec3 pn = glm::normalize(glm::cross(p[size_t(i1)] - p[size_t(i0)], p[size_t(i2)] - p[size_t(i0)]));
  best = eps;
  for (int i = 0; i < int(p.size()); ++i) {
    const float dd = std::fabs(glm::dot(p[size_t(i)] - p[size_t(i0)], pn));
    if (dd > best) best = dd, i3 = i;
  }
  if (i3 < 0) return nullptr;

  const Vec3 inside = (p[size_t(i0)] + p[size_t(i1)] + p[size_t(i2)] + p[size_t(i3)]) * 0.25f;
  std::vector<Face> faces;
  auto addOutward = [&](int a, int b, int c) {
    Face f = MakeFace(p, a, b, c);
    if (glm::dot(f.n, inside) > f.d) f = MakeFace(p, a, c, b);
    faces.push_back(f);
  };
  addOutward(i0, i1, i2);
  addOutward(i0, i1, i3);
  addOutward(i0, i2, i3);
  addOutward(i1, i2, i3);

  std::vector<std::pair<int, int>> horizon;
  for (int i = 0; i < int(p.size()); ++i) {
    if (i == i0 || i == i1 || i == i2 || i == i3) continue;
    const Vec3& q = p[size_t(i)];
    bool anyVisible = false;
    for (Face& f : faces) {
      if (f.dead) continue;
      if (glm::dot(f.n, q) - f.d > eps) {
        f.dead = true;  // marked visible; removed below
        anyVisible = true;
      }
    }
    if (!anyVisible) continue;
    // Horizon: edges of a visible face whose reverse belongs to a face that stays.
    horizon.clear();
    std::vector<Face> kept;
    kept.reserve(faces.size());
    for (const Face& f : faces)
      if (!f.dead) kept.push_back(f);
    for (const Face& f : faces) {
      if (!f.dead) continue;
      const int e[3][2] = {{f.a, f.b}, {f.b, f.c}, {f.c, f.a}};
      for (const auto& edge : e) {
        const bool sharedWithKept = std::any_of(kept.begin(), kept.end(), [&](const Face& k) {
          return (k.a == edge[1] && k.b == edge[0]) || (k.b == edge[1] && k.c == edge[0]) ||
                 (k.c == edge[1] && k.a == edge[0]);
        });
        if (sharedWithKept) horizon.emplace_back(edge[0], edge[1]);
      }
    }
    faces = std::move(kept);
    for (const auto& [a, b] : horizon) faces.push_back(MakeFace(p, a, b, i));
  }

  // Flat faces: three vertices of its own per triangle, with the face normal.
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  for (const Face& f : faces) {
    for (int k : {f.a, f.b, f.c}) {
      indices.push_back(uint32_t(vertices.size()));
      vertices.push_back({p[size_t(k)], f.n});
    }
  }
  return std::make_shared<const Mesh>(std::move(vertices), std::move(indices));
}

}  // namespace engine
