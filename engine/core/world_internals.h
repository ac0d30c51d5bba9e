// Engine-internal state of a world: the list of enabled components, pending starts, the routine
// scheduler, delayed calls and the destroy queue. Not for game code.
#pragma once

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace engine {

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(Component& owner);
  // Resumes every routine whose wait is over. endOfFrame selects the EndOfFrame waiters instead.
  void Resume(const Time& time, bool endOfFrame);
  size_t Count() const { return records_.size(); }

 private:
  struct Record {
    uint32_t id = 0;
    bool stopped = false;
    Routine::CoHandle root;
    Component* owner = nullptr;
  };
  static Routine::CoHandle Leaf(Routine::CoHandle h);
  // On the stack now, perhaps under a routine it started.
  static bool Running(const Record& r);
  static bool Ready(const Routine::promise_type& p, const Time& time);
  void Step(size_t index);
  // After a routine ran: destroys its record if it ended or was stopped, else notes its wait.
  void AfterResume(size_t index);
  void ResumeEndOfFrame();
  // Counts the routine if it now waits for the end of the frame.
  void NoteWait(const Record& r);
  void Destroy(Record& r);
  void Compact();

  std::vector<Record> records_;
  uint32_t nextId_ = 1;
  int depth_ = 0;  // passes and starts under way: the list is not compacted under them
  // How many routines may be waiting for the end of the frame (never fewer than there are): with
  // none, the end-of-frame pass does not walk the list at all.
  size_t endOfFrameWaiters_ = 0;
  bool dirty_ = false;
};

struct DelayedCall {
  Handle<Component> target;
  const OperationInfo* operation = nullptr;
  std::string name;
  int argument = 0;
  double due = 0.0;
  bool cancelled = false;
};

// The enabled components that have one every-frame moment, in enable order. A component disabled
// leaves a null where it stood (a pass under way goes on over the same indices) until the end of the
// frame compacts the list.
struct MomentList {
  std::vector<Component*> items;
  size_t holes = 0;
};

struct World::Internals {
  int enabledCount = 0;    // components enabled on an active object
  size_t objectHoles = 0;  // objects destroyed since the last compaction (their slots read null)
  // By moment: fixed update, update, late update. A component enabled or disabled touches only the
  // lists of the moments its type has, so the churn of the many with none costs nothing per frame.
  MomentList moments[3];
  std::vector<Component*> pendingStart;
  RoutineScheduler routines;
  std::vector<DelayedCall> delayed;
  std::vector<Handle<GameObject>> destroyQueue;
  std::vector<Handle<Component>> destroyComponentQueue;
  std::vector<std::pair<Handle<GameObject>, double>> timedDestroy;
};

}  // namespace engine
