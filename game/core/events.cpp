// The hub's events, their lookup by value and by name: all expanded from game/core/event_table.inc.
#include "game/core/events.h"

#include <array>

namespace game {

// constinit demands constant initialization, so every event exists before dynamic initializers run
// and a subscription made from one cannot reach an unconstructed event.
#define BRIO_EVENT(Name, value, argument, raisedBy) constinit IntEvent Events::Name{#Name, value};
// The -1 marks an event without an EventName; Find rejects negative values, so this event can only
// be reached through its member or All().
#define BRIO_UNNAMED_EVENT(Name, argument, raisedBy) constinit IntEvent Events::Name{#Name, -1};
#include "game/core/event_table.inc"

namespace {

// In creation order.
constexpr IntEvent* kAll[] = {
#define BRIO_EVENT(Name, value, argument, raisedBy) &Events::Name,
#define BRIO_UNNAMED_EVENT(Name, argument, raisedBy) &Events::Name,
#include "game/core/event_table.inc"
};

// One slot more than the highest value: events valued 0, 3 and 7 would give 8 slots, with gaps at
// the values in between.
constexpr int32_t kSlots = [] {
  int32_t highest = -1;
#define BRIO_EVENT(Name, value, argument, raisedBy) highest = value > highest ? value : highest;
#include "game/core/event_table.inc"
  return highest + 1;
}();

// A new event takes a free value below the keyboard names.
constexpr bool kValuesFree = [] {
  std::array<bool, size_t(kSlots)> taken{};
  bool ok = true;
// Tests the slot before marking it, so the second event with a given value turns ok false, and it
// stays false for the rest of the table.
#define BRIO_EVENT(Name, value, argument, raisedBy)                                        \
  ok = ok && value >= 0 && value < int32_t(EventName::KeyEventA) && !taken[size_t(value)]; \
  taken[size_t(value)] = true;
#include "game/core/event_table.inc"
  return ok;
}();
static_assert(kValuesFree, "two events share a value, or a value is negative or among the keyboard names");

// Index by EventName value; null for the gaps.
constexpr std::array<IntEvent*, size_t(kSlots)> kByValue = [] {
  std::array<IntEvent*, size_t(kSlots)> table{};
#define BRIO_EVENT(Name, value, argument, raisedBy) table[size_t(value)] = &Events::Name;
#include "game/core/event_table.inc"
  return table;
}();

struct NameEntry {
  EventName value;
  const char* text;
};

constexpr NameEntry kNames[] = {
#define BRIO_EVENT(Name, value, argument, raisedBy) {EventName::Name, #Name},
#define BRIO_KEY_NAME(Name, value) {EventName::Name, #Name},
#include "game/core/event_table.inc"
};

}  // namespace

std::span<IntEvent* const> Events::All() { return kAll; }

// The bounds test must come before the indexing. Keyboard names always fall past the end, because
// the assertion above keeps event values below KeyEventA; a gap inside the table yields its null
// entry.
IntEvent* Events::Find(EventName name) {
  const auto v = int32_t(name);
  if (v < 0 || v >= kSlots) return nullptr;
  return kByValue[size_t(v)];
}

void Events::AddEvent(EventName name, const IntAction& action) {
  if (IntEvent* e = Find(name)) e->Add(action);
}

void Events::RemoveEvent(EventName name, const IntAction& action) {
  if (IntEvent* e = Find(name)) e->Remove(action);
}

void Events::Reset() {
  for (IntEvent* e : kAll) e->Clear();
}

std::string ToString(EventName name) {
  for (const NameEntry& n : kNames)
    if (n.value == name) return n.text;
  return std::to_string(int32_t(name));
}

// The match is exact, including case, and out is left untouched on failure. Keyboard names parse
// successfully too, although Find returns null for them.
bool ParseEventName(std::string_view text, EventName& out) {
  for (const NameEntry& n : kNames) {
    if (text == n.text) {
      out = n.value;
      return true;
    }
  }
  return false;
}

}  // namespace game
