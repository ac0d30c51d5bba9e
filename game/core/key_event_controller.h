// A component without behaviour, kept so scenes that hold it load. No key press reaches the hub: the
// keyboard names of EventName have no event behind them. The desktop's debug shortcuts live in the
// debug overlay, which calls the operations they stand for by name.
#pragma once

#include "engine/core/component.h"

namespace game {

class KeyEventController : public engine::Component {};

}  // namespace game
