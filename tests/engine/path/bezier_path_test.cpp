// The looping Bezier path against hand-computed shapes: a square walked by distance (with the wrap
// both ways), a circle from automatic handles, closest points checked against brute force, and the
// control points' JSON.
#include "engine/path/bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "support/alloc_counter.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what) {
  EXPECT_LT(glm::distance(a, b), tolerance)
      << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// A closed polygon with straight edges: each handle points along its edge, `fraction` of the edge
// long (a third: evenly parametrised; zero: the curve slows to a stop at each corner, and only the
// arc-length table keeps the distances right).
BezierPath Polygon(const std::vector<Vec3>& corners, float fraction) {
  const size_t n = corners.size();
  std::vector<PathPoint> points;
  for (size_t i = 0; i < n; ++i) {
    const Vec3 toPrev = corners[(i + n - 1) % n] - corners[i];
    const Vec3 toNext = corners[(i + 1) % n] - corners[i];
    points.push_back({corners[i], toPrev * fraction, toNext * fraction, false});
  }
  return BezierPath(std::move(points));
}

// The 10 x 10 square (0,0,0) (10,0,0) (10,0,10) (0,0,10).
BezierPath Square(float fraction) { return Polygon({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, fraction); }

TEST(BezierPath, SquareByDistanceWrappingBothWays) {
  for (const float fraction : {1.0f / 3.0f, 0.0f}) {
    SCOPED_TRACE(fraction);
    const BezierPath path = Square(fraction);
    EXPECT_NEAR(path.Length(), 40.0f, 1e-4f);
    const struct {
      float distance;
      Vec3 point;
      Vec3 direction;
    } cases[] = {
        {0.0f, {0, 0, 0}, {}},
        {5.0f, {5, 0, 0}, {1, 0, 0}},
        {15.0f, {10, 0, 5}, {0, 0, 1}},
        {25.0f, {5, 0, 10}, {-1, 0, 0}},
        {37.5f, {0, 0, 2.5f}, {0, 0, -1}},
        {45.0f, {5, 0, 0}, {1, 0, 0}},
        {-5.0f, {0, 0, 5}, {0, 0, -1}},
        {-45.0f, {0, 0, 5}, {0, 0, -1}},
        {-12.5f, {2.5f, 0, 10}, {-1, 0, 0}},
        {80.0f, {0, 0, 0}, {}},
        {400.25f, {0.25f, 0, 0}, {1, 0, 0}},
        {9.99f, {9.99f, 0, 0}, {1, 0, 0}},
        {10.01f, {10, 0, 0.01f}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.distance);
      ExpectNear(path.PointAtDistance(c.distance), c.point, 1e-3f, "point");
      if (glm::length(c.direction) > 0)
        ExpectNear(path.DirectionAtDistance(c.distance), c.direction, 1e-3f, "direction");
      EXPECT_NEAR(glm::length(path.DirectionAtDistance(c.distance)), 1.0f, 1e-5f);
    }
    const struct {
      Vec3 point;
      float distance;
    } closest[] = {
        {{3, 0, -2}, 3.0f},   {{4, 0, 3}, 4.0f},     {{12, 5, 4}, 14.0f}, {{-1, 0, 7}, 33.0f},
        {{11, 0, -1}, 10.0f}, {{5, 0, 9.5f}, 25.0f}, {{0, 0, 0}, 0.0f},   {{-0.5f, 0, 0.001f}, 39.999f},
    };
    for (const auto& c : closest) {
      SCOPED_TRACE(c.distance);
      EXPECT_NEAR(path.ClosestDistance(c.point), c.distance, 2e-3f);
    }
  }
}

TEST(BezierPath, CircleFromAutomaticHandles) {
  const float r = 5.0f;
  for (const int n : {4, 8}) {
    SCOPED_TRACE(n);
    std::vector<Vec3> ring;
    for (int i = 0; i < n; ++i) ring.push_back(r * Vec3(std::cos(2 * kPi * i / n), 0, std::sin(2 * kPi * i / n)));
    const BezierPath path = BezierPath::Smooth(ring);
    EXPECT_NEAR(path.Length(), 2 * kPi * r, 2 * kPi * r * 1e-3f);
    for (const float d : {0.0f, 1.0f, 7.5f, 20.0f, -3.0f, 100.0f}) {
      SCOPED_TRACE(d);
      // The angle that far round the path's own length (a cubic circle is a hair longer than a true one).
      const float a = 2 * kPi * (d / path.Length() - std::floor(d / path.Length()));
      ExpectNear(path.PointAtDistance(d), r * Vec3(std::cos(a), 0, std::sin(a)), 0.01f, "point");
      ExpectNear(path.DirectionAtDistance(d), Vec3(-std::sin(a), 0, std::cos(a)), 0.01f, "direction");
    }
    // From outside, inside and above the ring, the nearest point lies on the same spoke.
    for (const float a : {0.3f, 2.0f, 4.5f, 6.1f}) {
      SCOPED_TRACE(a);
      const Vec3 spoke(std::cos(a), 0, std::sin(a));
      for (const Vec3& p : {2.0f * r * spoke, 0.4f * r * spoke, r * spoke + Vec3(0, 3, 0)})
        EXPECT_NEAR(path.ClosestDistance(p) / path.Length(), a / (2 * kPi), 1e-3f);
    }
  }
}

// A 320-long edge has its table points 10 apart; the query sits 1 off its middle between two of them,
// and 2 off a short, densely sampled edge. The nearest table point is on the short edge, the nearest
// path point on the long one.
TEST(BezierPath, ClosestDistanceLooksPastTheNearestTablePoint) {
  const BezierPath path = Polygon({{0, 0, 0}, {320, 0, 0}, {10, 0, 3}, {0, 0, 3}}, 1.0f / 3.0f);
  EXPECT_NEAR(path.ClosestDistance({5, 0, 1}), 5.0f, 1e-3f);
  EXPECT_NEAR(path.ClosestDistance({5, 0, 2.2f}), path.Length() - 3 - 5, 1e-3f);
}

// A lumpy loop with hand-set handles, one pass crossing near another: the table's refinement must
// find the global nearest point wherever the coarse nearest sample lies.
TEST(BezierPath, ClosestDistanceMatchesBruteForceOnAnIrregularLoop) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  const Vec3 anchors[] = {{0, 0, 0}, {6, 0, 1}, {7, 1, 7}, {1, 0, 6}, {5, 0, 3.5f}, {-3, 0, 8}, {-4, -1, 2}};
  std::vector<PathPoint> points;
  for (const Vec3& a : anchors) {
    const Vec3 h(u(rng) * 3, u(rng), u(rng) * 3);
    points.push_back({a, -h * (1.0f + u(rng) * 0.5f), h, false});
  }
  const BezierPath path(points);
  std::vector<Vec3> dense;
  for (int i = 0; i < 40000; ++i) dense.push_back(path.PointAtDistance(path.Length() * float(i) / 40000.0f));
  for (int q = 0; q < 60; ++q) {
    const Vec3 p(u(rng) * 8, u(rng) * 2, 4 + u(rng) * 7);
    float brute = INFINITY;
    for (const Vec3& d : dense) brute = std::min(brute, glm::distance(d, p));
    const float found = path.ClosestDistance(p);
    ASSERT_GE(found, 0.0f);
    ASSERT_LT(found, path.Length());
    EXPECT_NEAR(glm::distance(path.PointAtDistance(found), p), brute, 1e-3f) << "query " << q;
  }
}

// The arc lengths come from five-point Gauss-Legendre sums over each table interval, which the path
// works out several lanes at a time: the total must be the plain one-point-at-a-time sum to the bit
// (the game's runs replay exactly, so a rounding that moved would change where fighters stand).
TEST(BezierPath, LengthIsThePlainGaussSumToTheBit) {
  constexpr double kX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
  constexpr double kW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                            0.2369268850561891};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<PathPoint> points;
  for (int i = 0; i < 6; ++i) {
    const float a = float(i) * 1.04f;
    const Vec3 h(u(rng) * 2, u(rng), u(rng) * 2);
    points.push_back({{std::cos(a) * 9 + u(rng), u(rng), std::sin(a) * 7}, -h * (1.0f + u(rng) * 0.5f), h, false});
  }
  const BezierPath path(points);
  double travelled = 0.0;
  const size_t n = path.Points().size();
  for (size_t i = 0; i < n; ++i) {
    const PathPoint& a = path.Points()[i];
    const PathPoint& b = path.Points()[(i + 1) % n];
    const Vec3 p0 = a.position, p1 = a.position + a.handleOut, p2 = b.position + b.handleIn, p3 = b.position;
    const Vec3 d01 = p1 - p0, d12 = p2 - p1, d23 = p3 - p2;
    const int s = BezierPath::kSamplesPerSegment;
    for (int j = 0; j < s; ++j) {
      const float t0 = float(j) / float(s), t1 = float(j + 1) / float(s);
      const double half = 0.5 * (double(t1) - double(t0));
      const double mid = 0.5 * (double(t0) + double(t1));
      double sum = 0.0;
      for (int k = 0; k < 5; ++k) {
        const float t = float(mid + half * kX[k]);
        const float v = 1.0f - t;
        const Vec3 tangent = 3.0f * v * v * d01 + 6.0f * v * t * d12 + 3.0f * t * t * d23;
        sum += kW[k] * double(glm::length(tangent));
      }
      travelled += sum * half;
    }
  }
  const float expected = float(travelled);
  const float length = path.Length();
  EXPECT_EQ(std::memcmp(&expected, &length, sizeof length), 0) << expected << " vs " << length;
}

TEST(BezierPath, DegeneratePathsAnswerSafely) {
  const BezierPath empty;
  const BezierPath single = BezierPath::Smooth({{1, 2, 3}});
  const BezierPath doubled = BezierPath::Smooth({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {0, 0, 4}});
  const BezierPath two = BezierPath::Smooth({{-2, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(empty.Length(), 0.0f);
  EXPECT_EQ(empty.PointAtDistance(3), Vec3(0));
  EXPECT_EQ(empty.ClosestDistance({1, 1, 1}), 0.0f);
  EXPECT_EQ(single.Length(), 0.0f);
  EXPECT_EQ(single.PointAtDistance(-7), Vec3(1, 2, 3));
  EXPECT_EQ(single.DirectionAtDistance(2), kForward);
  // Two points make a round loop through both: a circle of radius 2, to within what two cubics can.
  EXPECT_NEAR(two.Length(), 4 * kPi, 4 * kPi * 0.02f);
  ExpectNear(two.PointAtDistance(two.Length() / 2), {2, 0, 0}, 1e-3f, "far side");
  for (const BezierPath* p : {&doubled, &two}) {
    for (float d = -10; d < 30; d += 0.37f) {
      const Vec3 dir = p->DirectionAtDistance(d);
      ASSERT_NEAR(glm::length(dir), 1.0f, 1e-4f) << d;
      ASSERT_TRUE(std::isfinite(p->PointAtDistance(d).x)) << d;
    }
  }
}

// A walker answers exactly as the separate queries do, from its memory only at the distance it last
// asked for on that same path: a walker taken to another path, or to another distance, searches.
TEST(BezierPath, WalkerAnswersAsTheSeparateQueries) {
  const BezierPath square = Square(0.0f);
  const BezierPath circle = BezierPath::Smooth({{5, 0, 0}, {0, 0, 5}, {-5, 0, 0}, {0, 0, -5}});
  const BezierPath copy = square;
  const BezierPath empty;
  BezierPath::Walker walker;
  struct Step {
    const BezierPath* path;
    float distance;
  };
  const Step steps[] = {{&square, 2.5f},   {&square, 2.5f}, {&square, 2.75f}, {&circle, 2.75f}, {&circle, 2.75f},
                        {&square, 2.75f},  {&copy, 2.75f},  {&copy, -41.0f},  {&empty, -41.0f}, {&empty, -41.0f},
                        {&square, -41.0f}, {&square, 0.0f}, {&square, 10.0f}, {&square, NAN}};
  for (const Step& s : steps) {
    const BezierPath::Spot alone = s.path->SpotAtDistance(s.distance);
    const BezierPath::Spot walked = s.path->SpotAtDistance(s.distance, walker);
    if (std::isnan(s.distance)) continue;  // nothing is promised there but not crashing
    EXPECT_EQ(alone.point, s.path->PointAtDistance(s.distance)) << s.distance;
    EXPECT_EQ(alone.direction, s.path->DirectionAtDistance(s.distance)) << s.distance;
    EXPECT_EQ(walked.point, alone.point) << s.distance;
    EXPECT_EQ(walked.direction, alone.direction) << s.distance;
  }
  // Walking on in small steps both ways (the search starts from the last interval), with jumps and
  // stops between, and on a path that slows to a stop at its corners (intervals of little length).
  BezierPath::Walker walking;
  const BezierPath slowing = Square(0.0f);
  float d = -3.0f;
  for (int i = 0; i < 600; ++i) {
    d += i % 150 == 0 ? 17.0f : i % 7 == 0 ? 0.0f : i < 300 ? 0.11f : -0.07f;
    for (const BezierPath* p : {&slowing, &circle}) {
      BezierPath::Walker& w = p == &slowing ? walking : walker;
      const BezierPath::Spot walked = p->SpotAtDistance(d, w);
      ASSERT_EQ(walked.point, p->PointAtDistance(d)) << d;
      ASSERT_EQ(walked.direction, p->DirectionAtDistance(d)) << d;
    }
  }
}

TEST(BezierPath, QueriesDoNotAllocate) {
  const BezierPath path = Square(0.0f);
  float sum = 0;
  const std::size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    sum += path.PointAtDistance(float(i)).x + path.DirectionAtDistance(float(-i)).z;
    sum += path.ClosestDistance({float(i % 12), 0, 3});
    sum += path.SpotAtDistance(float(i) * 0.5f).point.y;
  }
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  EXPECT_TRUE(std::isfinite(sum));
}

TEST(BezierPath, ControlPointsFromJson) {
  const auto doc = nlohmann::json::parse(R"([
    [0, 0, 0],
    {"position": [10, 0, 0], "in": [-2, 0, 0], "out": [0, 0, 3]},
    {"position": [10, 0, 10], "out": [-1, 0, 1]},
    {"position": [0, 0, 10]}
  ])");
  std::string place, error;
  const auto path = BezierPath::FromJson(doc, place, error);
  ASSERT_TRUE(path) << place << ": " << error;
  ASSERT_EQ(path->Points().size(), 4u);
  EXPECT_TRUE(path->Points()[0].autoHandles);
  EXPECT_FALSE(path->Points()[1].autoHandles);
  EXPECT_EQ(path->Points()[1].handleIn, Vec3(-2, 0, 0));
  EXPECT_EQ(path->Points()[2].handleIn, Vec3(1, 0, -1));  // mirrors the one given
  EXPECT_TRUE(path->Points()[3].autoHandles);
  const auto again = BezierPath::FromJson(path->ToJson(), place, error);
  ASSERT_TRUE(again);
  EXPECT_FLOAT_EQ(again->Length(), path->Length());

  const struct {
    const char* json;
    const char* place;
  } faults[] = {
      {R"({"points": []})", ""},
      {R"([[0, 0, 0], [1, 0]])", "/1"},
      {R"([[0, 0, 0], "here"])", "/1"},
      {R"([{"position": [0, 0, 0], "handle": [1, 0, 0]}])", "/0/handle"},
      {R"([{"position": [0, 0, 0], "in": [1, "a", 0]}])", "/0/in"},
      {R"([{"out": [1, 0, 0]}])", "/0"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.json);
    EXPECT_FALSE(BezierPath::FromJson(nlohmann::json::parse(f.json), place, error));
    EXPECT_EQ(place, f.place);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace engine
