// Euler conversions and look rotations for the engine's Y-up, +Z-forward convention.
#include "engine/core/math.h"

#include <cmath>
#include <cstring>

namespace engine {

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& q) {
  // Inverse of q = Ry * Rx * Rz. Matrix element m[col][row] in GLM.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.9999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: put all the yaw in y
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  Vec3 deg = glm::degrees(Vec3(x, y, z));
  for (int i = 0; i < 3; ++i) {
    deg[i] = std::fmod(deg[i], 360.0f);
    if (deg[i] < 0.0f) deg[i] += 360.0f;
    if (deg[i] >= 359.9999f) deg[i] = 0.0f;
  }
  return deg;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

Mat4 TrsMatrix(const Vec3& p, const Quat& q, const Vec3& s) {
  // glm's quaternion-to-matrix formula, column by column.
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xz = q.x * q.z, xy = q.x * q.y, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 m;
  m[0] = Vec4((1.0f - 2.0f * (yy + zz)) * s.x, 2.0f * (xy + wz) * s.x, 2.0f * (xz - wy) * s.x, 0.0f);
  m[1] = Vec4(2.0f * (xy - wz) * s.y, (1.0f - 2.0f * (xx + zz)) * s.y, 2.0f * (yz + wx) * s.y, 0.0f);
  m[2] = Vec4(2.0f * (xz + wy) * s.z, 2.0f * (yz - wx) * s.z, (1.0f - 2.0f * (xx + yy)) * s.z, 0.0f);
  m[3] = Vec4(p, 1.0f);
  return m;
}

Mat4 AffineProduct(const Mat4& a, const Mat4& b) {
  // A column of `a` at a time, four lanes wide: each lane does the same products and sums in the
  // same order as one element written out, so the result is the same to the bit.
  using F4 = float __attribute__((vector_size(16)));
  static_assert(sizeof(Vec4) == sizeof(F4));
  F4 col[4];
  std::memcpy(col, &a[0][0], sizeof col);
  Mat4 r;
  for (int c = 0; c < 4; ++c) {
    F4 v = col[0] * b[c][0] + col[1] * b[c][1] + col[2] * b[c][2];
    if (c == 3) v += col[3];
    v[3] = c == 3 ? 1.0f : 0.0f;
    std::memcpy(&r[c][0], &v, sizeof v);
  }
  return r;
}

}  // namespace engine
