// Screen-space canvases and canvas groups.
//
// A topmost canvas covers the whole screen. Its units are pixels divided by its scale factor; with
// ScaleWithScreenSize the factor fits the reference resolution to the screen, matching the width
// (matchWidthOrHeight 0), the height (1) or a blend of the two in between (a geometric mean, so a
// screen twice as wide and half as tall as the reference keeps the scale at 0.5). A canvas below
// another canvas lays out like any element and only matters for draw order: with overrideSorting
// it and its subtree take its own sortingOrder, otherwise they stay in the parent canvas's order.
// Canvases with a higher sortingOrder are drawn over (and hit before) lower ones; equal orders keep
// the order the canvases were enabled in.
//
// A canvas group changes everything below it: alpha multiplies down the hierarchy, interactable
// false turns buttons below it off, blocksRaycasts false lets touches pass through its elements.
// ignoreParentGroups stops the groups above it from having a say.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class Canvas final : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixelSize only
  int sortingOrder = 0;
  bool overrideSorting = false;

  // Pixels per canvas unit, of the topmost canvas above (or this one).
  float ScaleFactor() const;
  bool IsRootCanvas() const;
  Canvas* RootCanvasOf() const;
  // The sorting order this canvas draws with: its own when it is a topmost canvas or overrides
  // sorting, else that of the canvas above it.
  int EffectiveSortingOrder() const;
  // Between screen pixels and this canvas's units (origin at its lower-left corner) of a topmost canvas.
  Vec2 ScreenToCanvas(Vec2 screenPoint) const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;

  // The space a topmost canvas covers: the whole screen, at its scale factor, pivot in the middle,
  // whatever its own RectTransform says.
  UiSpace CoveredSpace() const;

  // The factor for a screen of this size with this canvas's own settings.
  float ScaleFactorFor(Vec2 screenSize) const;

  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EventSystem;
  int enableSerial_ = 0;  // enable order, for canvases of equal sorting order
};

class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the canvas groups at and above an object say about it (enabled groups on active objects).
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

}  // namespace engine
