// A multicast event with one 32-bit integer argument: an ordered list of handlers called one after
// another, synchronously, on the main thread.
//
// The snapshot rule: a raise walks the list as it stood when the raise began. A handler may add or
// drop handlers of the event being raised (its own included); the change takes effect from the next
// raise. Handlers may raise other events (or this one again); those run to completion inside the
// outer raise. Handlers of destroyed subscribers are skipped and pruned later.
//
// Cost: a raise allocates nothing and copies nothing. The first change made while the list is being
// walked copies the list once (the walkers keep the old one); further changes in the same raise edit
// the copy in place. Retired lists are kept for reuse, so even a handler that drops and re-adds
// itself every raise stops allocating after the first time.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/int_action.h"

namespace game {

class IntEvent {
 public:
  // Called before the handlers of every raise of every event (the headless trace listens here).
  using Observer = void (*)(void* context, const IntEvent& event, int32_t value);

  // `name` is the event's enumeration name, `id` its EventName value (-1 for the unnamed events).
  constexpr IntEvent(const char* name, int32_t id) : name_(name), id_(id) {}
  ~IntEvent();
  IntEvent(const IntEvent&) = delete;
  IntEvent& operator=(const IntEvent&) = delete;

  // Raises the event.
  void operator()(int32_t value) { Invoke(value); }
  void Invoke(int32_t value);

  // Appends a subscription; a null handler is ignored. The same pair twice runs twice per raise.
  void Add(const IntAction& action);
  // Drops every subscription of the same (subscriber, operation) pair; none is fine.
  void Remove(const IntAction& action);
  // Drops everything (test fixtures; the game never clears an event).
  void Clear();

  // Live subscriptions, in order (dead ones not yet pruned are counted out).
  int Count() const;
  bool Contains(const IntAction& action) const;

  const char* Name() const { return name_; }
  int32_t Id() const { return id_; }

  // How often a change during a raise had to copy the list (tests and benchmarks read it).
  uint64_t ListCopies() const { return copies_; }

  static void SetObserver(Observer observer, void* context);

 private:
  struct List {
    std::vector<IntAction> items;
    int walkers = 0;  // raises walking this list right now
  };

  List& Writable();
  void Retire(List* list);
  void PruneDead();

  const char* name_;
  int32_t id_;
  List* current_ = nullptr;
  List* spare_ = nullptr;  // a retired list kept for the next copy
  uint64_t copies_ = 0;
  bool deadSeen_ = false;
};

}  // namespace game
