// Safe-area fitting (see brio_resolve_notch.h).
#include "game/ui/brio_resolve_notch.h"

#include <vector>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

namespace game {

// ---- BrioResolveNotch ---------------------------------------------------------------------------

void BrioResolveNotch::OnCreate() {
  panel = GetComponent<engine::RectTransform>();
  if (const engine::RectTransform* p = panel.Get()) {
    // Read before the first Refresh, which overwrites the anchors. Both correction factors are
    // ratios against these values, so capturing them later would lose the authored layout.
    defaultMin = p->anchorMin;
    defaultMax = p->anchorMax;
  }
}

void BrioResolveNotch::OnEnable() { Refresh(); }

void BrioResolveNotch::Refresh() { ApplySafeArea(GetSafeArea()); }

engine::Rect BrioResolveNotch::GetSafeArea() const { return engine::Screen::Get().SafeArea(); }

void BrioResolveNotch::ApplySafeArea(const engine::Rect& r) {
  engine::RectTransform* p = panel.Get();
  if (!p) return;
  const engine::Screen& screen = engine::Screen::Get();
  const float w = float(screen.Width()), h = float(screen.Height());
  // A screen without a size would mean dividing by zero, so the anchors stay as they are.
  if (w <= 0.0f || h <= 0.0f) return;
  // On a 1000 x 2000 screen with a safe area at (0, 100) sized 1000 x 1800, the anchors become (0,
  // 0.05) and (1, 0.95).
  p->anchorMin = {r.x / w, r.y / h};
  p->anchorMax = {(r.x + r.width) / w, (r.y + r.height) / h};
}

engine::Vec2 BrioResolveNotch::GetCorrectionAnchorMin() const {
  const engine::RectTransform* p = panel.Get();
  if (!p) return engine::Vec2(1.0f);
  // Both sides are shifted by 1 because a minimum anchor is commonly 0, where a plain ratio would
  // carry no information. Authored 0 and now 0.05 gives 1 / 1.05, about 0.952. OnStart of
  // BrioNotchDisabler applies the same shift, so the two must change together.
  return {(defaultMin.x + 1.0f) / (p->anchorMin->x + 1.0f), (defaultMin.y + 1.0f) / (p->anchorMin->y + 1.0f)};
}

engine::Vec2 BrioResolveNotch::GetCorrectionAnchorMax() const {
  const engine::RectTransform* p = panel.Get();
  if (!p) return engine::Vec2(1.0f);
  // An axis whose anchor maximum sits at 0 has nothing to stretch: no correction there.
  auto ratio = [](float authored, float now) { return now != 0.0f ? authored / now : 1.0f; };
  return {ratio(defaultMax.x, p->anchorMax->x), ratio(defaultMax.y, p->anchorMax->y)};
}

void BrioResolveNotch::RefreshAll(engine::World& world) {
  std::vector<BrioResolveNotch*> fitted;
  world.FindObjectsOfType(fitted);
  // Disabled panels are passed over; they fit themselves in OnEnable when they come back.
  for (BrioResolveNotch* notch : fitted)
    if (notch->IsActiveAndEnabled()) notch->Refresh();
}

// ---- BrioNotchDisabler --------------------------------------------------------------------------

void BrioNotchDisabler::OnCreate() {
  panel = GetComponent<engine::RectTransform>();
  // A panel set beforehand wins. Otherwise the search starts at the parent object, so a
  // BrioResolveNotch on this same object is not chosen.
  if (!parentNotch)
    if (engine::Transform* up = gameObject().transform().Parent())
      parentNotch = up->gameObject().GetComponentInParent<BrioResolveNotch>();
}

// The parent must have been fitted by now, since its current anchors feed the factors. With the
// parent at 0.05 to 0.95, a child authored 0 to 1 goes to about -0.048 and 1.053, past the
// parent's edges. The factors multiply the child's current anchors, so applying them twice would
// stretch it twice.
void BrioNotchDisabler::OnStart() {
  engine::RectTransform* p = panel.Get();
  const BrioResolveNotch* parent = parentNotch.Get();
  if (!p || !parent) return;
  const engine::Vec2 cMin = parent->GetCorrectionAnchorMin();
  p->anchorMin = cMin * (p->anchorMin.Get() + engine::Vec2(1.0f)) - engine::Vec2(1.0f);
  const engine::Vec2 cMax = parent->GetCorrectionAnchorMax();
  p->anchorMax = cMax * p->anchorMax.Get();
}

namespace {
const engine::Registration<BrioResolveNotch> kBrioResolveNotch("BrioResolveNotch", [](auto& t) {
  t.Operation("Refresh", &BrioResolveNotch::Refresh);
});
const engine::Registration<BrioNotchDisabler> kBrioNotchDisabler("BrioNotchDisabler", [](auto& t) {
  t.Field("parentNotch", &BrioNotchDisabler::parentNotch);
});
}  // namespace

}  // namespace game
