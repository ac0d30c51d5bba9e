// A closed cubic Bezier path through control points, measured by arc length: the arena path the
// fighters walk. An arc-length table is built once, at construction, so every query afterwards is
// allocation-free: a binary search for a distance, a scan plus local refinement for a closest point.
#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// One control point. Handles are offsets from the point: `handleIn` shapes the curve arriving from the
// previous point, `handleOut` the curve leaving for the next. With `autoHandles` they are worked out
// from the neighbours when the path is built, so the path runs smoothly through the point.
struct PathPoint {
  Vec3 position{0.0f};
  Vec3 handleIn{0.0f};
  Vec3 handleOut{0.0f};
  bool autoHandles = true;
};

class BezierPath {
 public:
  // Table entries per segment between two control points.
  static constexpr int kSamplesPerSegment = 32;

  // An empty path: length 0, every point the origin.
  BezierPath() = default;
  // The path runs through the points in order and from the last back to the first.
  explicit BezierPath(std::vector<PathPoint> points);
  // Through these positions, smoothly (every handle automatic).
  static BezierPath Smooth(const std::vector<Vec3>& positions);

  // Control points from JSON: a list whose entries are [x, y, z] (automatic handles) or
  // {"position": [x, y, z], "in": [x, y, z], "out": [x, y, z]} with handles relative to the point
  // (either may be left out: given one, the other mirrors it; given neither, both are automatic).
  // On a fault: nullopt, the JSON pointer of the faulty value (relative to `j`) in `place` and the
  // reason in `error`.
  static std::optional<BezierPath> FromJson(const nlohmann::json& j, std::string& place, std::string& error);
  // The inverse of FromJson.
  nlohmann::json ToJson() const;

  float Length() const { return length_; }
  // The point and the unit tangent (pointing the way of increasing distance) at a distance along the
  // path. Any distance works: it wraps modulo the length, negative distances included.
  Vec3 PointAtDistance(float distance) const;
  Vec3 DirectionAtDistance(float distance) const;
  // Both at once, for one search of the table: the same answers as the two calls above.
  struct Spot {
    Vec3 point;
    Vec3 direction;
  };
  Spot SpotAtDistance(float distance) const;
  // What a caller that walks the path keeps between frames: the distance it last asked for, and the
  // answer. Asked again at that distance (a fighter standing still), the path answers from it
  // without searching; any other distance, or another path, is searched as usual.
  struct Walker {
    float distance = NAN;
    uint64_t path = 0;
    int interval = -1;  // the table interval it was in: the search for the next distance starts there
    Spot spot{};
  };
  Spot SpotAtDistance(float distance, Walker& walker) const;
  // The distance along the path, in [0, Length()), of the path's point nearest to `point`. Where
  // several are equally near, one of them.
  float ClosestDistance(const Vec3& point) const;

  // The control points with automatic handles filled in.
  const std::vector<PathPoint>& Points() const { return points_; }

 private:
  struct Segment {
    Segment(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3)
        : b0(p0), b1(p1), b2(p2), b3(p3), d01(p1 - p0), d12(p2 - p1), d23(p3 - p2) {}
    Vec3 b0, b1, b2, b3;
    // The control polygon's legs, which the derivative weighs: the length searches evaluate it
    // many times a query.
    Vec3 d01, d12, d23;
    Vec3 At(float t) const;
    Vec3 Tangent(float t) const;  // the derivative
    double LengthBetween(float t0, float t1) const;
  };
  struct Sample {
    double distance;  // from the start of the path
    Vec3 position;
  };
  struct Place {
    int segment;
    float t;
    int interval;  // in the table
  };

  // `near` is a table interval to try first (a walker's last), or -1.
  Place Locate(float distance, int near = -1) const;
  Vec3 DirectionAt(const Place& at) const;
  Spot SpotAt(float distance, int near, int& interval) const;
  // The parameter of the point of table interval k nearest to `point`, and its squared distance.
  float Refine(int k, const Vec3& point, float& squaredOut) const;
  // The path distance of parameter t in table interval k.
  double DistanceOf(int k, float t) const;

  std::vector<PathPoint> points_;
  std::vector<Segment> segments_;
  std::vector<Sample> table_;  // kSamplesPerSegment per segment, plus the end of the path
  float length_ = 0.0f;
  // Tells a walker's memory which path it came from: each built path takes a number of its own
  // (copies share it, as they share the shape). Zero is no path.
  uint64_t id_ = 0;
};

}  // namespace engine
