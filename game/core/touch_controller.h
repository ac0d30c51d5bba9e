// Turns the platform's touches into the hub's TouchBegin, TouchHold and TouchEnd (with the finger
// id), and keeps touches that begin on the interface out of the fight: such a finger is never
// tracked, so its holds and its end raise nothing either, wherever it slides.
// Every frame, for each touch in the order the fingers went down: began -> TouchBegin, moved or
// stationary -> TouchHold, ended -> TouchEnd; a cancelled touch does nothing (its finger stays
// marked until that finger id ends a later touch).
#pragma once

#include <cstdint>
#include <map>

#include "game/core/brio_base.h"

namespace game {

class TouchController : public BrioBase {
 public:
  void OnUpdate() override;

  void TouchBegin(int fingerId);
  void TouchHold(int fingerId);
  void TouchEnd(int fingerId);

  // True while the finger's touch counts as begun and not yet ended.
  std::map<int32_t, bool> isTouching;
};

}  // namespace game
