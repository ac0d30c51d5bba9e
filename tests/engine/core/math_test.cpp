#include "engine/core/math.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace engine
