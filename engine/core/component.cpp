// Component plumbing: enable flag, routines and delayed calls.
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/core/world_internals.h"

namespace engine {

// Passes changes of a component's enabled flag to the world and manages its routines and delayed
// calls. Both kinds of pending work live in the world's internals, so the methods here add, look
// up or cancel entries there that belong to this component.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!object_->staged_ && object_->ActiveInHierarchy()) object_->world().Reconcile(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!object_->ActiveInHierarchy() || object_->staged_ || destroying_) {
    Log::Warning("Routine not started: \"{}\" is not active", object_->Name());
    return {};
  }
  return world().internals().routines.Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (id) world().internals().routines.Stop(id);
}

void Component::StopAllRoutines() { world().internals().routines.StopAll(*this); }

void Component::Invoke(std::string_view operation, float seconds, int argument) {
  const OperationInfo* op = type_ ? type_->FindOperation(operation) : nullptr;
  // An unregistered component has no type and so no operations; it ends in the same error as an
  // unknown name.
  if (!op) {
    Log::Error("Invoke: {} has no operation \"{}\"", type_ ? type_->name : "component", operation);
    return;
  }
  DelayedCall call;
  call.target = Handle<Component>(this);
  call.operation = op;
  call.name = std::string(operation);
  call.argument = argument;
  // Due times are absolute: at time 10, a delay of 2.5 seconds gives 12.5.
  call.due = world().time().time + double(seconds);
  world().internals().delayed.push_back(std::move(call));
}

void Component::CancelInvoke(std::string_view operation) {
  // Cancelling only marks the entry and leaves the list's size alone; IsInvoking skips marked
  // entries.
  for (auto& d : world().internals().delayed)
    if (d.target.Get() == this && d.name == operation) d.cancelled = true;
}

void Component::CancelInvoke() {
  for (auto& d : world().internals().delayed)
    if (d.target.Get() == this) d.cancelled = true;
}

bool Component::IsInvoking(std::string_view operation) const {
  for (const auto& d : world().internals().delayed)
    if (!d.cancelled && d.target.Get() == this && d.name == operation) return true;
  return false;
}

// Calls at once, without the queue and without checking that the component is enabled.
bool Component::CallOperation(std::string_view operation, int argument) {
  const OperationInfo* op = type_ ? type_->FindOperation(operation) : nullptr;
  if (!op) return false;
  op->call(*this, argument);
  return true;
}

}  // namespace engine
