// The visible part of filled images, by method, origin, direction and amount.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/registry.h"
#include "engine/ui/image.h"

namespace engine {
namespace {

// Runs ComputeFill on a table of cases and checks the returned polygon by its area, its point
// count and sample points, which are in a unit square with y pointing up. Further tests sweep a
// radial fill through growing amounts, and look up the fill's image type among the fields
// registered for content. Every ComputeFill call gets all its inputs as arguments, so the cases
// share no state and can run in any order.
TEST(ImageFill, ShapesFollowMethodOriginAndDirection) {
  struct Case {
    const char* what;
    ImageType type;
    FillMethod method;
    // The meaning depends on the method: 1 is the right side for Horizontal and Radial360, but the
    // left edge for Radial180 and the top for Vertical.
    int origin;
    float amount;
    bool clockwise;
    float area;
    // Area alone cannot tell a left fill from a right one, as both give 0.3 here; these points pin
    // down the side. An empty list checks nothing.
    std::vector<Vec2> inside, outside;
  };
  const auto F = ImageType::Filled;
  // clang-format off
  const std::vector<Case> cases = {
      {"simple ignores the fill", ImageType::Simple, FillMethod::Horizontal, 0, 0.2f, true, 1.0f, {{0.9f, 0.9f}}, {}},
      {"horizontal from the left", F, FillMethod::Horizontal, 0, 0.3f, true, 0.3f, {{0.1f, 0.5f}}, {{0.5f, 0.5f}}},
      {"horizontal from the right", F, FillMethod::Horizontal, 1, 0.3f, true, 0.3f, {{0.9f, 0.5f}}, {{0.5f, 0.5f}}},
      {"vertical from the bottom", F, FillMethod::Vertical, 0, 0.25f, true, 0.25f, {{0.5f, 0.1f}}, {{0.5f, 0.5f}}},
      {"vertical from the top", F, FillMethod::Vertical, 1, 0.25f, true, 0.25f, {{0.5f, 0.9f}}, {{0.5f, 0.5f}}},
      {"360 from the bottom, clockwise", F, FillMethod::Radial360, 0, 0.25f, true, 0.25f, {{0.2f, 0.2f}},
       {{0.8f, 0.2f}, {0.2f, 0.8f}}},
      {"360 from the bottom, counter-clockwise", F, FillMethod::Radial360, 0, 0.25f, false, 0.25f, {{0.8f, 0.2f}},
       {{0.2f, 0.2f}}},
      {"360 from the top, half", F, FillMethod::Radial360, 2, 0.5f, true, 0.5f, {{0.8f, 0.5f}, {0.9f, 0.9f}},
       {{0.2f, 0.5f}}},
      {"360 three quarters", F, FillMethod::Radial360, 1, 0.75f, true, 0.75f,
       {{0.8f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.8f}}, {{0.8f, 0.8f}}},
      {"360 full", F, FillMethod::Radial360, 3, 1.0f, true, 1.0f,
       {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.9f}}, {}},
      {"180 from the bottom edge", F, FillMethod::Radial180, 0, 0.5f, true, 0.5f, {{0.2f, 0.8f}}, {{0.8f, 0.8f}}},
      {"180 from the left edge", F, FillMethod::Radial180, 1, 0.5f, true, 0.5f, {{0.8f, 0.8f}}, {{0.8f, 0.2f}}},
      {"90 from the bottom-left corner", F, FillMethod::Radial90, 0, 0.5f, true, 0.5f, {{0.2f, 0.8f}}, {{0.8f, 0.2f}}},
      {"90 from the top-right corner", F, FillMethod::Radial90, 2, 0.5f, true, 0.5f, {{0.8f, 0.2f}}, {{0.2f, 0.8f}}},
      {"90 counter-clockwise", F, FillMethod::Radial90, 0, 0.5f, false, 0.5f, {{0.8f, 0.2f}}, {{0.2f, 0.8f}}},
      {"amount above one is full", F, FillMethod::Radial360, 0, 1.5f, true, 1.0f, {{0.5f, 0.9f}}, {}},
      {"nothing at zero", F, FillMethod::Radial360, 0, 0.0f, true, 0.0f, {}, {{0.5f, 0.5f}, {0.2f, 0.2f}}},
      {"nothing below zero", F, FillMethod::Horizontal, 0, -1.0f, true, 0.0f, {}, {{0.01f, 0.5f}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const FillShape s = ComputeFill(c.type, c.method, c.origin, c.amount, c.clockwise);
    EXPECT_NEAR(s.Area(), c.area, 1e-4f) << c.what;
    EXPECT_LE(s.count, FillShape::kMaxPoints) << c.what;
    for (Vec2 p : c.inside) EXPECT_TRUE(s.Contains(p)) << c.what << " should hold " << p.x << "," << p.y;
    for (Vec2 p : c.outside) EXPECT_FALSE(s.Contains(p)) << c.what << " should not hold " << p.x << "," << p.y;
    for (int i = 0; i < s.count; ++i) {
      EXPECT_GE(s.points[size_t(i)].x, 0.0f) << c.what;
      EXPECT_LE(s.points[size_t(i)].y, 1.0f) << c.what;
    }
  }
}

TEST(ImageFill, RadialFillsGrowByAngle) {
  // From the centre of a square, an eighth of a turn from the bottom reaches the lower-left corner.
  const FillShape eighth = ComputeFill(ImageType::Filled, FillMethod::Radial360, 0, 0.125f, true);
  // The triangle from the centre to the bottom middle to the corner: 0.5 * 0.5 / 2 = 0.125.
  EXPECT_NEAR(eighth.Area(), 0.125f, 1e-4f);
  // The last point is where the sweep ends, so it must land on the corner (0, 0).
  EXPECT_NEAR(eighth.points[size_t(eighth.count - 1)].x, 0.0f, 1e-4f);
  EXPECT_NEAR(eighth.points[size_t(eighth.count - 1)].y, 0.0f, 1e-4f);
  // A sixth of a turn is not a sixth of the area: it is the angle that counts.
  const FillShape sixth = ComputeFill(ImageType::Filled, FillMethod::Radial360, 0, 1.0f / 6.0f, true);
  // 60 degrees passes the corner and meets the left edge at y = 0.211, so the area is 0.125 +
  // 0.053 = 0.178, above 0.167.
  EXPECT_GT(sixth.Area(), 1.0f / 6.0f);
  // Starting from zero makes the first step, 0.05, prove that it has some area; after that each
  // step must strictly exceed the one before.
  float last = 0.0f;
  for (int step = 1; step <= 20; ++step) {
    const float area = ComputeFill(ImageType::Filled, FillMethod::Radial360, 0, float(step) / 20.0f, true).Area();
    EXPECT_GT(area, last) << step;
    last = area;
  }
}

// Checks only the registered field names; no content is loaded and no value is set.
TEST(ImageFill, AFilledImageCanBeSetFromContent) {
  // "type" is the component's own key in content, so the image type has a name of its own.
  const ComponentType* type = TypeRegistry::Instance().Find("Image");
  // Stops the test here if the lookup fails, since the next lines dereference the pointer.
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->FindField("imageType"));
  EXPECT_FALSE(type->FindField("type"));
}

}  // namespace
}  // namespace engine
