// The combo allowance panel (see bonus_combo_counter.h).
#include "game/feedback/bonus_combo_counter.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/ui/ui_animation_item.h"

namespace game {

// The first child is captured on the first enable alone; a later enable keeps the icons CheckUI
// has made or removed since then and just resets the position and subscribes again.
void BonusComboCounter::OnEnable() {
  if (firstEnable_) {
    firstEnable_ = false;
    icons.clear();
    if (engine::Transform* first = transform().GetChild(0)) {
      firstIcon = &first->gameObject();
      icons.emplace_back(&first->gameObject());
    }
  }
  currentIcon = -1;
  AddEvent(EventName::OpponentFighterSet, IntAction::Of<&BonusComboCounter::CheckUI>(this));
  AddEvent(EventName::OpponentLost, IntAction::Of<&BonusComboCounter::ClosePanel>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&BonusComboCounter::Hit>(this));
}

// An icon with no child, or whose first child has no Image, is left as it is.
void BonusComboCounter::ClearFill(engine::GameObject& icon) {
  engine::Transform* fill = icon.transform().GetChild(0);
  if (!fill) return;
  if (engine::Image* image = fill->gameObject().GetComponent<engine::Image>()) image->fillAmount = 0.0f;
}

void BonusComboCounter::CheckUI(int) {
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent || !opponent->isNotHumanoid) {
    ClosePanel(0);
    return;
  }
  for (auto& icon : icons)
    if (engine::GameObject* o = icon.Get()) ClearFill(*o);
  const size_t n = size_t(std::max(0, opponent->allowedComboCount));
  // Existing icons are reused and the difference made up: with one icon and an allowance of 3, two
  // are made. If one cannot be made the loop gives up, and the row below is laid out for the icons
  // there are.
  while (icons.size() < n) {
    engine::GameObject* made = iconTemplate.empty() ? nullptr : world().Instantiate(iconTemplate, &transform());
    if (!made) {
      engine::Log::Error("Bonus combo counter: cannot make an icon from \"{}\"", iconTemplate);
      break;
    }
    ClearFill(*made);
    icons.emplace_back(made);
  }
  // An allowance of 0 takes away the first icon too; a later target then gets its whole row from
  // iconTemplate.
  while (icons.size() > n) {
    if (engine::GameObject* o = icons.back().Get()) world().Destroy(*o);
    icons.pop_back();
  }
  // Offsets are counted from the middle of the row: at a spacing of 112, three icons stand at
  // -112, 0 and 112, two at -56 and 56. The height is kept.
  for (size_t i = 0; i < icons.size(); ++i)
    if (engine::GameObject* o = icons[i].Get())
      if (auto* rect = o->GetComponent<engine::RectTransform>())
        rect->anchoredPosition =
            engine::Vec2((float(i) - 0.5f * float(icons.size() - 1)) * iconSpacing, rect->anchoredPosition->y);
  currentIcon = -1;
  // Clearing the flag makes the ChangeToNext call below use up the skipped first run, so
  // currentIcon stays -1 and the next call moves to icon 0.
  passFirstRun = false;
  ShowPanel(0);
  ChangeToNext(0);
}

void BonusComboCounter::ShowPanel(int) {
  if (UIAnimationItem* anim = GetComponent<UIAnimationItem>()) anim->OpenUIItem();
  isActive = true;
}

void BonusComboCounter::ClosePanel(int) {
  if (UIAnimationItem* anim = GetComponent<UIAnimationItem>()) anim->CloseUIItem(false);
  isActive = false;
}

void BonusComboCounter::Hit(int) {}

void BonusComboCounter::ChangeToNext(int) {
  if (!passFirstRun) {
    passFirstRun = true;
    return;
  }
  // The size is cast to int before subtracting, so an empty list gives -1 and returns here instead
  // of wrapping around. With three icons the index stops at 2.
  if (!isActive || currentIcon >= int(icons.size()) - 1) return;
  currentIcon += 1;
  if (engine::GameObject* o = icons[size_t(currentIcon)].Get()) ClearFill(*o);
}

namespace {
const engine::Registration<BonusComboCounter> kBonusComboCounter("BonusComboCounter", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("iconTemplate", &BonusComboCounter::iconTemplate);
  t.Field("iconSpacing", &BonusComboCounter::iconSpacing);
  t.Operation("CheckUI", &BonusComboCounter::CheckUI);
  t.Operation("ShowPanel", &BonusComboCounter::ShowPanel);
  t.Operation("ClosePanel", &BonusComboCounter::ClosePanel);
  t.Operation("ChangeToNext", &BonusComboCounter::ChangeToNext);
});
}  // namespace

}  // namespace game
