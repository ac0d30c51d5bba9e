// Generated meshes: every primitive is closed where it should be, wound about its outward normals,
// and sized as content expects; convex hulls contain their points and refuse flat clouds.
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

// Every triangle turns counter-clockwise about the normals of its vertices, and indices are valid.
void ExpectWoundOutwards(const Mesh& m, const std::string& what) {
  ASSERT_FALSE(m.Indices().empty()) << what;
  ASSERT_EQ(m.Indices().size() % 3, 0u) << what;
  for (size_t i = 0; i < m.Indices().size(); i += 3) {
    const uint32_t a = m.Indices()[i], b = m.Indices()[i + 1], c = m.Indices()[i + 2];
    ASSERT_LT(std::max({a, b, c}), m.Vertices().size()) << what;
    const Vec3 face = glm::cross(m.Vertices()[b].position - m.Vertices()[a].position,
                                 m.Vertices()[c].position - m.Vertices()[a].position);
    const Vec3 n = m.Vertices()[a].normal + m.Vertices()[b].normal + m.Vertices()[c].normal;
    EXPECT_GT(glm::dot(face, n), 0.0f) << what << " triangle " << i / 3;
  }
  for (const auto& v : m.Vertices()) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << what;
}

// The signed volume by the divergence theorem: positive and right for a closed outward mesh.
float Volume(const Mesh& m) {
  double v = 0.0;
  for (size_t i = 0; i < m.Indices().size(); i += 3) {
    const Vec3& a = m.Vertices()[m.Indices()[i]].position;
    const Vec3& b = m.Vertices()[m.Indices()[i + 1]].position;
    const Vec3& c = m.Vertices()[m.Indices()[i + 2]].position;
    v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
  }
  return float(v);
}

TEST(Primitives, FitTheirBoxesWindOutwardsAndEncloseTheRightVolume) {
  constexpr float kPi = 3.14159265f;
  struct Case {
    const char* name;
    Vec3 extent;
    float volume;  // of the ideal solid; low-poly meshes come within a few percent
    bool closed;
  } cases[] = {
      {"Box", {1, 1, 1}, 1.0f, true},
      {"Sphere", {1, 1, 1}, kPi / 6.0f, true},
      {"Cylinder", {1, 1, 1}, kPi / 4.0f, true},
      {"Capsule", {1, 3, 1}, kPi / 4.0f * 2.0f + kPi / 6.0f, true},
      {"Plane", {1, 0, 1}, 0.0f, false},
      {"Quad", {1, 1, 0}, 0.0f, false},
  };
  for (const Case& c : cases) {
    const MeshRef m = Primitives::ByName(c.name, Vec3(1.0f, c.extent.y > 0 ? c.extent.y : 1.0f, 1.0f));
    ASSERT_TRUE(m) << c.name;
    ExpectWoundOutwards(*m, c.name);
    const Vec3 extent = m->BoundsMax() - m->BoundsMin();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(extent[i], c.extent[i], 1e-4f) << c.name << " axis " << i;
    EXPECT_NEAR(glm::length(m->BoundsCenter()), 0.0f, 1e-4f) << c.name;
    if (c.closed) {
      EXPECT_NEAR(Volume(*m), c.volume, c.volume * 0.04f) << c.name;
    }
  }
  EXPECT_FALSE(Primitives::ByName("Teapot", Vec3(1.0f)));
}

TEST(Primitives, CapsulesAreSharedByProportionAndShortOnesAreSpheres) {
  EXPECT_EQ(Primitives::Capsule(2.0f), Primitives::Capsule(2.001f));
  EXPECT_NE(Primitives::Capsule(2.0f), Primitives::Capsule(3.0f));
  const MeshRef squat = Primitives::Capsule(0.5f);
  EXPECT_NEAR(squat->BoundsMax().y - squat->BoundsMin().y, 1.0f, 1e-4f);
  EXPECT_NE(Primitives::Box()->Id(), Primitives::Sphere()->Id());
  // A proportion from broken content still gives a capsule.
  EXPECT_EQ(Primitives::Capsule(NAN), Primitives::Capsule(2.0f));
  EXPECT_EQ(Primitives::Capsule(1e9f), Primitives::Capsule(64.0f));
}

TEST(ConvexHull, OfACubeWithInnerPointsIsTheCube) {
  std::vector<Vec3> pts;
  for (int i = 0; i < 8; ++i) pts.push_back(Vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
  pts.push_back(Vec3(0.1f, 0.2f, -0.3f));
  pts.push_back(Vec3(0.0f));
  pts.push_back(Vec3(1.0f, 1.0f, 1.0f));  // a repeat
  pts.push_back(Vec3(1.0f, 0.0f, 0.0f));  // on a face
  const MeshRef hull = MakeConvexHull(pts);
  ASSERT_TRUE(hull);
  ExpectWoundOutwards(*hull, "cube hull");
  EXPECT_NEAR(Volume(*hull), 8.0f, 1e-3f);
  EXPECT_LE(hull->TriangleCount(), 16);  // two per face, a face point may split one more
  // Every input point is inside or on every face plane.
  for (size_t i = 0; i < hull->Indices().size(); i += 3) {
    const auto& v = hull->Vertices()[hull->Indices()[i]];
    for (const Vec3& p : pts) EXPECT_LE(glm::dot(v.normal, p - v.position), 1e-4f);
  }
}

TEST(ConvexHull, OfARandomCloudContainsEveryPoint) {
  std::vector<Vec3> pts;
  uint32_t s = 12345;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24) - 0.5f;
  };
  for (int i = 0; i < 200; ++i) pts.push_back(Vec3(next(), next() * 0.5f, next() * 2.0f));
  const MeshRef hull = MakeConvexHull(pts);
  ASSERT_TRUE(hull);
  ExpectWoundOutwards(*hull, "cloud hull");
  for (size_t i = 0; i < hull->Indices().size(); i += 3) {
    const auto& v = hull->Vertices()[hull->Indices()[i]];
    for (const Vec3& p : pts) ASSERT_LE(glm::dot(v.normal, p - v.position), 1e-4f);
  }
}

TEST(ConvexHull, RefusesCloudsWithoutVolume) {
  EXPECT_FALSE(MakeConvexHull({}));
  EXPECT_FALSE(MakeConvexHull({Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)}));
  EXPECT_FALSE(MakeConvexHull({Vec3(0), Vec3(0), Vec3(0), Vec3(0), Vec3(0)}));
  EXPECT_FALSE(MakeConvexHull({Vec3(0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)}));
  EXPECT_FALSE(MakeConvexHull({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(0.5f, 0, 0.5f)}));
  EXPECT_FALSE(MakeConvexHull({Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(NAN, 0, 1)}));
}

}  // namespace
}  // namespace engine
