// Rectangle layout: walks from the topmost canvas down to the element.
#include "engine/ui/rect_transform.h"

#include <array>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

// Turns anchors, pivots, offsets and scales into rectangles on screen. SpaceOf climbs the parents
// to find the topmost canvas, then applies UiSpace::Child for each RectTransform on the way back
// down. The rectangle queries build on that result, and CanvasRect converts its pixels into the
// root canvas's units.
const Registration<RectTransform> kRectTransform("RectTransform", [](auto& t) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
});

// Interface trees are shallow; only this many levels above an element take part in its layout.
constexpr int kMaxDepth = 64;

}  // namespace

// A negative scale swaps the mapped corners, so they are sorted again to keep width and height
// from turning negative.
Rect UiSpace::ScreenRect() const {
  const Vec2 a = ToScreen(local.Min());
  const Vec2 b = ToScreen(local.Max());
  return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

UiSpace UiSpace::Child(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta,
                       Vec2 localScale) const {
  const Vec2 parentMin = local.Min();
  const Vec2 parentSize = local.Size();
  const Vec2 cornerMin = parentMin + anchorMin * parentSize;
  const Vec2 cornerMax = parentMin + anchorMax * parentSize;
  // Parent x from -100 to 100, anchors 0 and 1, sizeDelta -20, pivot 0.5: size 180, pivot at 0,
  // local x from -90 to 90.
  const Vec2 size = cornerMax - cornerMin + sizeDelta;
  const Vec2 pivotAt = cornerMin + (cornerMax - cornerMin) * pivot + anchoredPosition;
  UiSpace child;
  child.local = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
  // The pivot is still in the parent's units, so the parent's map places it; the child's own scale
  // never moves its pivot.
  child.origin = ToScreen(pivotAt);
  child.scale = scale * localScale;
  return child;
}

UiSpace SpaceOf(const GameObject& object) {
  // Collect the chain up to the topmost canvas, then lay it out top down.
  std::array<const GameObject*, kMaxDepth> chain{};
  int n = 0;
  int top = -1;  // index in chain of the topmost canvas
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    if (n == kMaxDepth) break;  // a canvas above this depth is not reached: laid out from the screen
    chain[size_t(n)] = &o;
    // Overwritten by each canvas higher up, so the last one found is the topmost.
    if (o.GetComponent<Canvas>()) top = n;
    ++n;
  }

  UiSpace space;
  int start = n - 1;
  if (top >= 0) {
    space = chain[size_t(top)]->GetComponent<Canvas>()->CoveredSpace();
    // Starts below the canvas: its own RectTransform is not applied, CoveredSpace stands in for
    // it.
    start = top - 1;
  } else {
    const Screen& screen = object.world().GetSystem<Screen>();
    space.local = Rect(0.0f, 0.0f, float(screen.Width()), float(screen.Height()));
  }
  for (int i = start; i >= 0; --i) {
    const GameObject& o = *chain[size_t(i)];
    const RectTransform* rt = o.GetComponent<RectTransform>();
    // Skips the object's local scale as well, not just its rectangle.
    if (!rt) continue;
    const Vec3& ls = o.transform().LocalScale();
    space = space.Child(rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta, Vec2(ls.x, ls.y));
  }
  return space;
}

UiSpace RectTransform::Space() const { return SpaceOf(gameObject()); }

Rect RectTransform::CanvasRect() const {
  const Rect px = ScreenRect();
  const Canvas* root = RootCanvas();
  if (!root) return px;
  const Vec2 min = root->ScreenToCanvas(px.Min());
  const Vec2 max = root->ScreenToCanvas(px.Max());
  return Rect::FromMinMax(min, max);
}

Canvas* RectTransform::GetCanvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  for (const Transform* t = &transform(); t; t = t->Parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis != 0 && axis != 1) return;
  const Transform* parent = transform().Parent();
  const Vec2 parentSize = parent ? SpaceOf(parent->gameObject()).local.Size() : Vec2(0.0f);
  Vec2 delta = sizeDelta;
  // Solves Child's size formula for sizeDelta: size 180 in a parent 200 wide with anchors 0 and 1
  // gives -20. The other axis keeps its value.
  delta[axis] = size - (anchorMax.Get()[axis] - anchorMin.Get()[axis]) * parentSize[axis];
  sizeDelta = delta;
}

}  // namespace engine
