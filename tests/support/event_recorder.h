// Records every hub event raised while it is alive, in order, for tests that check what happened
// and in which order. Only one recorder at a time (it takes the hub's one observer slot).
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/core/int_event.h"

namespace game {

class EventRecorder {
 public:
  struct Entry {
    std::string name;
    int value = 0;
  };

  EventRecorder() { IntEvent::SetObserver(&EventRecorder::Observe, this); }
  ~EventRecorder() { IntEvent::SetObserver(nullptr, nullptr); }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }
  std::vector<Entry> Take() { return std::exchange(entries_, {}); }
  void Clear() { entries_.clear(); }

  // The names in order, only those in `keep` when it is given.
  std::vector<std::string> Names(const std::vector<std::string>& keep = {}) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
      if (!keep.empty() && std::find(keep.begin(), keep.end(), e.name) == keep.end()) continue;
      out.push_back(e.name);
    }
    return out;
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const Entry& e : entries_) n += e.name == name;
    return n;
  }
  // The values of one event, in order.
  std::vector<int> Values(const std::string& name) const {
    std::vector<int> out;
    for (const Entry& e : entries_)
      if (e.name == name) out.push_back(e.value);
    return out;
  }

 private:
  static void Observe(void* self, const IntEvent& event, int32_t value) {
    static_cast<EventRecorder*>(self)->entries_.push_back({event.Name(), value});
  }
  std::vector<Entry> entries_;
};

}  // namespace game
