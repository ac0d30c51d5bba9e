// The 2D layout of an interface object. The object's Transform keeps the hierarchy, the active state
// and the local scale (x and y scale the element about its pivot, and its children with it); its
// position and rotation play no part in the interface. The rectangle is worked out from the parent's
// rectangle each time it is asked for, so it is never stale:
//   anchor corners  = parent min + anchorMin/anchorMax x parent size
//   size            = (anchor max corner - anchor min corner) + sizeDelta
//   pivot position  = anchor min corner + (anchor span x pivot) + anchoredPosition
// An object under a canvas without a RectTransform passes its parent's rectangle through unchanged.
// The five values are Watched (engine/core/watched.h): they read like Vec2s, a part of one changes
// through Edit() (`rect->anchoredPosition.Edit().x += 5.0f`) or a whole-value assignment.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/watched.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

// Where an element sits: points of its local rectangle (own units, relative to its pivot) map to
// screen pixels as origin + scale x point.
struct UiSpace {
  Rect local;
  Vec2 origin{0.0f};
  Vec2 scale{1.0f};

  Rect ScreenRect() const;
  Vec2 ToScreen(Vec2 localPoint) const { return origin + scale * localPoint; }
  // The child space of a RectTransform with these values and local scale.
  UiSpace Child(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta,
                Vec2 localScale) const;
};

class RectTransform final : public Component {
  ChangeMark mark_;

 public:
  // The five values share one change notice (see engine/core/watched.h): assigning new bytes to any
  // of them moves Version() on, so whatever keeps work derived from the rectangle compares one number.
  Watched<Vec2> anchorMin{mark_, Vec2(0.5f)};
  Watched<Vec2> anchorMax{mark_, Vec2(0.5f)};
  Watched<Vec2> pivot{mark_, Vec2(0.5f)};
  Watched<Vec2> anchoredPosition{mark_, Vec2(0.0f)};
  Watched<Vec2> sizeDelta{mark_, Vec2(100.0f)};

  // Moves on with every change of the five values above (never 0).
  uint32_t Version() const { return mark_.Version(); }
  const ChangeMark& Mark() const { return mark_; }

  // The space of this element (pivot-relative rectangle and its map to the screen).
  UiSpace Space() const;
  // Unity-style local rectangle: relative to the pivot, in the element's own units.
  Rect LocalRect() const { return Space().local; }
  Vec2 Size() const { return LocalRect().Size(); }
  // The rectangle on screen in pixels, the scales of this element and its parents applied.
  Rect ScreenRect() const { return Space().ScreenRect(); }
  // The same rectangle in the units of its root canvas (origin at the canvas's lower-left corner).
  Rect CanvasRect() const;
  // The nearest canvas at or above this object, and the topmost one (the one that sets the scale).
  Canvas* GetCanvas() const;
  Canvas* RootCanvas() const;

  // Sets sizeDelta so that the element has this size on one axis (0 x, 1 y) with its current anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
};

// The space of any object: its RectTransform's, or its parent's passed through. The screen itself,
// in pixels, stands above the topmost canvas (and above objects under no canvas at all).
UiSpace SpaceOf(const GameObject& object);

}  // namespace engine
