// The tired text's flight (see tired_text_event.h).
#include "game/feedback/tired_text_event.h"

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"

namespace game {

void TiredTextEvent::Begin() {
  tw.Kill(false);
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->anchoredPosition = {defaultAnchoredPos.x, defaultAnchoredPos.y};
}

void TiredTextEvent::MoveToTarget() {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect || !target) return;
  // Interface elements are placed by their rectangles: fly the text's pivot onto the centre of the
  // target's rectangle on screen, expressed in the text's own anchored units.
  const engine::UiSpace space = rect->Space();
  const engine::Vec2 pivotOnScreen = space.ToScreen({0.0f, 0.0f});
  const engine::Vec2 targetOnScreen = engine::SpaceOf(*target).ScreenRect().Center();
  // Anchored positions are in the parent's units.
  const engine::Transform* parent = transform().Parent();
  const engine::Vec2 parentScale = parent ? engine::SpaceOf(parent->gameObject()).scale : space.scale;
  const engine::Vec2 scale = glm::max(parentScale, engine::Vec2(1e-6f));
  const engine::Vec2 destination = rect->anchoredPosition.Get() + (targetOnScreen - pivotOnScreen) / scale;
  tw = engine::Tweens::AnchorPos(*rect, destination, duration).SetEase(engine::Ease::OutBack).SetRealTime();
}

namespace {
const engine::Registration<TiredTextEvent> kTiredTextEvent("TiredTextEvent", [](auto& t) {
  t.Field("target", &TiredTextEvent::target);
  t.Field("duration", &TiredTextEvent::duration);
  t.Field("defaultAnchoredPos", &TiredTextEvent::defaultAnchoredPos);
  t.Operation("Begin", &TiredTextEvent::Begin);
  t.Operation("MoveToTarget", &TiredTextEvent::MoveToTarget);
});
}  // namespace

}  // namespace game
