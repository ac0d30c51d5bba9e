// Fitting the interface into the phone's safe area (the part of the screen no notch, rounded corner
// or home bar covers). BrioResolveNotch sits on a full-screen panel and sets its anchors to the
// safe area each time it is enabled (or when Refresh is called); BrioNotchDisabler sits on a child
// of such a panel that should still cover the whole screen (a background) and stretches its anchors
// back out by the same correction on its first frame. Neither follows a later change of the safe
// area by itself: whoever changes it calls Refresh (docs/screens-fitting.md).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/rect.h"

namespace engine {
class RectTransform;
class World;
}  // namespace engine

namespace game {

class BrioResolveNotch : public engine::Component {
 public:
  engine::Handle<engine::RectTransform> panel;  // its own rectangle
  engine::Vec2 defaultMin{0.0f};                // the anchors as authored
  engine::Vec2 defaultMax{1.0f};

  void Refresh();
  // The screen's current safe area in pixels (x, y, width, height; origin bottom-left).
  engine::Rect GetSafeArea() const;
  // Replaces the panel's anchors with the rectangle as fractions of the screen.
  void ApplySafeArea(const engine::Rect& r);
  engine::Vec2 GetCorrectionAnchorMin() const;
  engine::Vec2 GetCorrectionAnchorMax() const;

  // Refresh on every fitted panel of the world, for a platform whose safe area just changed.
  static void RefreshAll(engine::World& world);

  void OnCreate() override;
  void OnEnable() override;
};

class BrioNotchDisabler : public engine::Component {
 public:
  engine::Handle<BrioResolveNotch> parentNotch;  // the fitted panel above; the nearest one when not set
  engine::Handle<engine::RectTransform> panel;

  void OnCreate() override;
  void OnStart() override;
};

}  // namespace game
