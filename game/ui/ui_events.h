// The operations the interface's buttons call. The attack buttons call Button with their input
// value: X with 1 (Tap), O with 2 (TapAndHold), and the guard button goes through ButtonEffect.
// Under the single-attack scheme the one attack button plays either attack at random.
#pragma once

#include "game/core/brio_base.h"

namespace game {

class UIEvents : public BrioBase {
 public:
  // Raises PlayerInputDecided with the button's input (a TouchType value).
  void Button(int val);
};

}  // namespace game
