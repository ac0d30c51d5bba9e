// The attack input of the control scheme without buttons: the end of a touch by the finger that
// began last becomes a random attack (Tap or TapAndHold, even odds), while the round accepts touch
// attacks. In every other scheme the component subscribes nothing and stays inert.
// Accepting starts 0.1 s of scaled game time after RoundBegin (a slowed game delays it) and stops at
// once at RoundEnd and RoundReset; a stop also cancels an activation that is still pending.
#pragma once

#include <cstdint>

#include "game/core/brio_base.h"

namespace game {

class MultiTouchHandler : public BrioBase {
 public:
  void OnEnable() override;

  void TouchBegin(int fingerId);
  void TouchHold(int fingerId);
  void TouchEnd(int fingerId);
  void ActivateInput(int);
  void ActivateInvoke();
  void DeactivateInput(int);

  int32_t activeFinger = 0;  // the finger of the touch that began last
  bool inputActive = false;
};

}  // namespace game
