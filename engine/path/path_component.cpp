// The path component's world-space queries and its registration. A path field reads the control
// points' JSON (BezierPath::FromJson), so a loaded path has its arc-length table ready.
#include "engine/path/path_component.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/transform.h"

namespace engine {

// Only this file registers a BezierPath field; a second user would move this codec to a header.
template <>
struct FieldCodec<BezierPath> {
  static const char* Kind() { return "bezier path"; }
  static bool Read(BezierPath& path, const nlohmann::json& j, LoadContext& ctx) {
    std::string place, error;
    auto loaded = BezierPath::FromJson(j, place, error);
    if (!loaded) {
      const std::string base = ctx.place;
      ctx.place = base + place;
      ctx.Fail(error);
      ctx.place = base;
      return false;
    }
    path = std::move(*loaded);
    return true;
  }
  static nlohmann::json Show(const BezierPath& path) { return path.ToJson(); }
};

namespace {
const Registration<BezierPathComponent> kBezierPath("BezierPath",
                                                    [](auto& t) { t.Field("points", &BezierPathComponent::path); });
}  // namespace

float BezierPathComponent::Scale() const {
  // Asked at every lookup, and the path's object hardly ever moves: worked out once per version of
  // its world matrix (the x axis's length, as LossyScale gives it).
  const Transform& t = transform();
  const Mat4& m = t.LocalToWorld();
  if (scaleVersion_ != t.WorldVersion()) {
    const float s = glm::length(Vec3(m[0]));
    scale_ = s > 0.0f && std::isfinite(s) ? s : 1.0f;
    scaleVersion_ = t.WorldVersion();
  }
  return scale_;
}

float BezierPathComponent::Length() const { return path.Length() * Scale(); }

Vec3 BezierPathComponent::PointAtDistance(float distance) const {
  return transform().TransformPoint(path.PointAtDistance(distance / Scale()));
}

Vec3 BezierPathComponent::DirectionAtDistance(float distance) const {
  return glm::normalize(transform().TransformDirection(path.DirectionAtDistance(distance / Scale())));
}

BezierPath::Spot BezierPathComponent::SpotAtDistance(float distance, BezierPath::Walker& walker) const {
  const BezierPath::Spot local = path.SpotAtDistance(distance / Scale(), walker);
  const Transform& t = transform();
  return {t.TransformPoint(local.point), glm::normalize(t.TransformDirection(local.direction))};
}

float BezierPathComponent::ClosestDistance(const Vec3& worldPoint) const {
  return path.ClosestDistance(transform().InverseTransformPoint(worldPoint)) * Scale();
}

}  // namespace engine
