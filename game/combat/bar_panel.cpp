// The finish-him panel (see bar_panel.h).
#include "game/combat/bar_panel.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combat/bar_controller.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/ui/ui_animation_item.h"

namespace game {

namespace {

// Runs the finishing round from opening to blow. ShowPanel opens the panel, restarts the bar and
// raises WaitingForBarTap; Tap stops the bar and hands it two callbacks. ShowPerfection shows the
// grade as a word, and SetAttack later turns the same grade into an attack. ClosePanel ends the
// round, on a fight result or on the blow that follows the tap.
constexpr engine::Color kPerfect{0.282353f, 0.8196079f, 0.1490196f, 1.0f};
constexpr engine::Color kNotGood{0.9960784f, 0.6960588f, 0.007843133f, 1.0f};
constexpr engine::Color kBad{0.9843138f, 0.03921569f, 0.01176471f, 1.0f};

// The special finishing attack of the fighters' state machine.
constexpr int kFinisherHit = 102;

}  // namespace

const char* BarPanel::PerfectionWord(int result) {
  if (result >= 5) return "PERFECT!";
  if (result >= 3) return "NOT GOOD!";
  return "BAD!";
}

void BarPanel::OnCreate() { animationItem = GetComponent<UIAnimationItem>(); }

void BarPanel::OnEnable() {
  AddEvent(EventName::FinishHim, IntAction::Of<&BarPanel::ShowPanel>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&BarPanel::ClosePanel>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&BarPanel::ClosePanel>(this));
}

void BarPanel::ShowPanel(int) {
  const FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  // A repeated FinishHim is ignored while the panel is open. A missing opponent does not block
  // opening, but a dead one does.
  if (!player || !player->ready || isActive || player->isDead || (opponent && opponent->isDead)) return;
  if (UIAnimationItem* item = animationItem.Get()) item->OpenUIItem();
  isActive = true;
  if (engine::Button* b = button.Get()) b->interactable = true;
  if (engine::Text* word = perfectionText.Get()) word->gameObject().SetActive(false);
  if (engine::GameObject* hint = tapHint.Get()) hint->SetActive(true);
  if (BarController* bar = barController.Get()) bar->ResetBar();
  WaitingForBarTap = true;
  Current = this;
}

void BarPanel::Tap(BarController* bar) {
  if (!bar) return;
  // The callbacks run later, once the needle has halted and popped, and the panel may be gone by
  // then. They hold a handle and test it instead of capturing a raw pointer.
  const engine::Handle<BarPanel> self(this);
  bar->StopBar(
      [self](int result) {
        if (self) self->SetAttack(result);
      },
      [self](int result) {
        if (self) self->ShowPerfection(result);
      });
  // One tap per opening: the button stays dead until ShowPanel enables it again.
  if (engine::Button* b = button.Get()) b->interactable = false;
  if (engine::GameObject* hint = tapHint.Get()) hint->SetActive(false);
  // ComboPredictor refuses player inputs while this is set, so it must be down before SetAttack
  // offers input 1 or 2.
  WaitingForBarTap = false;
  // Subscribed only now, so that a player's blow landing before the tap does not close the waiting
  // panel.
  AddEvent(EventName::PlayerHit, IntAction::Of<&BarPanel::ClosePanel>(this));
  if (!barController) barController = bar;
}

void BarPanel::TapBar(int) {
  BarController* bar = barController.Get();
  if (!bar) bar = gameObject().GetComponentInChildren<BarController>();
  Tap(bar);
}

void BarPanel::ShowPerfection(int result) {
  engine::Text* word = perfectionText.Get();
  if (!word) return;
  word->SetText(PerfectionWord(result));
  word->color = result >= 5 ? kPerfect : result >= 3 ? kNotGood : kBad;
  word->gameObject().SetActive(true);
  engine::Transform& t = word->transform();
  // Stops a pop still running from an earlier grade, which would otherwise scale the word against
  // the new one.
  engine::Tweens::Kill(&word->gameObject());
  // In real time the word grows for 0.2 s, rests 0.25 s and shrinks for 0.5 s, 0.95 s in all.
  engine::Tweens::Scale(t, 1.0f, 0.2f)
      .From(engine::Vec3(0.0f))
      .SetRealTime()
      .OnComplete([handle = engine::Handle<engine::Text>(word)] {
        if (handle) engine::Tweens::Scale(handle->transform(), 0.0f, 0.5f).SetDelay(0.25f).SetRealTime();
      });
}

void BarPanel::SetAttack(int result) {
  // 102 is not an input of the combo tree, so it goes straight into "Hit", past the queue.
  if (result >= 5) {
    FighterController* player = Fighter::Player.Get();
    if (engine::Animator* a = player ? player->animator.Get() : nullptr) a->SetInteger("Hit", kFinisherHit);
    return;
  }
  // Grade 4 or 3 sends input 2, grade 2 sends input 1.
  Events::PlayerInputDecided(result >= 3 ? 2 : 1);
}

void BarPanel::ClosePanel(int) {
  // A panel closed before its tap (the fight ended some other way) must not keep refusing the
  // player's inputs into the next round.
  if (Current.Get() == this) WaitingForBarTap = false;
  // Makes a second close harmless, for instance when the blow closes the panel and the win event
  // follows.
  if (!isActive) return;
  if (UIAnimationItem* item = animationItem.Get()) item->CloseUIItem(false);
  isActive = false;
  RemoveEvent(EventName::PlayerHit, IntAction::Of<&BarPanel::ClosePanel>(this));
}

namespace {
const engine::Registration<BarPanel> kBarPanel("BarPanel", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("button", &BarPanel::button);
  t.Field("perfectionText", &BarPanel::perfectionText);
  t.Field("barController", &BarPanel::barController);
  t.Field("tapHint", &BarPanel::tapHint);
  t.Operation("Tap", &BarPanel::TapBar);
  t.Operation("ShowPanel", &BarPanel::ShowPanel);
  t.Operation("ClosePanel", &BarPanel::ClosePanel);
});
}  // namespace

}  // namespace game
