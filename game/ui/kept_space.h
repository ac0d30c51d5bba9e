// An interface object's layout space (engine::SpaceOf), kept between frames for a caller that asks
// for the same object every frame (a hit label standing at an arena point asks for its parent's).
// SpaceOf walks up to the topmost canvas and lays the chain out again on every call; the kept one is
// given back while nothing it was worked out from changed: the hierarchy (World::HierarchyVersion:
// parents, components, activity), each RectTransform's values on the way (RectTransform::Version),
// each object's local scale, and the screen size and scaling settings of the canvas it starts from.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class KeptSpace {
 public:
  // SpaceOf(object), from the kept answer when it still holds.
  const engine::UiSpace& Of(const engine::GameObject& object);

 private:
  // The chains of interface trees are short; a deeper one is laid out afresh on every call.
  static constexpr int kMaxLinks = 8;
  struct Link {
    const engine::Transform* transform = nullptr;
    const engine::RectTransform* rect = nullptr;  // null: the object passes its parent's space on
    uint32_t version = 0;
    engine::Vec3 scale{1.0f};
  };
  struct CanvasInputs {
    engine::Vec2 screen{0.0f};
    engine::CanvasScaleMode mode = engine::CanvasScaleMode::ScaleWithScreenSize;
    engine::Vec2 referenceResolution{0.0f};
    float match = 0.0f;
    float factor = 0.0f;
    bool operator==(const CanvasInputs&) const = default;
  };
  bool Holds(const engine::GameObject& object) const;
  void Take(const engine::GameObject& object);
  CanvasInputs InputsOf(const engine::GameObject& object) const;

  bool valid_ = false;
  bool chained_ = false;  // the chain fits in links_ (else every call lays out afresh)
  const engine::GameObject* object_ = nullptr;
  uint64_t hierarchy_ = 0;
  int count_ = 0;
  std::array<Link, kMaxLinks> links_{};
  const engine::Canvas* canvas_ = nullptr;  // the topmost canvas the chain starts from, if any
  CanvasInputs inputs_;
  engine::UiSpace space_;
};

}  // namespace game
