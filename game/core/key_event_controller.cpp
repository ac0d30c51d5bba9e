// Registration of the keyboard placeholder component.
#include "game/core/key_event_controller.h"

#include "engine/core/fields.h"

namespace game {
namespace {
const engine::Registration<KeyEventController> kKeyEventController("KeyEventController", [](auto&) {});
}  // namespace
}  // namespace game
