// The hub: the one channel through which the game's components notify each other. One event per
// name, each with one integer argument, created before anything can subscribe and alive until the
// program ends; scene loads never clear them, so a subscription outlives its subscriber's scene
// unless the subscriber drops it (the component bases do that when disabled or destroyed).
//
// Raise an event by calling it: `Events::PlayerHit(step);`. Subscribe through a component base
// (BrioBase, BrioStateBase), which remembers what it subscribed. The four power-bar events have no
// EventName and can be raised and observed, but not subscribed through AddEvent.
// Everything runs on the main thread; the hub takes no locks.
// The events themselves are listed once, in game/core/event_table.inc (and on docs/events.md).
#pragma once

#include <cstdint>
#include <span>

#include "game/core/event_name.h"
#include "game/core/int_action.h"
#include "game/core/int_event.h"

namespace game {

class Events {
 public:
  Events() = delete;

  // Appends a subscription to the event of that name. Names without an event (the keyboard names,
  // unlisted values) and null handlers are ignored.
  static void AddEvent(EventName name, const IntAction& action);
  // Drops every subscription of the pair (subscriber, operation) from that event.
  static void RemoveEvent(EventName name, const IntAction& action);
  // The event of a name, or null for a name that has none.
  static IntEvent* Find(EventName name);

  // Test fixtures only: drops every subscription of every event. Never during a raise.
  static void Reset();

  // Every event, in the order the events are created.
  static std::span<IntEvent* const> All();

  // One member per event of game/core/event_table.inc, named like the event, in creation order.
#define BRIO_EVENT(Name, value, argument, raisedBy) static IntEvent Name;
#define BRIO_UNNAMED_EVENT(Name, argument, raisedBy) static IntEvent Name;
#include "game/core/event_table.inc"
};

}  // namespace game
