// The fight half of the screen controller: health displays and the fight's offers (see
// ui_controller.h).
#include <cmath>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/feedback/perfect_text.h"
#include "game/flow/level_selector.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/progress_widgets.h"
#include "game/ui/ui_animation_item.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_events.h"

namespace game {

namespace {

// Keeps the health bars and numbers in step with the fighters and opens or closes the fight's
// offers and its hint. Every show function judges the fighters as they stand at the call, so an
// offer can be refused or closed although its event came. A press on the boost or heal-up offer
// only asks for the advertisement; the matching result function runs later from the callback,
// clears the pending flag and checks the fighters again before it applies the reward. Boost and
// equipment offers draw from one random stream, so the order of the calls decides what each gets.
FighterData* DataOf(const engine::Handle<FighterController>& fighter) {
  FighterController* f = fighter.Get();
  return f ? f->fighterData.Get() : nullptr;
}

// A fighter that is not there counts as alive: with both handles empty this is false.
bool EitherDead() {
  const FighterController* p = Fighter::Player.Get();
  const FighterController* o = Fighter::Opponent.Get();
  return (p && p->isDead) || (o && o->isDead);
}

bool OpponentBeingFinished() {
  const FighterController* o = Fighter::Opponent.Get();
  return o && o->finishHimModeEnabled;
}

void Open(const engine::Handle<UIAnimationItem>& item) {
  if (UIAnimationItem* i = item.Get()) i->OpenUIItem();
}

void Close(const engine::Handle<UIAnimationItem>& item) {
  if (UIAnimationItem* i = item.Get()) i->CloseUIItem(true);
}

// Reads the fighter's data afresh at each call. A capacity below 1 is turned away before the
// division, and bar and text then keep what they last showed. With 30 of 120 health the bar gets
// 0.25 and the text reads 30.
void ShowStatus(const engine::Handle<FighterController>& fighter, const engine::Handle<HealthBar>& bar,
                const engine::Handle<engine::Text>& status) {
  const FighterData* data = DataOf(fighter);
  if (!data || data->attributes.healthCapacity < 1) return;
  const float current = data->attributes.healthCurrent;
  if (HealthBar* b = bar.Get()) b->UpdateHealthBar(current / float(data->attributes.healthCapacity));
  // Toward zero, as a whole number: 37.9 reads 37.
  if (engine::Text* t = status.Get()) t->SetText(std::to_string(int(std::trunc(current))));
}

}  // namespace

// An item can be marked as shown while a parent object is switched off, so both conditions are
// needed.
bool UIController::OfferShown(const engine::Handle<UIAnimationItem>& offer) const {
  const UIAnimationItem* i = offer.Get();
  return i && i->isShown && i->gameObject().ActiveInHierarchy();
}

// ---- the health displays ------------------------------------------------------------------------

void UIController::UpdatePlayerStatus(int) { ShowStatus(Fighter::Player, playerHealthBar, statusPlayerHealth); }

void UIController::UpdateOpponentStatus(int) { ShowStatus(Fighter::Opponent, opponentHealthBar, statusOpponentHealth); }

// "PERFECT!" for the opponent when the third blow of one of its combos lands and none of the three
// was guarded. The count starts again with each combo it opens and at each round reset.
void UIController::PlayOpponentPerfectAnim(int) {
  const FighterController* player = Fighter::Player.Get();
  // A guarded blow is not counted, so a combo of three with one guarded blow ends at 2 and shows
  // nothing.
  if (player && player->isDefencing) return;
  opponentComboHits_ += 1;
  // Tested for exactly 3, so a fourth counted blow in the same combo does not play the text again.
  if (opponentComboHits_ != 3) return;
  if (PerfectText* text = opponentPerfectText.Get()) text->PlayPerfectAnimation();
}

void UIController::OnOpponentComboBegin(int) { opponentComboHits_ = 0; }

void UIController::HideOpponentPerfectAnim(int) {
  opponentComboHits_ = 0;
  if (PerfectText* text = opponentPerfectText.Get()) text->HideText();
}

// ---- the boost offers ---------------------------------------------------------------------------

void UIController::ShowRandomBoost(int) {
  // Nothing new is offered during the finishing call. This only returns; an offer already up is
  // closed by the hide functions.
  if (OpponentBeingFinished()) return;
  const FighterController* opponent = Fighter::Opponent.Get();
  if (opponent && opponent->isNotHumanoid) {
    ShowGuardBoostButton(0);
  } else if (GameSettings.FightPlayType == PlayType::NoButtons) {
    ShowPowerBoostButton(0);
  } else if (offerRandom_.Range(0, 3) == 0) {
    ShowGuardBoostButton(0);
  } else {
    ShowPowerBoostButton(0);
  }
}

// With a fighter down, a request to show closes the button instead, so a late event cannot leave
// an offer standing over a finished round.
void UIController::ShowPowerBoostButton(int) { EitherDead() ? Close(powerBoostButton) : Open(powerBoostButton); }
void UIController::ShowGuardBoostButton(int) { EitherDead() ? Close(guardBoostButton) : Open(guardBoostButton); }
void UIController::HidePowerBoostButton(int) { Close(powerBoostButton); }
void UIController::HideGuardBoostButton(int) { Close(guardBoostButton); }

void UIController::HideGuardBoostButtonDependsOnHit(int val) {
  const FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent || !opponent->animator) return;
  // With "Hit" at 3 the offer closes for a val of 2 or more and stays for 0 or 1.
  if (val >= opponent->animator->GetInteger("Hit") - 1) Close(guardBoostButton);
}

void UIController::UsePowerCombo(int skill) {
  if (boostAdPending_) return;  // one advertisement at a time
  // Flag and skill are set before the request, so a callback that comes at once finds both in
  // place. A second press while the flag is up returns earlier and cannot change the skill already
  // asked for.
  boostAdPending_ = true;
  skillIndex = skill;
  // The callback holds a handle, not this, because the controller may be gone by the time the
  // advertisement ends.
  engine::Handle<UIController> self(this);
  LevelSelector::ShowRewardedAd(
      "PowerBoost" + std::to_string(skill), Attributes::ProgressLevelCache(),
      [self](bool success) {
        if (UIController* c = self.Get()) c->UsePowerComboResult(success);
      },
      false);
}

void UIController::UsePowerComboResult(bool success) {
  boostAdPending_ = false;
  if (!success) {
    engine::Log::Info("Boost: the advertisement gave no reward; the offer stays");
    return;
  }
  // The round may have ended while the advertisement ran: a boost for a knocked-out fighter would
  // stun or power up a fighter who is down.
  if (EitherDead()) {
    engine::Log::Info("Boost: the round is over; the reward has nothing left to boost");
    return;
  }
  Events::PowerBoostUse(skillIndex);
}

// ---- the heal-up offer --------------------------------------------------------------------------

void UIController::ShowHealUpButton(int) {
  if (OpponentBeingFinished()) return;
  const FighterData* data = DataOf(Fighter::Player);
  // Strictly below 40 %: with a capacity of 100, 39 opens the offer and 40 does not. At 40 or more
  // this returns without closing an offer that is already up.
  if (!data || !(data->attributes.healthCurrent < 0.4f * float(data->attributes.healthCapacity))) return;
  if (EitherDead()) {
    Close(healUpButton);
    return;
  }
  // The heal-up takes precedence: it closes the equipment offer here, and ShowEquipmentButton
  // refuses to open while the heal-up is shown.
  Close(equipmentButton);
  Open(healUpButton);
}

void UIController::HideHealUpButton(int) { Close(healUpButton); }

void UIController::HealUPNow() {
  if (healAdPending_) return;
  healAdPending_ = true;
  engine::Handle<UIController> self(this);
  LevelSelector::ShowRewardedAd(
      "HealUP", Attributes::ProgressLevelCache(),
      [self](bool success) {
        if (UIController* c = self.Get()) c->HealUpResult(success);
      },
      false);
}

void UIController::HealUpResult(bool success) {
  healAdPending_ = false;
  if (!success) {
    engine::Log::Info("Heal-up: the advertisement gave no reward; the offer stays");
    return;
  }
  // Looked up again, since the player's fighter may have changed or gone down while the
  // advertisement ran.
  FighterData* data = DataOf(Fighter::Player);
  if (!data || EitherDead()) {
    engine::Log::Info("Heal-up: the round is over; nothing to heal");
    return;
  }
  // The health is written before the display call and the event, so both work from the full value.
  data->attributes.healthCurrent = float(data->attributes.healthCapacity);
  Close(healUpButton);
  UpdatePlayerStatus(0);
  Events::HealUp(0);
}

// ---- the equipment offer ------------------------------------------------------------------------

void UIController::ShowEquipmentButton(int) {
  // An offer that is already up is left alone; picking again would change the item behind the icon
  // the player sees.
  if (OpponentBeingFinished() || OfferShown(equipmentButton)) return;
  // One call in three gets past this draw. The other two change nothing, not even an offer that
  // the checks below would close.
  if (offerRandom_.Range(0, 3) != 0) return;
  if (EitherDead() || OfferShown(healUpButton) || UIEvents::LastRewardedEquipmentLevel != -1) {
    Close(equipmentButton);
    return;
  }
  const EquipmentPlacer* held = EquipmentPlacer::CurrentPlayerEquipment.Get();
  // Holding no equipment at all counts as bare handed; any other animation set rules the offer
  // out.
  if (held && held->animSet != AnimSet::BareHands) {
    Close(equipmentButton);
    return;
  }
  UIEvents* events = GetComponent<UIEvents>();
  UIAnimationItem* offer = equipmentButton.Get();
  if (!events || !offer) return;
  // SetEquipment also stores the index, and UseEquipmentResult later puts that stored item on the
  // player. It is therefore called only after every other check has passed, and icon and
  // percentage are set from the same index. With i = 1 and three icons, only the middle one is
  // active.
  const int i = events->SetEquipment();
  if (i < 0) return;
  engine::Transform& root = offer->transform();
  if (engine::Transform* icons = root.Find("EquipmentIcons")) {
    for (int k = 0; k < icons->ChildCount(); ++k) icons->GetChild(k)->gameObject().SetActive(k == i);
  }
  if (engine::Transform* pow = root.Find("PowText")) {
    if (engine::Text* t = pow->gameObject().GetComponent<engine::Text>())
      t->SetText("+" + std::to_string(events->ExtraPowerPercent(i)) + "%");
  }
  offer->OpenUIItem();
}

void UIController::HideEquipmentButton(int) { Close(equipmentButton); }

// ---- the timer routine and the fight hint ---------------------------------------------------------

engine::Routine UIController::TimerCo(float delay, std::function<void()> action) {
  // Counted in real time because the hint may be due in slow motion: at a time scale of 0.2, a
  // delay of 1.5 seconds in game time would last 7.5 real seconds.
  const double start = world().time().realtimeSinceStartup;
  for (;;) {
    if (world().time().realtimeSinceStartup - start >= double(delay)) {
      // Cleared before the action runs, so an action that calls StopTimer does not stop the
      // routine it is running in, and one that starts a new timer keeps the new id.
      prevTimerCo = {};
      if (action) action();
      co_return;
    }
    co_await engine::EndOfFrame{};
  }
}

void UIController::StopTimer() {
  if (prevTimerCo) StopRoutine(prevTimerCo);
  prevTimerCo = {};
}

// Any waiting hint is dropped first, even when no new one follows. Level 1 shows the hint after
// 0.5 s whatever val is; level 2 after 0.25 s and levels 3 to 5 after 1.5 s, both only for a val
// of 1 or more; from level 6 there is none.
void UIController::ShowTutorial(int val) {
  StopTimer();
  const int level = Attributes::ProgressLevelCache();
  if (level == 1) {
    prevTimerCo = StartRoutine(TimerCo(0.5f, [this] { ShowTutInvoke(); }));
  } else if (level == 2) {
    if (val >= 1) prevTimerCo = StartRoutine(TimerCo(0.25f, [this] { ShowTutInvokeWithCheck(); }));
  } else if (level >= 3 && level <= 5) {
    if (val >= 1) prevTimerCo = StartRoutine(TimerCo(1.5f, [this] { ShowTutInvokeWithCheck(); }));
  }
}

// Stopping the timer matters as much as hiding the object: a hint still waiting would otherwise
// appear after this call.
void UIController::HideTutorial(int) {
  StopTimer();
  if (engine::GameObject* t = tutorial.Get()) t->SetActive(false);
}

void UIController::ShowTutInvoke() {
  if (EitherDead()) return;
  HideUpgradePanel(0);
  if (engine::GameObject* t = tutorial.Get()) t->SetActive(true);
}

void UIController::ShowTutInvokeWithCheck() {
  // The check is made when the delay is over, not when the timer starts: if the game runs faster
  // than half speed by then, the hint is skipped.
  if (world().time().timeScale > 0.5f || EitherDead()) return;
  if (engine::GameObject* t = tutorial.Get()) t->SetActive(true);
}

}  // namespace game
