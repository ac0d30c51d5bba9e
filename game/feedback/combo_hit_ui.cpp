// The combo step markers (see combo_hit_ui.h).
#include "game/feedback/combo_hit_ui.h"

#include "engine/core/fields.h"
#include "engine/core/transform.h"

namespace game {

namespace {
// Lights one marker of a combo row by switching its first child on and off. A hit event brings the
// landed step, and Fill acts just on the marker whose index matches it; a lit marker then stays on
// until Reset.
void ShowMarker(engine::Transform& row, bool on) {
  if (row.ChildCount() > 0) row.GetChild(0)->gameObject().SetActive(on);
}
}  // namespace

void ComboHitUI::OnEnable() {
  if (isPlayer) {
    AddEvent(EventName::PlayerHit, IntAction::Of<&ComboHitUI::Fill>(this));
    AddEvent(EventName::PlayerReady, IntAction::Of<&ComboHitUI::Reset>(this));
  } else {
    AddEvent(EventName::OpponentHit, IntAction::Of<&ComboHitUI::Fill>(this));
  }
  AddEvent(EventName::RoundReset, IntAction::Of<&ComboHitUI::Reset>(this));
}

void ComboHitUI::Fill(int step) {
  // Other steps are ignored, not switched off: after steps 0, 1 and 2 the markers 0 to 2 are all
  // lit.
  if (step == index) ShowMarker(transform(), true);
}

void ComboHitUI::Reset(int) { ShowMarker(transform(), false); }

namespace {
const engine::Registration<ComboHitUI> kComboHitUI("ComboHitUI", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("isPlayer", &ComboHitUI::isPlayer);
  t.Field("index", &ComboHitUI::index);
  t.Operation("Fill", &ComboHitUI::Fill);
  t.Operation("Reset", &ComboHitUI::Reset);
});
}  // namespace

}  // namespace game
