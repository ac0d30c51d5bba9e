// The combo scoring and its sign rows (see combo_status_controller.h).
#include "game/feedback/combo_status_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/touch_type.h"
#include "game/feedback/combo_sign.h"
#include "game/feedback/text_animators.h"
#include "game/flow/game_loop.h"

namespace game {

namespace {

// Turns decided inputs into attacks through ComboPredictor and shows the player's as signs in a
// row. PlayerAddPoint drives it: it revives the current row, adds a sign, and either fades the row
// or, at kComboLength signs, pops it and moves on to the next row. The lists built in OnCreate run
// in parallel, one entry per row, and usedSignCount says how many signs of a row belong to the
// running combo. The opponent's inputs become attacks without signs.
engine::RectTransform* RectOf(const engine::Handle<engine::GameObject>& o) {
  return o ? o->GetComponent<engine::RectTransform>() : nullptr;
}

// A further sign of a row, made like the row's first one.
ComboSign* CloneSign(engine::GameObject& original, engine::GameObject& row) {
  engine::GameObject& copy = original.world().CreateObject(original.Name(), &row.transform());
  copy.SetLayer(original.Layer());
  copy.transform().SetLocalScale(original.transform().LocalScale());
  if (const auto* rect = original.GetComponent<engine::RectTransform>()) {
    auto& r = copy.AddComponent<engine::RectTransform>();
    r.anchorMin = rect->anchorMin;
    r.anchorMax = rect->anchorMax;
    r.pivot = rect->pivot;
    r.anchoredPosition = rect->anchoredPosition;
    r.sizeDelta = rect->sizeDelta;
  }
  if (const auto* img = original.GetComponent<engine::Image>()) {
    auto& i = copy.AddComponent<engine::Image>();
    i.color = img->color;
    i.raycastTarget = img->raycastTarget;
    i.sprite = img->sprite;
    i.preserveAspect = img->preserveAspect;
  }
  // The sign goes on last, so the image added above is already there when the sign's OnCreate
  // looks it up.
  return &copy.AddComponent<ComboSign>();
}

}  // namespace

// Child i of this object is row i and tap[i] is its first sign, so the order of the children and
// of the tap list must agree.
void ComboStatusController::OnCreate() {
  const int children = transform().ChildCount();
  // Every row needs its first sign; rows beyond the signs given are left out (and logged) rather
  // than read past the end of the list.
  int n = children;
  if (int(tap.size()) < n) {
    engine::Log::Warning("ComboStatusController on {}: {} rows but {} signs; using {} rows", gameObject().Name(),
                         children, tap.size(), tap.size());
    n = int(tap.size());
  }
  panelTransform.assign(size_t(n), {});
  canvasGroup.assign(size_t(n), {});
  signList.assign(size_t(n), {});
  usedSignCount.assign(size_t(n), 0);
  scaleTween.assign(size_t(n), {});
  fadeTween.assign(size_t(n), {});
  moveTween.assign(size_t(n), {});
  for (int i = 0; i < n; ++i) {
    engine::GameObject& row = transform().GetChild(i)->gameObject();
    panelTransform[size_t(i)] = &row;
    canvasGroup[size_t(i)] = row.GetComponent<engine::CanvasGroup>();
    ComboSign* first = tap[size_t(i)] ? tap[size_t(i)]->GetComponent<ComboSign>() : nullptr;
    signList[size_t(i)].reserve(8);
    // A row without a usable first sign starts with an empty list; PlayerAddPoint then clones one,
    // provided tap holds an object.
    if (first) signList[size_t(i)].push_back(first);
  }
}

void ComboStatusController::OnEnable() {
  AddEvent(EventName::PlayerInputDecided, IntAction::Of<&ComboStatusController::PlayerAddPoint>(this));
  AddEvent(EventName::OpponentInputDecided, IntAction::Of<&ComboStatusController::OpponentAddPoint>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&ComboStatusController::HideAndReset>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&ComboStatusController::HideAndReset>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&ComboStatusController::HideAndReset>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&ComboStatusController::HideAndReset>(this));
  AddEvent(EventName::PlayerComboInterrupted, IntAction::Of<&ComboStatusController::ResetCount>(this));
  AddEvent(EventName::PlayerTiredAlert, IntAction::Of<&ComboStatusController::TiredAlert>(this));
  AddEvent(EventName::PlayerComboEnd, IntAction::Of<&ComboStatusController::PlayComboText>(this));
}

void ComboStatusController::OnStart() {
  if (GameSettings.FightPlayType != PlayType::NoButtons) return;
  // Just the alpha changes, the handlers stay connected: in this scheme PlayerAddPoint still turns
  // inputs into attacks.
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = 0.0f;
}

void ComboStatusController::OpponentAddPoint(int type) {
  FighterController* opponent = Fighter::Opponent.Get();
  if (!opponent || !opponent->CanSetAttackMove()) return;
  // A false result means that the input does not continue the running combo; the second call then
  // offers the same input as the start of a new one.
  if (!ComboPredictor::OpponentGoFor(type)) ComboPredictor::OpponentGoFor(type);
}

void ComboStatusController::PlayerAddPoint(int type) {
  // The gate runs for every input, the guard included: a tired player pressing guard still gets
  // the tired shake and text.
  FighterController* player = Fighter::Player.Get();
  // Asked before the test below because a short-circuited condition would skip the call for guard
  // inputs.
  const bool open = player && player->CanSetAttackMove();
  if (type == int(TouchType::Defence) || !open) return;

  const int p = currentPanel;
  if (p >= PanelCount()) {  // no rows: the input still becomes an attack
    if (!ComboPredictor::PlayerGoFor(type)) ComboPredictor::PlayerGoFor(type);
    return;
  }
  // A fade, pop or rise left from the row's last use would overwrite the alpha, scale and position
  // set next, so the tweens are stopped first.
  KillTweens(p);
  if (auto* group = canvasGroup[size_t(p)].Get()) group->alpha = 1.0f;
  if (auto* row = panelTransform[size_t(p)].Get()) {
    row->transform().SetLocalScale(engine::Vec3(1.0f));
    // Undoes the rise of an earlier pop, which leaves the row at y 110.
    if (auto* rect = row->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0.0f, 0.0f};
  }
  // ResetCount zeroes the count but leaves the old signs showing; they are cleared here, before
  // the first new one appears.
  if (usedSignCount[size_t(p)] == 0) HideSigns(p);

  if (!ComboPredictor::PlayerGoFor(type)) {
    // The input starts a new combo, shown as the first sign of a fresh sequence.
    ComboPredictor::PlayerGoFor(type);
    // A completed row still carries its full count when the rows come round to it again; here it
    // returns to 0, so the sign below lands in the first place.
    usedSignCount[size_t(p)] = 0;
    HideSigns(p);
  }

  auto& signs = signList[size_t(p)];
  // Rows grow on demand: with one sign in the list, the second input finds count 1 and size 1 and
  // clones another. Clones stay in the list and are reused by later combos.
  if (usedSignCount[size_t(p)] >= int(signs.size())) {
    engine::GameObject* original = tap[size_t(p)].Get();
    engine::GameObject* row = panelTransform[size_t(p)].Get();
    if (!original || !row) return;
    signs.push_back(CloneSign(*original, *row));
  }
  if (ComboSign* sign = SignAt(p, usedSignCount[size_t(p)])) {
    PlaceSign(*sign, p, usedSignCount[size_t(p)]);
    sign->gameObject().SetActive(true);
    // Must precede Set, which picks the sprite from this value.
    sign->touchType = type;
    sign->Set();
  }
  usedSignCount[size_t(p)] += 1;

  if (usedSignCount[size_t(p)] == kComboLength) {
    activePanel = p;
    // Rows take turns, so a new combo can begin while the finished row still animates: with 3
    // rows, row 2 is followed by row 0. The early return for p >= PanelCount() keeps the divisor
    // from being 0.
    currentPanel = (p + 1) % PanelCount();
    Pop(p);
  } else {
    // Each further input on the row stops this fade and starts it anew, so an unfinished row
    // begins to vanish 0.5 s of game time after its latest sign.
    FadeOut(p, 0.5f);
  }
}

// The steps are timed to meet: the scale starts at 0.05 s, peaks at 0.25 s, just as the rise
// begins, and both end at 0.45 s. FadeOut then waits another 0.25 s. PlayerAddPoint does not fade
// a completed row itself, as the completion callback does it.
void ComboStatusController::Pop(int p) {
  engine::GameObject* row = panelTransform[size_t(p)].Get();
  if (!row) return;
  // The pop and the rise run in real time so they play through hit-stops; the fade that follows
  // the pop keeps to game time.
  scaleTween[size_t(p)] = engine::Tweens::Scale(row->transform(), engine::Vec3(2.0f), 0.2f)
                              .SetEase(engine::Ease::Flash)
                              .SetLoops(2, engine::LoopType::Yoyo)
                              .SetDelay(0.05f)
                              .SetRealTime()
                              .OnComplete([self = engine::Handle<ComboStatusController>(this), p] {
                                // The tween may outlast the controller, so the callback holds a
                                // handle and checks it rather than keeping a bare pointer.
                                if (self) self->FadeOut(p, 0.25f);
                              });
  if (auto* rect = row->GetComponent<engine::RectTransform>()) {
    moveTween[size_t(p)] =
        engine::Tweens::AnchorPosY(*rect, 110.0f, 0.2f).SetEase(engine::Ease::InBack).SetDelay(0.25f).SetRealTime();
  }
}

void ComboStatusController::FadeOut(int p, float delay) {
  engine::CanvasGroup* group = canvasGroup[size_t(p)].Get();
  if (!group) return;
  // Kept in fadeTween so that KillTweens can cancel it, even during the delay, when the row is
  // used again.
  fadeTween[size_t(p)] = engine::Tweens::Fade(*group, 0.0f, 0.2f).SetEase(engine::Ease::Flash).SetDelay(delay);
}

void ComboStatusController::KillTweens(int p) {
  scaleTween[size_t(p)].Kill(false);
  fadeTween[size_t(p)].Kill(false);
  moveTween[size_t(p)].Kill(false);
}

// Gives null for an index outside the list and for a sign that no longer exists. The panel is not
// checked: callers must pass a valid row.
ComboSign* ComboStatusController::SignAt(int panel, int index) {
  auto& signs = signList[size_t(panel)];
  return index >= 0 && index < int(signs.size()) ? signs[size_t(index)].Get() : nullptr;
}

void ComboStatusController::PlaceSign(ComboSign& sign, int panel, int index) {
  const engine::RectTransform* first = RectOf(tap[size_t(panel)]);
  auto* rect = sign.GetComponent<engine::RectTransform>();
  if (!first || !rect) return;
  // Without a set spacing the step is 1.1 times the first sign's width: at width 100, sign 2
  // stands 220 to the right of the first, and sign 0 exactly on it.
  const float step = signSpacing > 0.0f ? signSpacing : first->sizeDelta->x * 1.1f;
  rect->anchoredPosition = first->anchoredPosition.Get() + engine::Vec2(step * float(index), 0.0f);
}

// Signs are switched off, not destroyed, so the row can reuse them. The count is left to the
// caller.
void ComboStatusController::HideSigns(int panel) {
  for (auto& sign : signList[size_t(panel)])
    if (sign) sign->gameObject().SetActive(false);
}

// Leaves the signs alone, so an interrupted combo fades out as it stands; the next accepted input
// then starts again from the first place.
void ComboStatusController::ResetCount(int) {
  if (currentPanel < PanelCount()) usedSignCount[size_t(currentPanel)] = 0;
}

// Acts on the current row alone. With several rows, one just completed is no longer current and
// plays out its own pop and fade.
void ComboStatusController::HideAndReset(int) {
  if (currentPanel >= PanelCount()) return;
  if (auto* group = canvasGroup[size_t(currentPanel)].Get()) group->alpha = 0.0f;
  usedSignCount[size_t(currentPanel)] = 0;
  HideSigns(currentPanel);
}

void ComboStatusController::TiredAlert(int) {
  if (currentPanel >= PanelCount()) return;
  engine::GameObject* row = panelTransform[size_t(currentPanel)].Get();
  if (!row) return;
  // Two yoyo loops take the row down to 0.75 and back in 0.2 s of real time.
  engine::Tweens::Scale(row->transform(), engine::Vec3(0.75f), 0.1f)
      .SetEase(engine::Ease::InBack)
      .SetLoops(2, engine::LoopType::Yoyo)
      .SetRealTime();
}

void ComboStatusController::PlayComboText(int) {
  // A combo that ends with a fighter dead or outside a started game shows no text.
  if (EitherFighterDead() || !GameLoop::IsGameStarted) return;
  RestartAnimator(comboTextAnimator.Get());
}

void ComboStatusController::HideComboText(int) { TurnOffAnimator(comboTextAnimator.Get()); }

namespace {
const engine::Registration<ComboStatusController> kComboStatusController("ComboStatusController", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("tap", &ComboStatusController::tap);
  t.Field("buttonA", &ComboStatusController::buttonA);
  t.Field("buttonB", &ComboStatusController::buttonB);
  t.Field("signSprite", &ComboStatusController::signSprite);
  t.Field("comboTextAnimator", &ComboStatusController::comboTextAnimator);
  t.Field("signSpacing", &ComboStatusController::signSpacing);
  t.Operation("PlayerAddPoint", &ComboStatusController::PlayerAddPoint);
  t.Operation("OpponentAddPoint", &ComboStatusController::OpponentAddPoint);
  t.Operation("HideAndReset", &ComboStatusController::HideAndReset);
  t.Operation("ResetCount", &ComboStatusController::ResetCount);
  t.Operation("TiredAlert", &ComboStatusController::TiredAlert);
  t.Operation("PlayComboText", &ComboStatusController::PlayComboText);
  // OnEnable ties no event to HideComboText; it is registered by name here like the handlers.
  t.Operation("HideComboText", &ComboStatusController::HideComboText);
});
}  // namespace

}  // namespace game
