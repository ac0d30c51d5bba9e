// The engine's math vocabulary: GLM types under engine names.
// Conventions: Y is up, +Z is forward, +X is right (the content is authored this way); angles in
// data and in Euler accessors are degrees; quaternions are unit length.
#pragma once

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
Mat4 TrsMatrix(const Vec3& p, const Quat& q, const Vec3& s);
// a * b for matrices whose last row is (0, 0, 0, 1), as every transform's is: the same numbers as the
// full product for finite values, in about half the work.
Mat4 AffineProduct(const Mat4& a, const Mat4& b);

}  // namespace engine
