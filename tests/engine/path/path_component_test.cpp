// The path as content holds it: a scene object tagged "Path" with a BezierPath component, queried in
// world space; a malformed path refuses its scene with the place of the fault.
#include "engine/path/path_component.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

std::string ArenaWith(const std::string& points) {
  return R"({"objects": [{"name": "Path", "tag": "Path", "position": [100, 0, 50], "rotation": [0, 90, 0],
             "scale": [2, 2, 2], "components": [{"type": "BezierPath", "points": )" +
         points + "}]}]}";
}

TEST(BezierPathComponent, LoadsFromASceneAndAnswersInWorldSpace) {
  testsupport::TempDir content;
  std::filesystem::create_directory(content / "scenes");
  // The 10 x 10 square of straight edges, in the object's space.
  testsupport::WriteFile(content / "scenes/Arena.json", ArenaWith(R"([
      {"position": [0, 0, 0], "in": [0, 0, 3.3333333], "out": [3.3333333, 0, 0]},
      {"position": [10, 0, 0], "in": [-3.3333333, 0, 0], "out": [0, 0, 3.3333333]},
      {"position": [10, 0, 10], "in": [0, 0, -3.3333333], "out": [-3.3333333, 0, 0]},
      {"position": [0, 0, 10], "in": [3.3333333, 0, 0], "out": [0, 0, -3.3333333]}])"));
  World world(WorldOptions{content.Path()});
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  GameObject* holder = world.FindWithTag("Path");
  ASSERT_NE(holder, nullptr);
  const auto* arena = holder->GetComponent<BezierPathComponent>();
  ASSERT_NE(arena, nullptr);

  // Scaled by 2, turned 90 degrees about up (+X becomes -Z), moved to (100, 0, 50).
  EXPECT_NEAR(arena->Length(), 80.0f, 1e-3f);
  const Vec3 p = arena->PointAtDistance(10.0f);  // halfway along the first edge
  EXPECT_NEAR(glm::distance(p, Vec3(100, 0, 40)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(arena->DirectionAtDistance(10.0f), Vec3(0, 0, -1)), 0.0f, 1e-4f);
  EXPECT_NEAR(arena->ClosestDistance({101, 3, 42}), 8.0f, 1e-3f);
  EXPECT_NEAR(arena->ClosestDistance(arena->PointAtDistance(-6.0f)), 74.0f, 1e-3f);
  BezierPath::Walker walker;
  for (float d : {10.0f, 10.0f, 33.5f}) {
    const BezierPath::Spot spot = arena->SpotAtDistance(d, walker);
    EXPECT_EQ(spot.point, arena->PointAtDistance(d)) << d;
    EXPECT_EQ(spot.direction, arena->DirectionAtDistance(d)) << d;
  }

  // The object's scale is kept with its world matrix: rescaled, the path answers at the new size.
  holder->transform().SetLocalScale(Vec3(3.0f));
  EXPECT_NEAR(arena->Length(), 120.0f, 1e-3f);
  EXPECT_NEAR(glm::distance(arena->PointAtDistance(15.0f), Vec3(100, 0, 35)), 0.0f, 1e-3f);
}

TEST(BezierPathComponent, AMalformedPathRefusesTheSceneWithItsPlace) {
  testsupport::TempDir content;
  std::filesystem::create_directory(content / "scenes");
  testsupport::WriteFile(content / "scenes/Arena.json", ArenaWith(R"([[0, 0, 0], [10, 0], [10, 0, 10]])"));
  World world(WorldOptions{content.Path()});
  LogCapture log;
  EXPECT_FALSE(world.LoadSceneNow("Arena"));
  EXPECT_TRUE(log.Contains("/objects/0/components/0/points/1: expected [x, y, z]")) << log.All();
}

}  // namespace
}  // namespace engine
