// Canvas-group alpha from animation events (see canvas_group_events.h).
#include "game/ui/canvas_group_events.h"

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace game {

// Both methods act on the canvas group of their own object, looked up on each call, and do nothing
// when it has none. They are registered as operations so that animation events can reach them by
// name.
void CanvasGroupEvents::Show() {
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = 1.0f;
}

void CanvasGroupEvents::Hide() {
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
}

namespace {
const engine::Registration<CanvasGroupEvents> kCanvasGroupEvents("CanvasGroupEvents", [](auto& t) {
  t.Operation("Show", &CanvasGroupEvents::Show);
  t.Operation("Hide", &CanvasGroupEvents::Hide);
});
}  // namespace

}  // namespace game
