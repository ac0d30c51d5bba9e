// The hub's multicast event: copy-on-write subscription lists (see int_event.h for the rules).
#include "game/core/int_event.h"

#include <algorithm>

namespace game {

constinit engine::LifeBlock action_detail::gImmortal{};

namespace {
IntEvent::Observer gObserver = nullptr;
void* gObserverContext = nullptr;
}  // namespace

void IntEvent::SetObserver(Observer observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

IntEvent::~IntEvent() {
  delete current_;
  delete spare_;
}

void IntEvent::Invoke(int32_t value) {
  if (gObserver) gObserver(gObserverContext, *this, value);
  List* list = current_;
  if (!list) return;
  ++list->walkers;
  // The list being walked is never edited (edits copy it first), so indexing it stays valid.
  const IntAction* items = list->items.data();
  const size_t n = list->items.size();
  for (size_t i = 0; i < n; ++i) {
    const IntAction& a = items[i];
    if (!a.Alive()) {
      deadSeen_ = true;
      continue;
    }
    a(value);
  }
  --list->walkers;
  if (list != current_) {
    if (list->walkers == 0) Retire(list);
  } else if (deadSeen_ && list->walkers == 0) {
    PruneDead();
  }
}

IntEvent::List& IntEvent::Writable() {
  if (!current_) {
    current_ = spare_ ? spare_ : new List;
    spare_ = nullptr;
    return *current_;
  }
  if (current_->walkers == 0) return *current_;
  // Being walked: the walkers keep this one and retire it when they are done.
  List* copy = spare_ ? spare_ : new List;
  spare_ = nullptr;
  copy->items = current_->items;
  ++copies_;
  current_ = copy;
  return *current_;
}

void IntEvent::Retire(List* list) {
  list->items.clear();  // lets go of the subscribers' life blocks
  if (!spare_) {
    spare_ = list;
  } else {
    delete list;
  }
}

void IntEvent::PruneDead() {
  deadSeen_ = false;
  auto& items = current_->items;
  items.erase(std::remove_if(items.begin(), items.end(), [](const IntAction& a) { return !a.Alive(); }), items.end());
}

void IntEvent::Add(const IntAction& action) {
  if (!action) return;
  Writable().items.push_back(action);
}

void IntEvent::Remove(const IntAction& action) {
  if (!current_ || !Contains(action)) return;
  auto& items = Writable().items;
  items.erase(std::remove(items.begin(), items.end(), action), items.end());
}

void IntEvent::Clear() {
  if (!current_) return;
  Writable().items.clear();
  deadSeen_ = false;
}

int IntEvent::Count() const {
  if (!current_) return 0;
  return int(
      std::count_if(current_->items.begin(), current_->items.end(), [](const IntAction& a) { return a.Alive(); }));
}

bool IntEvent::Contains(const IntAction& action) const {
  if (!current_) return false;
  return std::find(current_->items.begin(), current_->items.end(), action) != current_->items.end();
}

}  // namespace game
