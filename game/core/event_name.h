// The identifiers of the hub's events. The values are fixed, gaps included: lists of event names set
// in scene files (particle and text triggers) store them by value, so a value never changes meaning.
// The keyboard names (100 and up) have no event behind them; subscribing one changes nothing.
// Add or change an event in game/core/event_table.inc only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// The names and values are those of game/core/event_table.inc, in its order.
enum class EventName : int32_t {
#define BRIO_EVENT(Name, value, argument, raisedBy) Name = value,
#define BRIO_KEY_NAME(Name, value) Name = value,
#include "game/core/event_table.inc"
};

// The enumeration name ("PlayerHit"), or the decimal value for a value that has no name.
std::string ToString(EventName name);
// The value of an enumeration name; false when there is none by that name (scene files and scripts
// may name events by text).
bool ParseEventName(std::string_view text, EventName& out);

}  // namespace game
