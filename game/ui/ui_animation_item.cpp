// Opening and closing panels (see ui_animation_item.h).
#include "game/ui/ui_animation_item.h"

#include "engine/animation/clip_player.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace game {

// ---- UIAnimationItem ----------------------------------------------------------------------------

void UIAnimationItem::OnCreate() {
  animation = GetComponent<engine::ClipPlayer>();
  std::vector<IUIAnimation*> found;
  // The search goes by interface, so one panel can mix fades, slides and delayed objects without
  // this class knowing their types.
  gameObject().GetComponentsInChildren(found);
  uiAnimations.clear();
  // IUIAnimation is not a Component, so the cast crosses to the component side of the same object,
  // whose handle later tells whether the part still exists. A part that is no component is left
  // out.
  for (IUIAnimation* part : found)
    if (auto* component = dynamic_cast<engine::Component*>(part)) uiAnimations.push_back({component, part});
}

// Ignored while the panel counts as shown, so a repeated call does not restart the parts. The
// object is activated before the routine starts, so the parts animate on an active panel.
void UIAnimationItem::OpenUIItem() {
  if (isShown) return;
  gameObject().SetActive(true);
  StartRoutine(Opening());
  isShown = true;
}

// Does nothing on a panel that is inactive or not shown, so callers need not check first. isShown
// drops as the closing starts, about 0.3 seconds before the object is disabled at the default
// duration.
void UIAnimationItem::CloseUIItem(bool disableObject) {
  if (!gameObject().ActiveInHierarchy() || !isShown) return;
  StartRoutine(Closing(disableObject));
  isShown = false;
}

void UIAnimationItem::CloseUIItemCall(int disableObject) { CloseUIItem(disableObject != 0); }

void UIAnimationItem::SetAnimation(bool state) {
  if (engine::ClipPlayer* player = animation.Get()) player->SetEnabled(state);
}

engine::Routine UIAnimationItem::Opening() {
  // The idle clip is off while the parts move, so the two cannot drive the same properties at
  // once.
  SetAnimation(false);
  for (const Part& part : uiAnimations)
    if (IUIAnimation* a = part.Get()) a->OpenAnim(animationDuration);
  // The parts run side by side, so one wait covers them: with the default 0.25 the routine resumes
  // after 0.3 seconds, a margin of 0.05 past the tweens' length.
  co_await engine::WaitSeconds{animationDuration + 0.05f};
  SetAnimation(true);
}

engine::Routine UIAnimationItem::Closing(bool disableObject) {
  SetAnimation(false);
  for (const Part& part : uiAnimations)
    if (IUIAnimation* a = part.Get()) a->CloseAnim(animationDuration);
  co_await engine::WaitSeconds{animationDuration + 0.05f};
  SetAnimation(true);
  // Disabling comes last, because an object disabled earlier would vanish before its closing
  // animation was seen.
  if (disableObject) gameObject().SetActive(false);
}

// ---- UIFadeAnim ---------------------------------------------------------------------------------

void UIFadeAnim::OnCreate() { canvasGroup = GetComponent<engine::CanvasGroup>(); }

void UIFadeAnim::OpenAnim(float d) {
  engine::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  // The start value is set outright, so the fade begins from transparent whatever the group showed
  // before.
  group->alpha = 0.0f;
  group->blocksRaycasts = true;
  engine::Tweens::Fade(*group, openedFadeValue, d).SetRealTime();
}

void UIFadeAnim::CloseAnim(float d) {
  engine::CanvasGroup* group = canvasGroup.Get();
  if (!group) return;
  group->alpha = 1.0f;
  // Touches are given up as the closing begins, while the panel can still be seen.
  group->blocksRaycasts = false;
  engine::Tweens::Fade(*group, closedFadeValue, d).SetRealTime();
}

// ---- UIPositionAnim -----------------------------------------------------------------------------

engine::RectTransform* UIPositionAnim::Item() {
  // Looked up on first use and kept, so a rectangle assigned beforehand takes precedence over the
  // object's own.
  if (!uiItem) uiItem = GetComponent<engine::RectTransform>();
  return uiItem.Get();
}

void UIPositionAnim::OpenAnim(float d) {
  engine::RectTransform* item = Item();
  if (!item) return;
  item->anchoredPosition = {closedPosition.x, closedPosition.y};
  engine::Tweens::AnchorPos(*item, {openedPosition.x, openedPosition.y}, d)
      .SetEase(animationType)
      .SetRealTime()
      .OnComplete([self = engine::Handle<UIPositionAnim>(this)] {
        // The handle reads empty if the component was destroyed during the slide, and the callback
        // then does nothing.
        if (self) self->PlayAnimation();
      });
}

void UIPositionAnim::CloseAnim(float d) {
  engine::RectTransform* item = Item();
  if (!item) return;
  item->anchoredPosition = {openedPosition.x, openedPosition.y};
  engine::Tweens::AnchorPos(*item, {closedPosition.x, closedPosition.y}, d).SetEase(animationType).SetRealTime();
}

// Plays the clip player on this component's own object, even when uiItem makes another rectangle
// slide.
void UIPositionAnim::PlayAnimation() {
  if (!playAnimOnComplete) return;
  if (engine::ClipPlayer* player = GetComponent<engine::ClipPlayer>()) player->Play();
}

// ---- UIOpenWithDelay ----------------------------------------------------------------------------

void UIOpenWithDelay::OpenAnim(float) { OpenAnimWithParam(openWithDelayTime); }

void UIOpenWithDelay::OpenAnimWithParam(float duration) {
  // Ends a wait left from an earlier opening, which would otherwise show the object before the new
  // delay has passed.
  engine::Tweens::Kill(this);
  gameObject().SetActive(false);
  if (duration <= 0.0f) {
    gameObject().SetActive(true);
    return;
  }
  // A tween of nothing, for its real-time wait: it keeps running while the object is inactive.
  engine::Tweens::Value(this, 0.0f, 1.0f, duration, [](float) {})
      .SetRealTime()
      .OnComplete([self = engine::Handle<UIOpenWithDelay>(this)] {
        if (self) self->gameObject().SetActive(true);
      });
}

void UIOpenWithDelay::CloseAnim(float) {
  // A close before the delay ran out must not bring the object back afterwards.
  engine::Tweens::Kill(this);
  gameObject().SetActive(false);
}

namespace {
const engine::Registration<UIAnimationItem> kUIAnimationItem("UIAnimationItem", [](auto& t) {
  t.Field("animationDuration", &UIAnimationItem::animationDuration);
  t.Operation("OpenUIItem", &UIAnimationItem::OpenUIItem);
  // The registered name is bound to the int overload by another name, since callers by name pass
  // an int.
  t.Operation("CloseUIItem", &UIAnimationItem::CloseUIItemCall);
});
const engine::Registration<UIFadeAnim> kUIFadeAnim("UIFadeAnim", [](auto& t) {
  t.Field("openedFadeValue", &UIFadeAnim::openedFadeValue);
  t.Field("closedFadeValue", &UIFadeAnim::closedFadeValue);
});
const engine::Registration<UIPositionAnim> kUIPositionAnim("UIPositionAnim", [](auto& t) {
  t.Field("openedPosition", &UIPositionAnim::openedPosition);
  t.Field("closedPosition", &UIPositionAnim::closedPosition);
  t.Field("animationType", &UIPositionAnim::animationType);
  t.Field("playAnimOnComplete", &UIPositionAnim::playAnimOnComplete);
  t.Field("uiItem", &UIPositionAnim::uiItem);
  t.Operation("PlayAnimation", &UIPositionAnim::PlayAnimation);
});
const engine::Registration<UIOpenWithDelay> kUIOpenWithDelay("UIOpenWithDelay", [](auto& t) {
  t.Field("openWithDelayTime", &UIOpenWithDelay::openWithDelayTime);
});
}  // namespace

}  // namespace game
