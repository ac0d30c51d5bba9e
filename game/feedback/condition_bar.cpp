// The stamina bars (see condition_bar.h).
#include "game/feedback/condition_bar.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/feedback/text_animators.h"
#include "game/flow/level_selector.h"

namespace game {

namespace {

// Closes a fraction t of the gap between the bar and the fighter's condition, so the bar glides
// instead of jumping: with a gap of 0.4 and t at 0.125, one call moves it by 0.05. A missing bar
// or fighter leaves the fill as it is.
void Follow(engine::Image* bar, const engine::Handle<FighterController>& fighter, float t) {
  if (!bar || !fighter) return;
  bar->fillAmount += (fighter->moveCondition - bar->fillAmount) * t;
}

}  // namespace

void ConditionBar::OnEnable() {
  // ReturnHighlight puts this sprite back, so it is read before the handler that swaps it is
  // subscribed.
  if (playerFillBar) fillDefault = playerFillBar->sprite;
  AddEvent(EventName::PlayerTiredAlert, IntAction::Of<&ConditionBar::PlayTiredText>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&ConditionBar::Highlight>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&ConditionBar::HideTexts>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&ConditionBar::HideTexts>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&ConditionBar::PlayBonusText>(this));
}

void ConditionBar::OnUpdate() {
  // A frame of 0.016 seconds gives about 0.13. The cap matters from 0.125 seconds up: a larger
  // factor would carry the fill past its target.
  const float t = std::min(1.0f, world().time().deltaTime * 8.0f);
  Follow(playerFillBar.Get(), Fighter::Player, t);
  Follow(opponentFillBar.Get(), Fighter::Opponent, t);
}

void ConditionBar::Highlight(int) {
  engine::Image* bar = playerFillBar.Get();
  if (!bar) return;
  bar->sprite = fillHighlight;
  engine::Transform& t = bar->transform();
  engine::Tweens::ScaleY(t, 1.25f, 0.05f)
      .SetEase(engine::Ease::OutBack)
      .SetLoops(2, engine::LoopType::Yoyo)
      .OnComplete([bar = playerFillBar] {
        // Set outright, because a hit that lands during a flash starts its tween from a bar that
        // is already stretched. The handle is checked since the bar may be gone by now.
        if (bar) bar->transform().SetLocalScale(engine::Vec3(1.0f));
      });
  // The method is named by a string, so the compiler will not catch a rename.
  Invoke("ReturnHighlight", 0.05f);
}

void ConditionBar::ReturnHighlight() {
  if (playerFillBar) playerFillBar->sprite = fillDefault;
}

void ConditionBar::PlayTiredText(int) {
  // Keeps a late alert from bringing the text up over a decided round.
  if (EitherFighterDead()) return;
  RestartAnimator(tiredAnimator.Get());
}

void ConditionBar::HideTexts(int) {
  TurnOffAnimator(tiredAnimator.Get());
  TurnOffAnimator(bonusAnimator.Get());
}

void ConditionBar::PlayBonusText(int) {
  // The bonus flag is read at the reset, not half a second later when the text plays.
  if (LevelSelector::IsBonus) Invoke("PlayBonusInvoke", 0.5f);
}

void ConditionBar::PlayBonusInvoke() {
  engine::Animator* a = bonusAnimator.Get();
  if (!a) return;
  a->SetEnabled(true);
  // Names its state, unlike RestartAnimator, which replays whichever state is current.
  a->Play("BonusAnim");
}

namespace {
// fillDefault is not registered because OnEnable takes it from the bar.
const engine::Registration<ConditionBar> kConditionBar("ConditionBar", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("playerFillBar", &ConditionBar::playerFillBar);
  t.Field("opponentFillBar", &ConditionBar::opponentFillBar);
  t.Field("tiredAnimator", &ConditionBar::tiredAnimator);
  t.Field("bonusAnimator", &ConditionBar::bonusAnimator);
  t.Field("fillHighlight", &ConditionBar::fillHighlight);
  t.Operation("Highlight", &ConditionBar::Highlight);
  t.Operation("ReturnHighlight", &ConditionBar::ReturnHighlight);
  t.Operation("PlayTiredText", &ConditionBar::PlayTiredText);
  t.Operation("HideTexts", &ConditionBar::HideTexts);
  t.Operation("PlayBonusText", &ConditionBar::PlayBonusText);
  t.Operation("PlayBonusInvoke", &ConditionBar::PlayBonusInvoke);
});
}  // namespace

}  // namespace game
