// Remembered hub subscriptions of the component bases.
#include "game/core/event_registry.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/events.h"

namespace game {

void EventRegistrations::AddEvent(EventName name, const IntAction& action) {
  if (!action) return;
  eventList.push_back(EventRegistry{name, action});
  safeToGo = false;
  Events::AddEvent(name, action);
}

void EventRegistrations::RemoveEvent(EventName name, const IntAction& action) {
  const EventRegistry record{name, action};
  auto it = std::find(eventList.begin(), eventList.end(), record);
  if (it != eventList.end()) eventList.erase(it);
  Events::RemoveEvent(name, action);
}

void EventRegistrations::RemoveAllEvents() {
  // Take the list first: a drop never calls back into this component, but keep the walk safe anyway.
  std::vector<EventRegistry> records;
  records.swap(eventList);
  for (const EventRegistry& r : records) Events::RemoveEvent(r.name, r.action);
  records.clear();
  if (eventList.empty()) eventList.swap(records);  // keep the capacity for the next enable
}

void EventRegistrations::PrintAllRegisteredEvents() const {
  for (const EventRegistry& r : eventList)
    engine::Log::Info("Event name: {}, action: {}", ToString(r.name), r.action.OperationName());
}

void EventRegistrations::DropEvents() {
  if (safeToGo) return;
  RemoveAllEvents();
  safeToGo = true;
}

}  // namespace game
