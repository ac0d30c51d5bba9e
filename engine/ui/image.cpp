// Image fill shapes and the image's registration.
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/fields.h"

namespace engine {
namespace {

const Registration<Image> kImage("Image", [](auto& t) {
  t.Field("color", &Image::color);
  t.Field("raycastTarget", &Image::raycastTarget);
  t.Field("sprite", &Image::sprite);
  // "type" names the component itself in content, so the image type goes by another name there.
  t.Field("imageType", &Image::type);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
});

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Where a ray from `from` (inside the unit square) along angle `a` leaves the square.
Vec2 Boundary(Vec2 from, float a) {
  const Vec2 d(std::cos(a), std::sin(a));
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kEps = 1e-6f;
  const float tx = d.x > kEps ? (1.0f - from.x) / d.x : d.x < -kEps ? -from.x / d.x : kInf;
  const float ty = d.y > kEps ? (1.0f - from.y) / d.y : d.y < -kEps ? -from.y / d.y : kInf;
  return glm::clamp(from + d * std::min(tx, ty), Vec2(0.0f), Vec2(1.0f));
}

// Rotates a point of the unit square about its centre by quarter turns clockwise.
Vec2 TurnClockwise(Vec2 p, int quarters) {
  Vec2 q = p - Vec2(0.5f);
  for (int i = 0; i < (quarters & 3); ++i) q = Vec2(q.y, -q.x);
  return q + Vec2(0.5f);
}

float AngleOf(Vec2 d) { return std::atan2(d.y, d.x); }

void Quad(FillShape& s, Vec2 min, Vec2 max) {
  s.count = 4;
  s.points[0] = min;
  s.points[1] = Vec2(max.x, min.y);
  s.points[2] = max;
  s.points[3] = Vec2(min.x, max.y);
}

void Radial(FillShape& s, Vec2 centre, float start, float sweep, float sign) {
  s.count = 0;
  s.points[size_t(s.count++)] = centre;
  s.points[size_t(s.count++)] = Boundary(centre, start);
  // Corners passed on the way, in sweep order.
  std::array<std::pair<float, Vec2>, 4> corners{};
  int n = 0;
  for (Vec2 c : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
    if (glm::length(c - centre) < 1e-4f) continue;
    float rel = (AngleOf(c - centre) - start) * sign;
    rel = std::fmod(rel, kTwoPi);
    if (rel < 0.0f) rel += kTwoPi;
    if (rel > 1e-5f && rel < sweep - 1e-5f) corners[size_t(n++)] = {rel, c};
  }
  for (int i = 1; i < n; ++i)  // at most four: an insertion sort
    for (int j = i; j > 0 && corners[size_t(j)].first < corners[size_t(j - 1)].first; --j)
      std::swap(corners[size_t(j)], corners[size_t(j - 1)]);
  for (int i = 0; i < n; ++i) s.points[size_t(s.count++)] = corners[size_t(i)].second;
  s.points[size_t(s.count++)] = Boundary(centre, start + sign * sweep);
}

}  // namespace

FillShape ComputeFill(ImageType type, FillMethod method, int origin, float amount, bool clockwise) {
  FillShape s;
  if (type == ImageType::Simple) {
    Quad(s, Vec2(0.0f), Vec2(1.0f));
    return s;
  }
  const float a = std::clamp(amount, 0.0f, 1.0f);
  if (a <= 0.0f) return s;
  const int o = std::clamp(origin, 0, 3);
  const float sign = clockwise ? -1.0f : 1.0f;  // angles grow counter-clockwise (y up)
  switch (method) {
    case FillMethod::Horizontal:
      if (o == 1) Quad(s, Vec2(1.0f - a, 0.0f), Vec2(1.0f));
      else Quad(s, Vec2(0.0f), Vec2(a, 1.0f));
      break;
    case FillMethod::Vertical:
      if (o == 1) Quad(s, Vec2(0.0f, 1.0f - a), Vec2(1.0f));
      else Quad(s, Vec2(0.0f), Vec2(1.0f, a));
      break;
    case FillMethod::Radial90: {
      // Pivoting on the bottom-left corner, a clockwise sweep runs from straight up to the right;
      // the other origins are that, turned clockwise by quarter turns.
      const Vec2 centre = TurnClockwise(Vec2(0.0f), o);
      const Vec2 from = TurnClockwise(clockwise ? Vec2(0.0f, 1.0f) : Vec2(1.0f, 0.0f), o);
      Radial(s, centre, AngleOf(from - centre), kPi * 0.5f * a, sign);
      break;
    }
    case FillMethod::Radial180: {
      // Pivoting on the middle of the bottom edge, clockwise runs from the left over the top.
      const Vec2 centre = TurnClockwise(Vec2(0.5f, 0.0f), o);
      const Vec2 from = TurnClockwise(clockwise ? Vec2(0.0f, 0.0f) : Vec2(1.0f, 0.0f), o);
      Radial(s, centre, AngleOf(from - centre), kPi * a, sign);
      break;
    }
    case FillMethod::Radial360: {
      static constexpr float kStart[4] = {-kPi * 0.5f, 0.0f, kPi * 0.5f, kPi};  // bottom, right, top, left
      Radial(s, Vec2(0.5f), kStart[o], kTwoPi * a, sign);
      break;
    }
  }
  return s;
}

float FillShape::Area() const {
  float area = 0.0f;
  for (int i = 1; i + 1 < count; ++i)
    area += std::abs(Cross(points[size_t(i)] - points[0], points[size_t(i + 1)] - points[0])) * 0.5f;
  return area;
}

bool FillShape::Contains(Vec2 p) const {
  for (int i = 1; i + 1 < count; ++i) {
    const Vec2 a = points[0], b = points[size_t(i)], c = points[size_t(i + 1)];
    if (std::abs(Cross(b - a, c - a)) < 1e-9f) continue;  // a sliver has no inside
    const float d1 = Cross(b - a, p - a), d2 = Cross(c - b, p - b), d3 = Cross(a - c, p - c);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(hasNeg && hasPos)) return true;
  }
  return false;
}

}  // namespace engine
