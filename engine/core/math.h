// The engine's math vocabulary: GLM types under engine names.
// Conventions: Y is up, +Z is forward, +X is right (the content is authored this way); angles in
// data and in Euler accessors are degrees; quaternions are unit length.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, each channel 0..1.
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw).
Quat QuatFromEuler(const Vec3& degrees);
// The Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);
// A rotation whose forward (+Z) looks along `forward` with `up` as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

// translate(p) * rotate(q) * scale(s), built directly: the quaternion's rotation with its columns
// scaled and p as the last column. The same numbers as composing the three glm matrices.
inline Mat4 TrsMatrix(const Vec3& p, const Quat& q, const Vec3& s) {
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

namespace affine_detail {
// Four floats as one vector register, and the same bits as four unsigned words for masking.
using F4 = float __attribute__((vector_size(16)));
using U4 = uint32_t __attribute__((vector_size(16)));
static_assert(sizeof(Vec4) == sizeof(F4));
constexpr U4 kXyz = {~0u, ~0u, ~0u, 0u};
constexpr U4 kOne = {0u, 0u, 0u, 0x3f800000u};

struct Columns {
  F4 c0, c1, c2, c3;
};
inline Columns Load(const Mat4& a) {
  Columns c;
  std::memcpy(&c.c0, &a[0][0], sizeof c.c0);
  std::memcpy(&c.c1, &a[1][0], sizeof c.c1);
  std::memcpy(&c.c2, &a[2][0], sizeof c.c2);
  std::memcpy(&c.c3, &a[3][0], sizeof c.c3);
  return c;
}
// The four columns written into a matrix, with the last row written as (0, 0, 0, 1) by masking.
// Written in place, a column at a time from its register (a matrix returned by value tends to go
// through the stack and the integer registers first).
inline void StoreInto(Mat4& r, F4 x, F4 y, F4 z, F4 w) {
  const U4 r0 = U4(x) & kXyz;
  const U4 r1 = U4(y) & kXyz;
  const U4 r2 = U4(z) & kXyz;
  const U4 r3 = (U4(w) & kXyz) | kOne;
  std::memcpy(&r[0][0], &r0, sizeof r0);
  std::memcpy(&r[1][0], &r1, sizeof r1);
  std::memcpy(&r[2][0], &r2, sizeof r2);
  std::memcpy(&r[3][0], &r3, sizeof r3);
}
inline Mat4 Store(F4 x, F4 y, F4 z, F4 w) {
  Mat4 r;
  StoreInto(r, x, y, z, w);
  return r;
}
}  // namespace affine_detail

// a * b for matrices whose last row is (0, 0, 0, 1), as every transform's is: the same numbers as the
// full product for finite values, in about half the work. Inline: the transforms and renderers of a
// frame call it a few hundred times.
inline Mat4 AffineProduct(const Mat4& a, const Mat4& b) {
  // A column of `a` at a time, four lanes wide: each lane does the same products and sums in the
  // same order as one element written out, so the result is the same to the bit.
  const affine_detail::Columns c = affine_detail::Load(a);
  auto column = [&](const Vec4& m) { return c.c0 * m[0] + c.c1 * m[1] + c.c2 * m[2]; };
  return affine_detail::Store(column(b[0]), column(b[1]), column(b[2]), column(b[3]) + c.c3);
}

// AffineProduct written into `out` (which may be `a` or `b`: every column is worked out first).
inline void AffineProductInto(Mat4& out, const Mat4& a, const Mat4& b) {
  const affine_detail::Columns c = affine_detail::Load(a);
  auto column = [&](const Vec4& m) { return c.c0 * m[0] + c.c1 * m[1] + c.c2 * m[2]; };
  const affine_detail::F4 x = column(b[0]), y = column(b[1]), z = column(b[2]), w = column(b[3]) + c.c3;
  affine_detail::StoreInto(out, x, y, z, w);
}

namespace affine_detail {
template <int I>
inline F4 Lane(F4 v) {
  return __builtin_shufflevector(v, v, I, I, I, I);
}
// The nine numbers of TrsMatrix's turned and scaled columns, three lanes at a time, each worked out
// with the very operations TrsMatrix does for it: the diagonal (m00, m11, m22), the elements after
// it (m01, m12, m20) and those before it (m10, m21, m02).
struct Turned {
  F4 diagonal, after, before;
};
inline Turned TurnedColumns(const Quat& q, const Vec3& s) {
  static_assert(sizeof(Quat) == sizeof(F4) && offsetof(Quat, x) == 0 && offsetof(Quat, w) == 3 * sizeof(float));
  F4 v;
  std::memcpy(&v, &q, sizeof v);                                       // x y z w
  const F4 squares = v * v;                                            // xx yy zz
  const F4 cross = v * __builtin_shufflevector(v, v, 1, 2, 0, 3);      // xy yz zx
  const F4 byW = Lane<3>(v) * v;                                       // wx wy wz
  const F4 byWTurned = __builtin_shufflevector(byW, byW, 2, 0, 1, 3);  // wz wx wy
  const F4 diagonalSums = __builtin_shufflevector(squares, squares, 1, 0, 0, 3) +
                          __builtin_shufflevector(squares, squares, 2, 2, 1, 3);  // yy+zz xx+zz xx+yy
  // Twice a number is that number added to itself, to the bit.
  const F4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  const F4 scale = {s.x, s.y, s.z, 0.0f};
  const F4 plus = cross + byWTurned, minus = cross - byWTurned;
  Turned t;
  t.diagonal = (one - (diagonalSums + diagonalSums)) * scale;
  t.after = (plus + plus) * scale;                                                 // by sx sy sz
  t.before = (minus + minus) * __builtin_shufflevector(scale, scale, 1, 2, 0, 3);  // by sy sz sx
  return t;
}
}  // namespace affine_detail

// glm::normalize(q) to the bit, in lanes: the squares summed in glm's order ((ww + xx) + (yy + zz)),
// each part times one over the length; the identity for a length of nothing.
inline Quat NormalizeQuat(const Quat& q) {
  using affine_detail::F4;
  F4 v;
  std::memcpy(&v, &q, sizeof v);
  const F4 squares = v * v;
  const F4 pairs = squares + __builtin_shufflevector(squares, squares, 3, 2, 1, 0);  // xx+ww yy+zz
  const float length = std::sqrt(pairs[0] + pairs[1]);
  if (length <= 0.0f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
  const F4 n = v * (1.0f / length);
  Quat out;
  std::memcpy(&out, &n, sizeof out);
  return out;
}

// TrsMatrix(p, q, s) written into `out`, to the bit, worked out in vector lanes.
inline void TrsInto(Mat4& out, const Vec3& p, const Quat& q, const Vec3& s) {
  using namespace affine_detail;
  const Turned t = TurnedColumns(q, s);
  const F4 x = __builtin_shufflevector(__builtin_shufflevector(t.diagonal, t.after, 0, 4, 0, 0), t.before, 0, 1, 6, 6);
  const F4 y = __builtin_shufflevector(__builtin_shufflevector(t.before, t.diagonal, 0, 5, 0, 0), t.after, 0, 1, 5, 5);
  const F4 z = __builtin_shufflevector(__builtin_shufflevector(t.after, t.before, 2, 5, 0, 0), t.diagonal, 0, 1, 6, 6);
  const F4 w = {p.x, p.y, p.z, 0.0f};
  StoreInto(out, x, y, z, w);
}

// AffineProductInto(out, a, TrsMatrix(p, q, s)) to the bit (`a`'s last row (0, 0, 0, 1); `out` may
// be `a`), without the matrix in between: each column of the pose's matrix is needed only as its
// three numbers, each spread across the lanes.
inline void AffineTrsInto(Mat4& out, const Mat4& a, const Vec3& p, const Quat& q, const Vec3& s) {
  using namespace affine_detail;
  const Columns c = Load(a);
  const Turned t = TurnedColumns(q, s);
  const F4 x = c.c0 * Lane<0>(t.diagonal) + c.c1 * Lane<0>(t.after) + c.c2 * Lane<2>(t.before);
  const F4 y = c.c0 * Lane<0>(t.before) + c.c1 * Lane<1>(t.diagonal) + c.c2 * Lane<1>(t.after);
  const F4 z = c.c0 * Lane<2>(t.after) + c.c1 * Lane<1>(t.before) + c.c2 * Lane<2>(t.diagonal);
  const F4 w = c.c0 * p.x + c.c1 * p.y + c.c2 * p.z + c.c3;
  StoreInto(out, x, y, z, w);
}

// The last column alone of AffineTrsInto(out, a, p, q, s), the rest of `out` left as it is: where
// only p changed since, the same matrix as AffineTrsInto's.
inline void AffineTranslateInto(Mat4& out, const Mat4& a, const Vec3& p) {
  using namespace affine_detail;
  const Columns c = Load(a);
  const U4 w = (U4(c.c0 * p.x + c.c1 * p.y + c.c2 * p.z + c.c3) & kXyz) | kOne;
  std::memcpy(&out[3][0], &w, sizeof w);
}

// a * TrsMatrix(p, identity, s) for an `a` whose last row is (0, 0, 0, 1): the columns of `a`
// scaled, and `a` applied to p. The numbers of AffineProduct with that matrix, but for the sign of
// a zero, in a third of the work.
inline Mat4 AffineTranslateScale(const Mat4& a, const Vec3& p, const Vec3& s) {
  const affine_detail::Columns c = affine_detail::Load(a);
  return affine_detail::Store(c.c0 * s.x, c.c1 * s.y, c.c2 * s.z, c.c0 * p.x + c.c1 * p.y + c.c2 * p.z + c.c3);
}
// The same written into `out` (which may be `a`).
inline void AffineTranslateScaleInto(Mat4& out, const Mat4& a, const Vec3& p, const Vec3& s) {
  const affine_detail::Columns c = affine_detail::Load(a);
  affine_detail::StoreInto(out, c.c0 * s.x, c.c1 * s.y, c.c2 * s.z, c.c0 * p.x + c.c1 * p.y + c.c2 * p.z + c.c3);
}

}  // namespace engine
