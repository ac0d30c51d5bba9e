// The buttons' operations (see ui_events.h).
#include "game/ui/ui_events.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"

namespace game {

void UIEvents::Button(int val) {
  if (GameSettings.FightPlayType == PlayType::SingleAttackAndGuard) {
    val = world().random().Range(1, 3);  // Tap or TapAndHold
  }
  Events::PlayerInputDecided(val);
}

namespace {
const engine::Registration<UIEvents> kUIEvents("UIEvents", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("Button", &UIEvents::Button);
});
}  // namespace

}  // namespace game
