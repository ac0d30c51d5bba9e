// The subscription bookkeeping of the game's component bases: every handler a component subscribes
// goes through here, is remembered, and is dropped again in one step when the component's life in
// the scene (or the animation state) ends.
#pragma once

#include <vector>

#include "game/core/event_name.h"
#include "game/core/int_action.h"

namespace game {

// One remembered subscription. Equal when both the name and the (subscriber, operation) pair match.
struct EventRegistry {
  EventName name{};
  IntAction action;
  bool operator==(const EventRegistry& other) const { return name == other.name && action == other.action; }
};

class EventRegistrations {
 public:
  // Remembers the subscription, then makes it on the hub. A null handler does nothing at all; a name
  // without an event is remembered but changes nothing on the hub.
  void AddEvent(EventName name, const IntAction& action);
  // Forgets the first equal record, then drops every subscription of the pair from that event.
  void RemoveEvent(EventName name, const IntAction& action);
  // Drops every remembered subscription from the hub, in order, and forgets them all. Safe inside a
  // raise, also of one of the events concerned: the raise goes on with the list it began with.
  void RemoveAllEvents();
  // One debug-log line per record: "Event name: <name>, action: <operation>".
  void PrintAllRegisteredEvents() const;

  const std::vector<EventRegistry>& EventList() const { return eventList; }
  bool SafeToGo() const { return safeToGo; }

 protected:
  // The drop step of the bases: drops everything unless it has been dropped since the last AddEvent.
  void DropEvents();

  std::vector<EventRegistry> eventList;
  // True once the subscriptions have been dropped; any new subscription clears it again, so each
  // disable drops what the enable before it subscribed.
  bool safeToGo = false;
};

}  // namespace game
