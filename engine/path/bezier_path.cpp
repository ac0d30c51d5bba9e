// Bezier path construction (automatic handles, the arc-length table) and its queries.
//
// Automatic handles: at a point with neighbours p (previous) and q (next), the tangent bisects the
// directions to them, and each handle is the chord to that neighbour times 1 / (3 cos²(θ/4)), θ being
// the turning angle at the point. That factor is what makes a cubic match a circular arc through
// evenly spaced points (0.5523 r for quarter circles), and tends to the familiar 1/3 on straight runs.
#include "engine/path/bezier_path.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Five-point Gauss-Legendre on [-1, 1]: exact for polynomials up to degree 9, which the speed of a
// cubic over one table interval is very close to.
constexpr double kGaussX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
constexpr double kGaussW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                               0.2369268850561891};

constexpr float kTiny = 1e-6f;

Vec3 Perpendicular(const Vec3& u) {
  Vec3 p = glm::cross(u, kUp);
  if (glm::length(p) < kTiny) p = glm::cross(u, kRight);
  return glm::normalize(p);
}

void FillAutoHandles(std::vector<PathPoint>& points) {
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    PathPoint& p = points[i];
    if (!p.autoHandles) continue;
    const Vec3 toPrev = points[(i + n - 1) % n].position - p.position;
    const Vec3 toNext = points[(i + 1) % n].position - p.position;
    const float lp = glm::length(toPrev);
    const float ln = glm::length(toNext);
    Vec3 tangent = toNext - toPrev;
    float k = 1.0f / 3.0f;
    if (lp > kTiny && ln > kTiny) {
      const Vec3 up = toPrev / lp;
      const Vec3 un = toNext / ln;
      tangent = un - up;
      // Prev and next in the same direction: the path turns right round here.
      if (glm::length(tangent) < kTiny) tangent = Perpendicular(un);
      const float turn = std::acos(std::clamp(glm::dot(-up, un), -1.0f, 1.0f));
      const float c = std::cos(turn / 4.0f);
      k = 1.0f / (3.0f * c * c);
    }
    if (glm::length(tangent) < kTiny) {
      p.handleIn = p.handleOut = Vec3(0.0f);
      continue;
    }
    tangent = glm::normalize(tangent);
    p.handleOut = tangent * (ln * k);
    p.handleIn = -tangent * (lp * k);
  }
}

nlohmann::json VecJson(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

bool ReadVec(const nlohmann::json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[size_t(i)].is_number()) return false;
    out[i] = j[size_t(i)].get<float>();
  }
  return true;
}

}  // namespace

Vec3 BezierPath::Segment::At(float t) const {
  const float u = 1.0f - t;
  return u * u * u * b0 + 3.0f * u * u * t * b1 + 3.0f * u * t * t * b2 + t * t * t * b3;
}

Vec3 BezierPath::Segment::Tangent(float t) const {
  const float u = 1.0f - t;
  return 3.0f * u * u * d01 + 6.0f * u * t * d12 + 3.0f * t * t * d23;
}

double BezierPath::Segment::LengthBetween(float t0, float t1) const {
  // The path's hottest arithmetic (each distance lookup measures a length or two): the first four
  // Gauss points' speeds are worked out together, one per lane, with the very operations Tangent()
  // and glm::length carry out one by one, so each comes out to the same bits; the fifth goes alone.
  using F4 = float __attribute__((vector_size(16)));
  const double half = 0.5 * (double(t1) - double(t0));
  const double mid = 0.5 * (double(t0) + double(t1));
  F4 t;
  for (int i = 0; i < 4; ++i) t[i] = float(mid + half * kGaussX[i]);
  const F4 u = 1.0f - t;
  const F4 a = 3.0f * u * u;
  const F4 b = 6.0f * u * t;
  const F4 c = 3.0f * t * t;
  const F4 x = a * d01.x + b * d12.x + c * d23.x;
  const F4 y = a * d01.y + b * d12.y + c * d23.y;
  const F4 z = a * d01.z + b * d12.z + c * d23.z;
  const F4 squared = x * x + y * y + z * z;
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) sum += kGaussW[i] * double(std::sqrt(squared[i]));
  sum += kGaussW[4] * double(glm::length(Tangent(float(mid + half * kGaussX[4]))));
  return sum * half;
}

BezierPath::BezierPath(std::vector<PathPoint> points) : points_(std::move(points)) {
  static std::atomic<uint64_t> built{0};
  id_ = ++built;
  FillAutoHandles(points_);
  const size_t n = points_.size();
  if (n == 0) return;
  segments_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const PathPoint& a = points_[i];
    const PathPoint& b = points_[(i + 1) % n];
    segments_.emplace_back(a.position, a.position + a.handleOut, b.position + b.handleIn, b.position);
  }
  const int s = kSamplesPerSegment;
  table_.reserve(n * size_t(s) + 1);
  double travelled = 0.0;
  for (const Segment& seg : segments_) {
    for (int j = 0; j < s; ++j) {
      table_.push_back({travelled, seg.At(float(j) / float(s))});
      travelled += seg.LengthBetween(float(j) / float(s), float(j + 1) / float(s));
    }
  }
  table_.push_back({travelled, segments_.front().b0});
  length_ = float(travelled);
}

BezierPath BezierPath::Smooth(const std::vector<Vec3>& positions) {
  std::vector<PathPoint> points;
  points.reserve(positions.size());
  for (const Vec3& p : positions) points.push_back({p, Vec3(0.0f), Vec3(0.0f), true});
  return BezierPath(std::move(points));
}

BezierPath::Place BezierPath::Locate(float distance, int near) const {
  if (table_.size() < 2) return {0, 0.0f, 0};
  const double total = table_.back().distance;
  if (total <= 0.0) return {0, 0.0f, 0};
  double x = std::fmod(double(distance), total);
  if (x < 0.0) x += total;
  if (x >= total) x = 0.0;
  // The interval k with table[k] <= x < table[k + 1] (the last one for x past the end): the one asked
  // about or a neighbour when a walker moved a little, else a binary search.
  const int last = int(table_.size()) - 2;
  const auto holds = [&](int k) {
    return k >= 0 && k <= last && table_[size_t(k)].distance <= x && (k == last || x < table_[size_t(k) + 1].distance);
  };
  int k = -1;
  if (near >= 0) {
    for (int guess : {near, near + 1, near - 1})
      if (holds(guess)) {
        k = guess;
        break;
      }
  }
  if (k < 0) {
    const auto it = std::upper_bound(table_.begin(), table_.end(), x,
                                     [](double v, const Sample& sample) { return v < sample.distance; });
    k = std::clamp(int(it - table_.begin()) - 1, 0, last);
  }
  const int s = kSamplesPerSegment;
  const Segment& seg = segments_[size_t(k / s)];
  const float t0 = float(k % s) / float(s);
  const float t1 = float(k % s + 1) / float(s);
  const double span = table_[size_t(k) + 1].distance - table_[size_t(k)].distance;
  const double f = span > 0.0 ? std::clamp((x - table_[size_t(k)].distance) / span, 0.0, 1.0) : 0.0;
  // Within the interval the parameter is nearly proportional to distance; Newton steps on the
  // measured length take out the rest. Near a point where the curve stops (a zero handle) Newton
  // overshoots, so a step that leaves the bracket bisects instead.
  float lo = t0;
  float hi = t1;
  float t = t0 + float(f) * (t1 - t0);
  const double tolerance = 1e-7 * std::max(1.0, total);
  for (int i = 0; i < 12; ++i) {
    const double error = table_[size_t(k)].distance + seg.LengthBetween(t0, t) - x;
    if (std::abs(error) < tolerance) break;
    (error > 0.0 ? hi : lo) = t;
    const float speed = glm::length(seg.Tangent(t));
    float next = speed > kTiny ? t - float(error / double(speed)) : lo - 1.0f;
    if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
    t = next;
  }
  return {k / s, t, k};
}

Vec3 BezierPath::PointAtDistance(float distance) const {
  if (segments_.empty()) return points_.empty() ? Vec3(0.0f) : points_.front().position;
  const Place at = Locate(distance);
  return segments_[size_t(at.segment)].At(at.t);
}

Vec3 BezierPath::DirectionAtDistance(float distance) const {
  if (segments_.empty()) return kForward;
  return DirectionAt(Locate(distance));
}

Vec3 BezierPath::DirectionAt(const Place& at) const {
  const Segment& seg = segments_[size_t(at.segment)];
  const Vec3 d = seg.Tangent(at.t);
  if (glm::length(d) > kTiny * std::max(1.0f, length_)) return glm::normalize(d);
  // A point where the curve stops for an instant (a handle of length zero): the way it goes on.
  constexpr float kStep = 1e-3f;
  Vec3 chord = seg.At(std::min(at.t + kStep, 1.0f)) - seg.At(std::max(at.t - kStep, 0.0f));
  if (glm::length(chord) < kTiny) chord = seg.b3 - seg.b0;
  return glm::length(chord) < kTiny ? kForward : glm::normalize(chord);
}

BezierPath::Spot BezierPath::SpotAt(float distance, int near, int& interval) const {
  if (segments_.empty()) {
    interval = -1;
    return {points_.empty() ? Vec3(0.0f) : points_.front().position, kForward};
  }
  const Place at = Locate(distance, near);
  interval = at.interval;
  return {segments_[size_t(at.segment)].At(at.t), DirectionAt(at)};
}

BezierPath::Spot BezierPath::SpotAtDistance(float distance) const {
  int interval;
  return SpotAt(distance, -1, interval);
}

BezierPath::Spot BezierPath::SpotAtDistance(float distance, Walker& walker) const {
  if (walker.path == id_ && walker.distance == distance) return walker.spot;
  const int near = walker.path == id_ ? walker.interval : -1;
  walker.distance = distance;
  walker.path = id_;
  walker.spot = SpotAt(distance, near, walker.interval);
  return walker.spot;
}

double BezierPath::DistanceOf(int k, float t) const {
  const int s = kSamplesPerSegment;
  const float t0 = float(k % s) / float(s);
  return table_[size_t(k)].distance + segments_[size_t(k / s)].LengthBetween(t0, t);
}

float BezierPath::Refine(int k, const Vec3& point, float& squaredOut) const {
  // Golden-section search on one table interval: small enough for the distance to have one minimum.
  const int s = kSamplesPerSegment;
  const Segment& seg = segments_[size_t(k / s)];
  float a = float(k % s) / float(s);
  float b = float(k % s + 1) / float(s);
  const auto squared = [&](float t) {
    const Vec3 d = seg.At(t) - point;
    return glm::dot(d, d);
  };
  constexpr float kRatio = 0.6180339887f;
  float c = b - kRatio * (b - a);
  float d = a + kRatio * (b - a);
  float fc = squared(c);
  float fd = squared(d);
  for (int i = 0; i < 30; ++i) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kRatio * (b - a);
      fc = squared(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kRatio * (b - a);
      fd = squared(d);
    }
  }
  const float t = 0.5f * (a + b);
  squaredOut = squared(t);
  return t;
}

float BezierPath::ClosestDistance(const Vec3& point) const {
  if (table_.size() < 2 || length_ <= 0.0f) return 0.0f;
  const int intervals = int(table_.size()) - 1;

  // Coarse: the nearest table point, and the intervals either side of it.
  int nearest = 0;
  float nearestSquared = INFINITY;
  for (int k = 0; k < intervals; ++k) {
    const Vec3 d = table_[size_t(k)].position - point;
    const float sq = glm::dot(d, d);
    if (sq < nearestSquared) {
      nearestSquared = sq;
      nearest = k;
    }
  }
  const int before = (nearest + intervals - 1) % intervals;
  float best = INFINITY;
  int bestK = nearest;
  float bestT = 0.0f;
  for (int k : {before, nearest}) {
    float sq;
    const float t = Refine(k, point, sq);
    if (sq < best) {
      best = sq;
      bestK = k;
      bestT = t;
    }
  }

  // Exact: no point of an interval is nearer than (d0 + d1 - arc) / 2, d0 and d1 being the distances
  // to its ends; refine every other interval that could still hold a nearer point.
  float bestDistance = std::sqrt(best);
  float d0 = glm::length(table_.front().position - point);
  for (int k = 0; k < intervals; ++k) {
    const float d1 = glm::length(table_[size_t(k) + 1].position - point);
    const float arc = float(table_[size_t(k) + 1].distance - table_[size_t(k)].distance);
    if (k != before && k != nearest && 0.5f * (d0 + d1 - arc) < bestDistance) {
      float sq;
      const float t = Refine(k, point, sq);
      if (sq < best) {
        best = sq;
        bestK = k;
        bestT = t;
        bestDistance = std::sqrt(sq);
      }
    }
    d0 = d1;
  }
  const float distance = float(DistanceOf(bestK, bestT));
  return distance >= length_ || distance < 0.0f ? 0.0f : distance;
}

std::optional<BezierPath> BezierPath::FromJson(const nlohmann::json& j, std::string& place, std::string& error) {
  place.clear();
  if (!j.is_array()) {
    error = "expected a list of path points";
    return std::nullopt;
  }
  std::vector<PathPoint> points;
  points.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& e = j[i];
    const std::string at = "/" + std::to_string(i);
    PathPoint p;
    if (e.is_array()) {
      if (!ReadVec(e, p.position)) {
        place = at;
        error = "expected [x, y, z]";
        return std::nullopt;
      }
      points.push_back(p);
      continue;
    }
    if (!e.is_object()) {
      place = at;
      error = "expected [x, y, z] or {\"position\", \"in\", \"out\"}";
      return std::nullopt;
    }
    bool hasIn = false;
    bool hasOut = false;
    bool hasPosition = false;
    for (auto it = e.begin(); it != e.end(); ++it) {
      Vec3* target = it.key() == "position" ? &p.position
                     : it.key() == "in"     ? &p.handleIn
                     : it.key() == "out"    ? &p.handleOut
                                            : nullptr;
      place = at + "/" + it.key();
      if (!target) {
        error = "unknown key (a path point has \"position\", \"in\" and \"out\")";
        return std::nullopt;
      }
      if (!ReadVec(it.value(), *target)) {
        error = "expected [x, y, z]";
        return std::nullopt;
      }
      hasPosition = hasPosition || target == &p.position;
      hasIn = hasIn || target == &p.handleIn;
      hasOut = hasOut || target == &p.handleOut;
    }
    if (!hasPosition) {
      place = at;
      error = "a path point needs a \"position\"";
      return std::nullopt;
    }
    p.autoHandles = !hasIn && !hasOut;
    if (hasIn && !hasOut) p.handleOut = -p.handleIn;
    if (hasOut && !hasIn) p.handleIn = -p.handleOut;
    points.push_back(p);
  }
  place.clear();
  error.clear();
  return BezierPath(std::move(points));
}

nlohmann::json BezierPath::ToJson() const {
  auto list = nlohmann::json::array();
  for (const PathPoint& p : points_) {
    if (p.autoHandles) {
      list.push_back(VecJson(p.position));
    } else {
      list.push_back({{"position", VecJson(p.position)}, {"in", VecJson(p.handleIn)}, {"out", VecJson(p.handleOut)}});
    }
  }
  return list;
}

}  // namespace engine
