// Registration of the portrait camera setter.
#include "game/presentation/fighter_ui_cam_setter.h"

#include "engine/core/fields.h"

namespace game {
namespace {
const engine::Registration<FighterUICamSetter> kFighterUICamSetter("FighterUICamSetter", [](auto&) {});
}  // namespace
}  // namespace game
