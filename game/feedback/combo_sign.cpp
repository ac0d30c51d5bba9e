// A combo sign (see combo_sign.h).
#include "game/feedback/combo_sign.h"

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/core/game_settings.h"
#include "game/feedback/combo_status_controller.h"

namespace game {

// Finds the shared controller once and then dresses an icon from its sprites. The handle is
// static, so later signs skip the search while it holds. Set reads touchType, which the caller
// must have written first.
void ComboSign::OnCreate() {
  if (!comboStatusController) {
    const engine::Transform* row = transform().Parent();
    const engine::Transform* owner = row ? row->Parent() : nullptr;
    if (owner) comboStatusController = owner->gameObject().GetComponent<ComboStatusController>();
  }
  image = GetComponent<engine::Image>();
}

void ComboSign::Set() {
  if (touchType == 0) return;
  engine::Image* img = image.Get();
  const ComboStatusController* controller = comboStatusController.Get();
  if (!img || !controller) return;
  const int index = touchType - 1;
  // A touch type without a sprite keeps the one the sign has.
  if (index >= 0 && index < int(controller->signSprite.size())) img->sprite = controller->signSprite[size_t(index)];
  const PlayType scheme = GameSettings.FightPlayType;
  // These schemes override the list: type 1 takes buttonA instead of signSprite[0] and type 2
  // takes buttonB instead of signSprite[1], while type 3 keeps signSprite[2] if the list has it.
  if (scheme == PlayType::FullButtons || scheme == PlayType::ButtonsWithAutoGuard) {
    if (touchType == 1) img->sprite = controller->buttonA;
    if (touchType == 2) img->sprite = controller->buttonB;
  }
}

namespace {
const engine::Registration<ComboSign> kComboSign("ComboSign", [](auto& t) {
  t.Field("touchType", &ComboSign::touchType);
  t.Operation("Set", &ComboSign::Set);
});
}  // namespace

}  // namespace game
