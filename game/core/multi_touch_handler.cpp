// Touch ends to attack inputs in the scheme without buttons.
#include "game/core/multi_touch_handler.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/touch_type.h"

namespace game {

// Turns the end of a touch into a random attack while a round accepts input. In the scheme without
// buttons, touch events keep track of the finger and round events switch inputActive; TouchEnd
// reads both and raises PlayerInputDecided. In the other schemes nothing is subscribed, so no
// event reaches these methods.
void MultiTouchHandler::OnEnable() {
  if (GameSettings.FightPlayType != PlayType::NoButtons) return;
  AddEvent(EventName::TouchBegin, IntAction::Of<&MultiTouchHandler::TouchBegin>(this));
  AddEvent(EventName::TouchHold, IntAction::Of<&MultiTouchHandler::TouchHold>(this));
  AddEvent(EventName::TouchEnd, IntAction::Of<&MultiTouchHandler::TouchEnd>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&MultiTouchHandler::ActivateInput>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&MultiTouchHandler::DeactivateInput>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&MultiTouchHandler::DeactivateInput>(this));
}

void MultiTouchHandler::TouchBegin(int fingerId) { activeFinger = fingerId; }

void MultiTouchHandler::TouchHold(int) {}

void MultiTouchHandler::TouchEnd(int fingerId) {
  // With finger 0 down and then finger 1, activeFinger is 1: lifting 0 does nothing, lifting 1
  // attacks.
  if (fingerId != activeFinger || !inputActive) return;
  // Tap (1) or TapAndHold (2).
  Events::PlayerInputDecided(world().random().Range(int32_t(TouchType::Tap), int32_t(TouchType::TapAndHold) + 1));
}

// The flag is set by a delayed call, so a touch that ends sooner after the round begins gives no
// attack.
void MultiTouchHandler::ActivateInput(int) { Invoke("ActivateInvoke", 0.1f); }

void MultiTouchHandler::ActivateInvoke() { inputActive = true; }

void MultiTouchHandler::DeactivateInput(int) {
  inputActive = false;
  // A round that ends (or is reset) within 0.1 s of its begin must not wake up accepting attacks.
  CancelInvoke("ActivateInvoke");
}

namespace {
const engine::Registration<MultiTouchHandler> kMultiTouchHandler("MultiTouchHandler", [](auto& t) {
  t.Field("activeFinger", &MultiTouchHandler::activeFinger);
  t.Field("inputActive", &MultiTouchHandler::inputActive);
  // This name must match the text passed to Invoke and CancelInvoke above, which refer to the
  // method by string.
  t.Operation("ActivateInvoke", &MultiTouchHandler::ActivateInvoke);
  t.Operation("ActivateInput", &MultiTouchHandler::ActivateInput);
  t.Operation("DeactivateInput", &MultiTouchHandler::DeactivateInput);
});
}  // namespace

}  // namespace game
