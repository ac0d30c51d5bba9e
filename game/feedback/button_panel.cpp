// The fight's button panel and its first-level tutorial (see button_panel.h).
#include "game/feedback/button_panel.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/core/time_control.h"
#include "game/flow/game_loop.h"
#include "game/ui/ui_animation_item.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

using Ctl = TimeControl::ControlType;

constexpr float kSlowScale = 0.01f;
constexpr float kSlowSpeed = 8.0f;
constexpr float kStopScale = 0.0001f;  // the game all but stops while the tutorial waits too long
constexpr float kStopSpeed = 32.0f;
constexpr float kResumeSpeed = 32.0f;
constexpr float kFreezeSpeed = 16.0f;
constexpr float kBannerResumeSpeed = 16.0f;
// Counted in real time because game time barely moves here: at a scale of 0.01, five seconds of
// game time would last 500 real ones.
constexpr float kHitWait = 5.0f;    // real seconds at a slowed attack step before the game stops
constexpr float kGuardWait = 1.0f;  // the same at the guard step
constexpr float kShadowFade = 0.25f;

bool Scheme(PlayType t) { return GameSettings.FightPlayType == t; }

// Accepts null, so the result of Child or Flame can be passed straight in; callers test the
// returned pointer instead.
engine::RectTransform* Rect(engine::GameObject* o) { return o ? o->GetComponent<engine::RectTransform>() : nullptr; }

}  // namespace

void ButtonPanel::OnEnable() {
  Current = this;
  tutorialArmed_ = false;
  SetPrompt(Prompt::None);
  // A finished tutorial is stored: it is not shown again, not even after a restart on level 1.
  const bool tutorial = Attributes::ProgressLevelCache() == 1 && GameSettings.ShowButtonTutorials &&
                        PlayerPrefs().GetInt(kTutorialDoneKey, 0) == 0;
  // This subscription is made before the scheme is looked at, so the tutorial also runs without
  // buttons, where BeginTutorialInputStep1 shows the finger instead of pulsing a button.
  if (tutorial) {
    tutorialArmed_ = true;
    AddEvent(EventName::RoundBegin, IntAction::Of<&ButtonPanel::BeginTutorialInputStep1>(this));
  }
  // Without buttons the panel has nothing to open, close or light, so the handlers below are left
  // unsubscribed and a touch merely puts the finger away.
  if (Scheme(PlayType::NoButtons)) {
    AddEvent(EventName::TouchBegin, IntAction::Of<&ButtonPanel::HideFingerTutorial>(this));
    return;
  }
  if (Scheme(PlayType::SingleAttackAndGuard)) ShowAlternativeLayout();
  AddEvent(EventName::RoundBegin, IntAction::Of<&ButtonPanel::ShowPanel>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&ButtonPanel::ClosePanel>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&ButtonPanel::ClosePanel>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&ButtonPanel::ClosePanel>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&ButtonPanel::ShowFlames>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&ButtonPanel::HideFlames>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&ButtonPanel::HideFlames>(this));
  AddEvent(EventName::PowerBoostEnd, IntAction::Of<&ButtonPanel::HideFlames>(this));
}

// ---- the panel ------------------------------------------------------------------------------------

engine::GameObject* ButtonPanel::Child(const char* name) const {
  engine::Transform* t = transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

// Flames are found by their place among the children, so they must stay the first two. Bringing
// the shadow or a button to the front moves it to the end of the list, which leaves indices 0 and
// 1 alone as long as the flames come first.
engine::GameObject* ButtonPanel::Flame(int index) const {
  engine::Transform* t = index < transform().ChildCount() ? transform().GetChild(index) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

engine::GameObject* ButtonPanel::Shadow() const { return Child("Shadow"); }

// The handle set on the component wins; failing that, the text is looked up by name beside the
// banner, under the banner's parent.
engine::GameObject* ButtonPanel::ComboText() const {
  if (engine::GameObject* o = comboText.Get()) return o;
  engine::GameObject* banner = comboPanelShadow.Get();
  engine::Transform* parent = banner ? banner->transform().Parent() : nullptr;
  engine::Transform* t = parent ? parent->Find("ComboText") : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// One attack button remains: "O" is hidden, while "X" takes the alternative picture and place, and
// "Defence" moves to its own new place. The flame's offset is read before "X" moves, so running
// this again on a later enable finds the same offset and leaves the flame where it was.
void ButtonPanel::ShowAlternativeLayout() {
  engine::GameObject* o = Child("O");
  engine::GameObject* x = Child("X");
  if (o) o->SetActive(false);
  if (!x) return;
  engine::RectTransform* xr = Rect(x);
  engine::RectTransform* fr = Rect(Flame(0));
  // The flame and "X" are siblings: the offset between their anchored positions is the one between
  // them on screen.
  const engine::Vec2 offset = xr && fr ? fr->anchoredPosition.Get() - xr->anchoredPosition.Get() : engine::Vec2(0.0f);
  if (x->transform().ChildCount() > 0) {
    if (auto* image = x->transform().GetChild(0)->gameObject().GetComponent<engine::Image>()) {
      image->sprite = alternativeBtnImage;
      image->color = alternativeBtnColor;
    }
  }
  if (xr) xr->anchoredPosition = kAlternativeAttackPosition;
  if (engine::RectTransform* d = Rect(Child("Defence"))) d->anchoredPosition = kAlternativeGuardPosition;
  if (xr && fr) fr->anchoredPosition = xr->anchoredPosition.Get() + offset;
}

void ButtonPanel::ShowPanel(int) {
  const FighterController* player = Fighter::Player.Get();
  const FighterController* opponent = Fighter::Opponent.Get();
  // The player must be set, ready and alive. A missing opponent does not hold the panel back, but
  // a dead one does. The isActive test keeps a repeated RoundBegin from opening the panel twice.
  if (!player || !player->ready || isActive || player->isDead || (opponent && opponent->isDead)) return;
  if (UIAnimationItem* item = GetComponent<UIAnimationItem>()) item->OpenUIItem();
  isActive = true;
}

void ButtonPanel::ClosePanel(int) {
  if (!isActive) return;
  if (UIAnimationItem* item = GetComponent<UIAnimationItem>()) item->CloseUIItem(false);
  isActive = false;
}

void ButtonPanel::ShowFlames(int skill) {
  if (skill != 1) return;  // the power-up boost that strengthens the player's blows
  if (engine::GameObject* flame = Flame(0)) {
    flame->SetActive(true);
    if (auto* animator = flame->GetComponent<engine::Animator>()) {
      const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
      if (state.valid) animator->Play(state.fullPathHash, 0, 0.5f);
    }
  }
  // With a single attack button "O" is hidden, so the flame that was moved along with "X" is the
  // one lit.
  if (!Scheme(PlayType::SingleAttackAndGuard))
    if (engine::GameObject* flame = Flame(1)) flame->SetActive(true);
}

void ButtonPanel::HideFlames(int) {
  if (engine::GameObject* flame = Flame(0)) flame->SetActive(false);
  if (engine::GameObject* flame = Flame(1)) flame->SetActive(false);
}

void ButtonPanel::HideFingerTutorial(int) {
  // Touches made before the game has started leave the finger on screen.
  if (!GameLoop::IsGameStarted) return;
  if (engine::GameObject* finger = tutorialFinger.Get()) finger->SetActive(false);
}

// ---- the tutorial's pieces ------------------------------------------------------------------------

void ButtonPanel::SetPrompt(Prompt prompt) {
  prompt_ = prompt;
  // The number rises with each real prompt, so two in a row can be told apart even when prompt_
  // does not change: the first hit goes from Attack to Attack with no None in between.
  if (prompt != Prompt::None) ++promptNumber_;
}

void ButtonPanel::SlowDown() {
  TimeControl::SmoothChangeTimeScale(kSlowScale, kSlowSpeed, Ctl::AddToQueue, true, 0.0f);
}

void ButtonPanel::Resume() { TimeControl::Normalize(kResumeSpeed, Ctl::Immediate, true); }

// The previous countdown is stopped first. Left running, it would bring the game to a near stop at
// the time set for an earlier step.
void ButtonPanel::StartCountDown(float wait) {
  StopCountDown();
  tutorialCountDown = StartRoutine(TutorialInputWaitCountDown(wait));
}

void ButtonPanel::StopCountDown() {
  if (tutorialCountDown) StopRoutine(tutorialCountDown);
  tutorialCountDown = {};
}

// Waits in real time, then lowers the scale further to 0.0001. It does not move the tutorial on:
// the game resumes when the awaited input or guard arrives and that handler calls Resume. If the
// handler comes in time, its StopCountDown ends this routine before the stop is requested.
engine::Routine ButtonPanel::TutorialInputWaitCountDown(float wait) {
  const engine::Time& time = world().time();
  const double began = time.realtimeSinceStartup;
  while (time.realtimeSinceStartup - began < double(wait)) co_await engine::EndOfFrame{};
  TimeControl::SmoothChangeTimeScale(kStopScale, kStopSpeed, Ctl::AddToQueue, true, 0.0f);
  // The routine is about to end, so its handle is dropped and a later StopCountDown has nothing to
  // stop.
  tutorialCountDown = {};
}

// Killing the tween is also what tidies up: the OnKill callback set in Pulse puts the button back
// to its rest scale and hides the extra object.
void ButtonPanel::KillPulse() {
  scaleTween.Kill();
  highlighted_.Reset();
}

// Swings the button between its present scale and `to` until KillPulse ends it; attack buttons go
// to 1.15 and rest at 1.0, the guard button goes to 0.8 and rests at 0.7. The previous pulse is
// killed first, which matters when the same button pulses twice running. A missing button still
// ends the old pulse.
void ButtonPanel::Pulse(engine::GameObject* button, float to, float seconds, engine::Ease ease, float delay,
                        float restScale, engine::GameObject* hideOnKill) {
  KillPulse();
  if (!button) return;
  // Last among the siblings means drawn over the shadow, so ShadowToFront has to be called before
  // Pulse, not after it.
  button->transform().SetAsLastSibling();
  highlighted_ = button;
  // The callback holds handles rather than pointers, because the button or label may be gone by
  // the time the tween is killed.
  engine::Handle<engine::GameObject> target(button);
  engine::Handle<engine::GameObject> extra(hideOnKill);
  // Real time keeps the pulse moving at normal speed while the game runs at a hundredth of its own
  // or less.
  scaleTween = engine::Tweens::Scale(button->transform(), to, seconds)
                   .SetEase(ease)
                   .SetDelay(delay)
                   .SetLoops(-1, engine::LoopType::Yoyo)
                   .SetRealTime()
                   .OnKill([target, extra, restScale] {
                     if (engine::GameObject* b = target.Get()) b->transform().SetLocalScale(engine::Vec3(restScale));
                     if (engine::GameObject* e = extra.Get()) e->SetActive(false);
                   });
}

void ButtonPanel::ShadowToFront() {
  if (engine::GameObject* shadow = Shadow()) shadow->transform().SetAsLastSibling();
}

// With hideWhenDone the shadow object is switched off once the fade is over, so it does not linger
// as an invisible layer.
void ButtonPanel::FadeShadow(float alpha, float delay, bool hideWhenDone) {
  engine::GameObject* shadow = Shadow();
  if (!shadow) return;
  shadow->SetActive(true);
  engine::CanvasGroup* group = shadow->GetComponent<engine::CanvasGroup>();
  if (!group) return;
  // The running fade is dropped before a new one starts; otherwise an older fade-out could switch
  // off a shadow that is just being brought up.
  shadowTween_.Kill();
  engine::Handle<engine::GameObject> s(shadow);
  shadowTween_ = engine::Tweens::Fade(*group, alpha, kShadowFade).SetDelay(delay).SetRealTime();
  if (hideWhenDone) {
    shadowTween_.OnComplete([s] {
      if (engine::GameObject* o = s.Get()) o->SetActive(false);
    });
  }
}

void ButtonPanel::ShowFinger() {
  engine::GameObject* finger = tutorialFinger.Get();
  if (!finger) return;
  finger->SetActive(true);
  if (auto* animator = finger->GetComponent<engine::Animator>()) {
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    if (state.valid) animator->Play(state.fullPathHash, 0, 0.0f);
  }
}

// ---- the tutorial's steps -------------------------------------------------------------------------

void ButtonPanel::BeginTutorialInputStep1(int) {
  // The tutorial is a chain of handlers, each removing its own subscription and adding the one for
  // the next step. The order is RoundBegin, then PlayerHit, PlayerInputDecided, PlayerHit,
  // PlayerInputDecided, PlayerHit, and then OpponentComboBegin and GuardUse unless the guard is
  // automatic. A handler left subscribed would run its step again on the next event of that kind.
  RemoveEvent(EventName::RoundBegin, IntAction::Of<&ButtonPanel::BeginTutorialInputStep1>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep1>(this));
  SetPrompt(Prompt::Attack);
  if (engine::GameObject* shadow = Shadow()) {
    shadow->SetActive(true);
    ShadowToFront();
    if (engine::CanvasGroup* group = shadow->GetComponent<engine::CanvasGroup>()) {
      group->alpha = 0.0f;
      shadowTween_.Kill();
      engine::Handle<ButtonPanel> self(this);
      shadowTween_ = engine::Tweens::Fade(*group, 1.0f, kShadowFade).SetDelay(0.35f).SetRealTime().OnComplete([self] {
        // The fight HUD's boost offers wait for the tutorial.
        if (!self.Get()) return;
        if (UIController* ui = UIController::Instance.Get()) {
          ui->HidePowerBoostButton(0);
          ui->HideGuardBoostButton(0);
        }
      });
    }
  }
  // Stays hidden through the tutorial; TutorialComplete shows it again.
  if (engine::GameObject* text = ComboText()) text->SetActive(false);
  if (Scheme(PlayType::NoButtons)) {
    // No dimming without buttons; the fade still runs out and puts the boost offers away.
    ShowFinger();
    if (engine::GameObject* shadow = Shadow()) shadow->SetActive(false);
    return;
  }
  // This first prompt neither slows the game nor starts a countdown; the player may take as long
  // as they like. The delay of 0.75 s lets the shadow come up first, as its fade ends at 0.35 +
  // 0.25 = 0.6 s.
  Pulse(Child("X"), 1.15f, 0.4f, engine::Ease::OutExpo, 0.75f, 1.0f);
}

// The first two hits: slow motion, the wait's countdown, the shadow in front and the next button
// pulsing (the finger instead, without buttons).
void ButtonPanel::HitStep(const char* next, float pulseDelay) {
  SlowDown();
  StartCountDown(kHitWait);
  // The shadow goes in front of all the buttons and the Pulse below then lifts the next one above
  // it, so that button alone stands out.
  ShadowToFront();
  KillPulse();
  SetPrompt(Prompt::Attack);
  if (Scheme(PlayType::NoButtons)) {
    ShowFinger();
    return;
  }
  Pulse(Child(next), 1.15f, 0.4f, engine::Ease::OutExpo, pulseDelay, 1.0f);
}

void ButtonPanel::TutorialHitStep1(int) {
  RemoveEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep1>(this));
  AddEvent(EventName::PlayerInputDecided, IntAction::Of<&ButtonPanel::TutorialInputStep2>(this));
  // "O" is hidden in the single-button scheme, so the second attack is asked of "X" again.
  HitStep(Scheme(PlayType::SingleAttackAndGuard) ? "X" : "O", 0.25f);
}

void ButtonPanel::TutorialInputStep2(int) {
  RemoveEvent(EventName::PlayerInputDecided, IntAction::Of<&ButtonPanel::TutorialInputStep2>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep2>(this));
  // The value of the decided input is not looked at: its arrival ends the slow motion, the
  // countdown and the pulse. The prompt stays off until the blow lands and TutorialHitStep2 asks
  // for the next one.
  Resume();
  StopCountDown();
  KillPulse();
  SetPrompt(Prompt::None);
}

void ButtonPanel::TutorialHitStep2(int) {
  RemoveEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep2>(this));
  AddEvent(EventName::PlayerInputDecided, IntAction::Of<&ButtonPanel::TutorialInputStep3>(this));
  HitStep("X", 0.0f);
}

void ButtonPanel::TutorialInputStep3(int) {
  RemoveEvent(EventName::PlayerInputDecided, IntAction::Of<&ButtonPanel::TutorialInputStep3>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep3>(this));
  Resume();
  StopCountDown();
  KillPulse();
  SetPrompt(Prompt::None);
  // No further attack is asked for, so the dimming goes as well; TutorialGuardStep1 brings it back
  // if there is a guard step.
  FadeShadow(0.0f, 0.0f, true);
}

void ButtonPanel::TutorialHitStep3(int) {
  RemoveEvent(EventName::PlayerHit, IntAction::Of<&ButtonPanel::TutorialHitStep3>(this));
  // With an automatic guard there is nothing to teach, so the guard step is not awaited and the
  // end of the banner completes the tutorial instead.
  if (!IsAutoGuardActive())
    AddEvent(EventName::OpponentComboBegin, IntAction::Of<&ButtonPanel::TutorialGuardStep1>(this));
  // Game time goes to 0 here, so what follows has to run on real time. The scheme without buttons
  // leaves the freeze through Resume in TutorialComplete, the others through Normalize in
  // ComboBanner.
  TimeControl::SmoothChangeTimeScale(0.0f, kFreezeSpeed, Ctl::AddToQueue, true, 0.0f);
  if (engine::GameObject* finger = tutorialFinger.Get()) finger->SetActive(false);
  SetPrompt(Prompt::None);
  if (Scheme(PlayType::NoButtons)) {
    TutorialComplete(0);
    return;
  }
  ComboBanner();
}

// The frozen moment after the first full combo: the banner dims the screen, "COMBO!" pops in, the
// game runs on, and the banner goes.
void ButtonPanel::ComboBanner() {
  engine::GameObject* banner = comboPanelShadow.Get();
  // With no banner to wait for, the freeze is lifted at once, and under an automatic guard the
  // tutorial is completed here too.
  if (!banner) {
    TimeControl::Normalize(kBannerResumeSpeed, Ctl::Immediate, true);
    if (IsAutoGuardActive()) TutorialComplete(0);
    return;
  }
  banner->SetActive(true);
  banner->transform().SetAsLastSibling();  // over the buttons the pulses brought forward
  engine::CanvasGroup* group = banner->GetComponent<engine::CanvasGroup>();
  engine::Transform* combo = banner->transform().Find("Combo");
  if (combo) combo->SetLocalScale(engine::Vec3(0.0f));
  engine::Handle<ButtonPanel> self(this);
  // In real time the banner fades in for 0.25 s, the text waits 0.25 s and grows for 0.25 s, and
  // the game runs on at 0.75 s. Text and banner then wait another 0.75 s and go together in 0.25
  // s, which ends the sequence at 1.75 s.
  auto afterFadeIn = [self] {
    ButtonPanel* p = self.Get();
    engine::GameObject* b = p ? p->comboPanelShadow.Get() : nullptr;
    engine::Transform* c = b ? b->transform().Find("Combo") : nullptr;
    if (!c) return;
    p->bannerScaleTween_ =
        engine::Tweens::Scale(*c, 0.5f, 0.25f)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(0.25f)
            .SetRealTime()
            .OnComplete([self] {
              // Each callback looks the panel and the banner up again through the handle, since
              // either may have been destroyed while the tween ran.
              ButtonPanel* q = self.Get();
              engine::GameObject* bb = q ? q->comboPanelShadow.Get() : nullptr;
              if (!bb) return;
              TimeControl::Normalize(kBannerResumeSpeed, Ctl::Immediate, true);
              if (engine::Transform* cc = bb->transform().Find("Combo"))
                q->bannerScaleTween_ =
                    engine::Tweens::Scale(*cc, 0.0f, 0.25f).SetEase(engine::Ease::InBack).SetDelay(0.75f).SetRealTime();
              engine::CanvasGroup* g = bb->GetComponent<engine::CanvasGroup>();
              if (!g) return;
              q->bannerTween_ = engine::Tweens::Fade(*g, 0.0f, 0.25f)
                                    .SetEase(engine::Ease::InOutExpo)
                                    .SetDelay(0.75f)
                                    .SetRealTime()
                                    .OnComplete([self] {
                                      ButtonPanel* r = self.Get();
                                      if (!r) return;
                                      if (engine::GameObject* o = r->comboPanelShadow.Get()) o->SetActive(false);
                                      // No guard step is subscribed in this case, so this is where
                                      // the tutorial ends; otherwise it goes on with the
                                      // opponent's next combo.
                                      if (IsAutoGuardActive()) r->TutorialComplete(0);
                                    });
            });
  };
  // Without a group there is nothing to fade, so the rest of the sequence starts directly.
  if (!group) {
    afterFadeIn();
    return;
  }
  group->alpha = 0.0f;
  bannerTween_.Kill();
  bannerTween_ =
      engine::Tweens::Fade(*group, 0.6f, 0.25f).SetEase(engine::Ease::OutExpo).SetRealTime().OnComplete(afterFadeIn);
}

void ButtonPanel::TutorialGuardStep1(int) {
  RemoveEvent(EventName::OpponentComboBegin, IntAction::Of<&ButtonPanel::TutorialGuardStep1>(this));
  AddEvent(EventName::GuardUse, IntAction::Of<&ButtonPanel::TutorialComplete>(this));
  const FighterController* player = Fighter::Player.Get();
  // A player who is already guarding has done what the step asks, so there is no slow motion and
  // no prompt. TutorialComplete also removes the GuardUse subscription just added.
  if (player && player->isDefencing) {
    TutorialComplete(0);
    return;
  }
  SlowDown();
  StartCountDown(kGuardWait);
  ShadowToFront();
  if (engine::GameObject* shadow = Shadow()) {
    shadow->SetActive(true);
    // FadeShadow starts from the present alpha, so it is set to 0 here to make the shadow come up
    // from nothing whatever an earlier fade left behind.
    if (auto* group = shadow->GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
  }
  FadeShadow(1.0f, 0.0f, false);
  KillPulse();
  SetPrompt(Prompt::Guard);
  engine::GameObject* defence = Child("Defence");
  engine::GameObject* label = Child("Defence/Text");
  if (label) label->SetActive(true);
  // The label is handed over as the object to hide on kill, so the KillPulse in TutorialComplete
  // removes it together with the pulse.
  Pulse(defence, 0.8f, 0.6f, engine::Ease::InBack, 0.0f, 0.7f, label);
}

// Reached by several ways: a guard used, a guard already held, the third hit without buttons, or
// the end of the banner under an automatic guard. It therefore undoes everything a step may have
// left running, whether or not that step took place.
void ButtonPanel::TutorialComplete(int) {
  RemoveEvent(EventName::GuardUse, IntAction::Of<&ButtonPanel::TutorialComplete>(this));
  Resume();
  StopCountDown();
  KillPulse();
  FadeShadow(0.0f, 0.0f, true);
  if (engine::GameObject* text = ComboText()) text->SetActive(true);
  if (UIController* ui = UIController::Instance.Get()) ui->ShowRandomBoost(0);
  tutorialArmed_ = false;
  SetPrompt(Prompt::None);
  // Stored at the very end, so a tutorial broken off halfway starts from its first step the next
  // time the panel is enabled on level 1 with the setting on.
  PlayerPrefs().SetInt(kTutorialDoneKey, 1);
}

namespace {
const engine::Registration<ButtonPanel> kButtonPanel("ButtonPanel", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("isActive", &ButtonPanel::isActive);
  t.Field("comboPanelShadow", &ButtonPanel::comboPanelShadow);
  t.Field("comboText", &ButtonPanel::comboText);
  t.Field("alternativeBtnImage", &ButtonPanel::alternativeBtnImage);
  t.Field("alternativeBtnColor", &ButtonPanel::alternativeBtnColor);
  t.Field("tutorialFinger", &ButtonPanel::tutorialFinger);
  t.Operation("ShowPanel", &ButtonPanel::ShowPanel);
  t.Operation("ClosePanel", &ButtonPanel::ClosePanel);
  t.Operation("ShowFlames", &ButtonPanel::ShowFlames);
  t.Operation("HideFlames", &ButtonPanel::HideFlames);
  t.Operation("HideFingerTutorial", &ButtonPanel::HideFingerTutorial);
  t.Operation("BeginTutorialInputStep1", &ButtonPanel::BeginTutorialInputStep1);
  t.Operation("TutorialHitStep1", &ButtonPanel::TutorialHitStep1);
  t.Operation("TutorialInputStep2", &ButtonPanel::TutorialInputStep2);
  t.Operation("TutorialHitStep2", &ButtonPanel::TutorialHitStep2);
  t.Operation("TutorialInputStep3", &ButtonPanel::TutorialInputStep3);
  t.Operation("TutorialHitStep3", &ButtonPanel::TutorialHitStep3);
  t.Operation("TutorialGuardStep1", &ButtonPanel::TutorialGuardStep1);
  t.Operation("TutorialComplete", &ButtonPanel::TutorialComplete);
});
}  // namespace

}  // namespace game
