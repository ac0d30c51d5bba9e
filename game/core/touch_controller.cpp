// Touches to hub events.
#include "game/core/touch_controller.h"

#include "engine/core/fields.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "game/core/events.h"

namespace game {

void TouchController::OnUpdate() {
  const engine::InputSystem& input = engine::InputSystem::Get();
  for (const engine::Touch& t : input) {
    switch (t.phase) {
      case engine::TouchPhase::Began:
        TouchBegin(t.fingerId);
        break;
      case engine::TouchPhase::Ended:
        TouchEnd(t.fingerId);
        break;
      case engine::TouchPhase::Moved:
      case engine::TouchPhase::Stationary:
        TouchHold(t.fingerId);
        break;
      case engine::TouchPhase::Cancelled:
        break;
    }
  }
}

void TouchController::TouchBegin(int fingerId) {
  // The finger's own pointer decides: a second finger on a button stays out of the fight, and a
  // finger in the arena counts even while another rests on a button.
  if (engine::EventSystem::Get().IsPointerOverElement(fingerId)) return;
  bool& touching = isTouching[fingerId];
  if (touching) return;
  touching = true;
  Events::TouchBegin(fingerId);
}

void TouchController::TouchHold(int fingerId) {
  auto it = isTouching.find(fingerId);
  if (it == isTouching.end() || !it->second) return;
  Events::TouchHold(fingerId);
}

void TouchController::TouchEnd(int fingerId) {
  auto it = isTouching.find(fingerId);
  if (it == isTouching.end() || !it->second) return;
  it->second = false;
  Events::TouchEnd(fingerId);
}

namespace {
const engine::Registration<TouchController> kTouchController("TouchController", [](auto&) {});
}  // namespace

}  // namespace game
