// The operations the interface's buttons call. The attack buttons call Button with their input
// value: X with 1 (Tap), O with 2 (TapAndHold), and the guard button goes through ButtonEffect.
// Under the single-attack scheme the one attack button plays either attack at random.
#pragma once

#include "game/core/brio_base.h"

namespace game {

class UIEvents : public BrioBase {
 public:
  // The progress level at which the player last took an equipment item for a rewarded
  // advertisement; -1 while none is in force. Kept for the whole run, not stored.
  static inline int LastRewardedEquipmentLevel = -1;

  // Raises PlayerInputDecided with the button's input (a TouchType value).
  void Button(int val);
};

}  // namespace game
