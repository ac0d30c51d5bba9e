// Press feedback and the guard (see button_effect.h).
#include "game/ui/button_effect.h"

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {

namespace {
constexpr float kPressedScale = 0.9f;
// From full alpha the fade takes 1/6 of a second, about ten frames at 60 per second.
constexpr float kFadePerSecond = 6.0f;  // highlight alpha lost per second of game time
}  // namespace

void ButtonEffect::OnStart() {
  // With automatic guarding there is nothing to hold.
  if (isGuardButton && IsAutoGuardActive()) {
    gameObject().SetActive(false);
    return;
  }
  if (!hoverImage) hoverImage = GetComponent<engine::Image>();
  // The resting colour and scale are taken once, before any press, and each press and release
  // works from them rather than from the current values. Two HoverBegin calls in a row therefore
  // still give a scale of 0.9, not 0.81.
  if (hoverImage) defaultColor = hoverImage->color;
  defaultScale = transform().LocalScale();
}

void ButtonEffect::HoverBegin() {
  // A fade still running from the last release would go on lowering the alpha and then switch the
  // highlight off during the new press.
  if (currentCo) StopRoutine(currentCo);
  currentCo = {};
  if (engine::Image* image = hoverImage.Get()) {
    image->color = defaultColor;
    image->SetEnabled(true);
  }
  transform().SetLocalScale(defaultScale * kPressedScale);
}

void ButtonEffect::HoverEnd() {
  if (currentCo) StopRoutine(currentCo);
  currentCo = StartRoutine(FadeOut());
  transform().SetLocalScale(defaultScale);
}

engine::Routine ButtonEffect::FadeOut() {
  // Without an image the clear colour has alpha 0, so the loop is skipped.
  engine::Color color = hoverImage ? hoverImage->color : engine::Color::Clear();
  while (color.a > 0.0f) {
    color.a -= kFadePerSecond * world().time().deltaTime;
    // The image is looked up again each frame, since it may disappear while the routine is
    // suspended.
    if (engine::Image* image = hoverImage.Get()) image->color = color;
    co_await engine::EndOfFrame{};
  }
  co_await engine::EndOfFrame{};
  if (engine::Image* image = hoverImage.Get()) image->SetEnabled(false);
  // Marks the fade as finished, so the next press has no routine to stop.
  currentCo = {};
}

void ButtonEffect::GuardBegin() {
  if (FighterController* player = Fighter::Player.Get()) player->isDefencing = true;
  // Raised even when there is no player fighter to set guarding.
  Events::GuardUse(0);
}

void ButtonEffect::GuardEnd() {
  FighterController* player = Fighter::Player.Get();
  if (!player) return;
  player->isDefencing = false;
  // The end event is raised only if the begin flag was set, and clearing the flag keeps a second
  // release from raising it again. Handlers run with isDefencing already false but the flag still
  // true.
  if (player->isDefenceBeginEventSet) {
    Events::PlayerGuardAnimEnd(0);
    player->isDefenceBeginEventSet = false;
  }
}

namespace {
const engine::Registration<ButtonEffect> kButtonEffect("ButtonEffect", [](auto& t) {
  t.Field("isGuardButton", &ButtonEffect::isGuardButton);
  t.Field("hoverImage", &ButtonEffect::hoverImage);
  t.Operation("HoverBegin", &ButtonEffect::HoverBegin);
  t.Operation("HoverEnd", &ButtonEffect::HoverEnd);
  t.Operation("GuardBegin", &ButtonEffect::GuardBegin);
  t.Operation("GuardEnd", &ButtonEffect::GuardEnd);
});
}  // namespace

}  // namespace game
