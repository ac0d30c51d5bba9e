#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/random.h"

namespace engine {
namespace {

TEST(Math, EulerRoundTripsThroughQuaternion) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 90, 0}, {45, 180, 0}, {350, 5, 270}};
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(Math, YawOfNinetyTurnsForwardToRight) {
  const Vec3 f = QuatFromEuler({0, 90, 0}) * kForward;
  EXPECT_NEAR(f.x, 1.0f, 1e-5f);
  EXPECT_NEAR(f.z, 0.0f, 1e-5f);
}

TEST(Math, LookRotationFacesTheDirection) {
  const Vec3 dir = glm::normalize(Vec3(1, 0, -1));
  const Vec3 f = LookRotation(dir) * kForward;
  EXPECT_NEAR(glm::distance(f, dir), 0.0f, 1e-5f);
  const Vec3 u = LookRotation(dir) * kUp;
  EXPECT_NEAR(u.y, 1.0f, 1e-5f);
}

// The transform and renderer matrices are built by these shortcuts; they must give the very
// numbers of the glm products they stand for (a seeded game replays to the bit), mirrored and
// shrunk poses included.
TEST(Math, TheMatrixShortcutsMatchTheFullProducts) {
  Random random(11);
  auto value = [&](float lo, float hi) { return random.Range(lo, hi); };
  auto pose = [&](Vec3& p, Quat& q, Vec3& s) {
    p = {value(-50, 50), value(-50, 50), value(-50, 50)};
    q = QuatFromEuler({value(0, 360), value(0, 360), value(0, 360)});
    s = {value(-2, 2), value(0.001f, 3), value(-1, 4)};
  };
  for (int i = 0; i < 200; ++i) {
    Vec3 p1, s1, p2, s2;
    Quat q1, q2;
    pose(p1, q1, s1);
    pose(p2, q2, s2);
    const Mat4 a = TrsMatrix(p1, q1, s1), b = TrsMatrix(p2, q2, s2);
    const Mat4 glmA = glm::translate(Mat4(1.0f), p1) * glm::mat4_cast(q1) * glm::scale(Mat4(1.0f), s1);
    const Mat4 product = AffineProduct(a, b), full = a * b;
    // Unturned, the shortcut's numbers equal the product's (a zero's sign aside).
    const Mat4 moved = AffineTranslateScale(a, p2, s2),
               unturned = AffineProduct(a, TrsMatrix(p2, Quat(1, 0, 0, 0), s2));
    // Written in place, even over an operand, the bits are the same.
    Mat4 into(0.0f), overA = a, overB = b, movedInto(0.0f), movedOverA = a;
    AffineProductInto(into, a, b);
    AffineProductInto(overA, overA, b);
    AffineProductInto(overB, a, overB);
    AffineTranslateScaleInto(movedInto, a, p2, s2);
    AffineTranslateScaleInto(movedOverA, movedOverA, p2, s2);
    // Built in lanes, a pose's matrix and its product with a parent's are the same bits too.
    Mat4 built(0.0f), placed(0.0f), placedOverA = a;
    TrsInto(built, p2, q2, s2);
    AffineTrsInto(placed, a, p2, q2, s2);
    AffineTrsInto(placedOverA, placedOverA, p2, q2, s2);
    EXPECT_EQ(std::memcmp(&built, &b, sizeof b), 0) << i;
    for (const Mat4* m : {&into, &overA, &overB, &placed, &placedOverA})
      EXPECT_EQ(std::memcmp(m, &product, sizeof product), 0) << i;
    for (const Mat4* m : {&movedInto, &movedOverA}) EXPECT_EQ(std::memcmp(m, &moved, sizeof moved), 0) << i;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(a[c][r], glmA[c][r], 1e-4f * (1.0f + std::abs(glmA[c][r]))) << i << ": " << c << "," << r;
        EXPECT_EQ(std::memcmp(&product[c][r], &full[c][r], sizeof(float)), 0)
            << i << ": " << c << "," << r << " " << product[c][r] << " vs " << full[c][r];
        EXPECT_EQ(moved[c][r], unturned[c][r]) << i << ": " << c << "," << r;
      }
  }
}

// The lanes keep the sign of every zero, the quiet turns (a half turn, none at all, a quaternion with
// negative zeros) and scales of nothing or mirrored: what a bone or a hidden part can hold.
TEST(Math, APoseBuiltInLanesKeepsTheBitsOfZerosAndMirrors) {
  const Quat turns[] = {{1, 0, 0, 0},
                        {0, 1, 0, 0},
                        {0, 0, 1, 0},
                        {0, 0, 0, 1},
                        {1, -0.0f, -0.0f, 0},
                        {-0.0f, 0, -1, -0.0f},
                        glm::normalize(Quat(0.5f, -0.5f, 0.5f, -0.0f)),
                        QuatFromEuler({0, 180, 0}),
                        QuatFromEuler({90, 0, 270})};
  const Vec3 scales[] = {{1, 1, 1}, {0, 0, 0}, {-0.0f, 1, 1}, {-1, 1, 1}, {2, -3, 0.5f}};
  const Mat4 parent = TrsMatrix({1, -2, 3}, QuatFromEuler({10, 200, 30}), {1, -1, 2});
  for (const Quat& q : turns)
    for (const Vec3& s : scales) {
      const Vec3 p(-0.0f, 4, 0);
      const Mat4 expected = TrsMatrix(p, q, s);
      Mat4 built(5.0f), placed(5.0f), product(5.0f);
      TrsInto(built, p, q, s);
      AffineTrsInto(placed, parent, p, q, s);
      AffineProductInto(product, parent, expected);
      EXPECT_EQ(std::memcmp(&built, &expected, sizeof built), 0) << q.w << "," << q.x << " " << s.x;
      EXPECT_EQ(std::memcmp(&placed, &product, sizeof placed), 0) << q.w << "," << q.x << " " << s.x;
    }
}

TEST(Math, AQuaternionNormalisedInLanesIsGlmsToTheBit) {
  Random random(3);
  std::vector<Quat> cases = {
      {1, 0, 0, 0},      {0, 0, 0, 0},         {-0.0f, 0, -0.0f, 0},       {2, 0, 0, 0},
      {1e-30f, 0, 0, 0}, {1e30f, 1e30f, 0, 0}, {0.5f, -0.5f, 0.5f, -0.5f}, {std::nanf(""), 0, 0, 1}};
  for (int i = 0; i < 300; ++i)
    cases.push_back(Quat(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f),
                         random.Range(-3.0f, 3.0f)));
  for (const Quat& q : cases) {
    const Quat lanes = NormalizeQuat(q), expected = glm::normalize(q);
    EXPECT_EQ(std::memcmp(&lanes, &expected, sizeof lanes), 0) << q.w << " " << q.x << " " << q.y << " " << q.z;
  }
}

}  // namespace
}  // namespace engine
