// Canvas scaling and canvas-group rules.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"

namespace engine {
namespace {

// Answers scale, sorting and group questions by climbing the transform parents anew on each call,
// so the results follow the current hierarchy and settings. Scale comes from the topmost canvas
// and the screen size, sorting order from the nearest canvas that decides it. Canvases join the
// event system while enabled, and GroupStateOf folds the groups above an object into one state
// that buttons check.
const Registration<Canvas> kCanvas("Canvas", [](auto& t) {
  t.Field("scaleMode", &Canvas::scaleMode);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("scaleFactor", &Canvas::scaleFactor);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
});

const Registration<CanvasGroup> kCanvasGroup("CanvasGroup", [](auto& t) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
});

}  // namespace

float Canvas::ScaleFactorFor(Vec2 screen) const {
  // The result is used as a divisor, so a zero or negative factor becomes 1.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending the logarithms gives the geometric mean: a 2160x1920 screen against 1080x1920 has
  // logs 1 and 0, so a match of 0.5 gives 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Canvas* Canvas::RootCanvasOf() const {
  Canvas* root = const_cast<Canvas*>(this);
  // Climbs to the very top, so the last canvas found wins, whether or not it is enabled.
  for (const Transform* t = transform().Parent(); t; t = t->Parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::IsRootCanvas() const { return RootCanvasOf() == this; }

float Canvas::ScaleFactor() const {
  const Canvas* root = RootCanvasOf();
  return root->ScaleFactorFor(world().GetSystem<Screen>().Size());
}

int Canvas::EffectiveSortingOrder() const {
  for (const Transform* t = &transform(); t; t = t->Parent()) {
    const Canvas* c = t->gameObject().GetComponent<Canvas>();
    // A canvas of order 5 without overrideSorting, directly below a topmost one of order 2, gets
    // 2.
    if (c && (c->overrideSorting || c->IsRootCanvas())) return c->sortingOrder;
  }
  return sortingOrder;
}

UiSpace Canvas::CoveredSpace() const {
  const Vec2 screen = world().GetSystem<Screen>().Size();
  // Uses this canvas's own settings, so it holds for a topmost canvas only. At factor 2, a
  // 2160x3840 screen gives 1080x1920 units, running from -540 and -960 around the screen's middle.
  const float s = ScaleFactorFor(screen);
  const Vec2 units = screen / s;
  UiSpace space;
  space.local = Rect(-units.x * 0.5f, -units.y * 0.5f, units.x, units.y);
  space.origin = screen * 0.5f;
  space.scale = Vec2(s);
  return space;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / ScaleFactor(); }

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * ScaleFactor(); }

// The interface below a canvas is counted apart from the 3D scene's changes (World::MarkedVersion),
// from its first activation on, whether or not it is enabled.
void Canvas::OnCreate() { gameObject().MarkSubtree(true); }

void Canvas::OnDestroy() { gameObject().MarkSubtree(false); }

// Each enabling takes a new serial, so a canvas switched off and on moves behind the others in
// enable order.
void Canvas::OnEnable() { world().GetSystem<EventSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
  if (EventSystem* events = world().FindSystem<EventSystem>()) events->RemoveCanvas(*this);
}

GroupState GroupStateOf(const GameObject& object) {
  GroupState state;
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    // A disabled group is passed over whole, its ignoreParentGroups included.
    if (!g || !g->Enabled()) continue;
    state.alpha *= g->alpha;
    state.interactable = state.interactable && g->interactable;
    state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
    // Comes after the group's own values are applied: only the groups above it are cut off.
    if (g->ignoreParentGroups) break;
  }
  return state;
}

}  // namespace engine
