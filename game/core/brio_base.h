// The base of every event-using scene component: subscribes handlers to the hub on the component's
// behalf and drops them all when the component is disabled or destroyed.
//
//   void OnEnable() override {
//     AddEvent(EventName::RoundReset, IntAction::Of<&GameLoop::RoundReset>(this));
//   }
//
// A component that overrides OnDisable or OnDestroy calls the base's first (the drop step), then does
// its own clean-up. Destroying a component runs OnDisable again through the virtual slot (after the
// engine's own disable of an enabled component), so a derived OnDisable must tolerate running twice;
// the second drop finds nothing left.
// Re-enabling: every subscription made after a drop is dropped at the next disable, so a component
// enabled again holds its subscriptions once, and never while it is disabled.
#pragma once

#include "engine/core/component.h"
#include "game/core/event_registry.h"

namespace game {

class BrioBase : public engine::Component, public EventRegistrations {
 public:
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace game
