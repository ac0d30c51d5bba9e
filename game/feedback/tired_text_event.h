// The tired text's flight: its animation calls Begin (back to its resting place) and then
// MoveToTarget (fly to the target, in real time so it plays through slow motion).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace game {

class TiredTextEvent : public engine::Component {
 public:
  engine::Handle<engine::GameObject> target;
  float duration = 0.5f;                  // seconds of the flight
  engine::Vec3 defaultAnchoredPos{0.0f};  // x and y: the resting anchored position
  // The one running flight, shared by all tired texts.
  static inline engine::Tween tw;

  void Begin();
  void MoveToTarget();
};

}  // namespace game
