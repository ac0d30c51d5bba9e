// Panels, offers and button groups that open and close with small animations. A UIAnimationItem
// plays every IUIAnimation part found on its object and its active descendants together, and waits
// for them in game time; the parts' own tweens run in real time, so panels animate at normal speed
// through slow motion (at time scale 0 an item's routine waits until time runs again).
//
//   UIFadeAnim      fades the canvas group on its object; it takes touches only while open
//   UIPositionAnim  slides a rectangle between a closed and an open anchored position
//   UIOpenWithDelay hides its object as the item opens and shows it again a moment later (a badge
//                   or a button that appears after the panel), hides it at once as the item closes
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/tween/ease.h"

namespace engine {
class CanvasGroup;
class ClipPlayer;
class RectTransform;
}  // namespace engine

namespace game {

class IUIAnimation {
 public:
  virtual ~IUIAnimation() = default;
  virtual void OpenAnim(float animationDuration) = 0;
  virtual void CloseAnim(float animationDuration) = 0;
};

class UIAnimationItem : public engine::Component {
 public:
  // One part, held weakly like every reference between components: a part destroyed later (its
  // object removed from the panel) reads empty and is skipped.
  struct Part {
    engine::Handle<engine::Component> component;
    IUIAnimation* animation = nullptr;
    IUIAnimation* Get() const { return component ? animation : nullptr; }
  };

  float animationDuration = 0.25f;               // seconds given to every part
  std::vector<Part> uiAnimations;                // found when created (parts on inactive objects are not)
  engine::Handle<engine::ClipPlayer> animation;  // an idle animation, off while opening or closing
  bool isShown = false;

  void OpenUIItem();
  void CloseUIItem(bool disableObject);
  // CloseUIItem for buttons and animation events, whose argument is an int (non-zero: disable).
  void CloseUIItemCall(int disableObject);
  void SetAnimation(bool state);

  void OnCreate() override;

 private:
  engine::Routine Opening();
  engine::Routine Closing(bool disableObject);
};

class UIFadeAnim : public engine::Component, public IUIAnimation {
 public:
  float openedFadeValue = 1.0f;
  float closedFadeValue = 0.0f;
  engine::Handle<engine::CanvasGroup> canvasGroup;

  void OpenAnim(float animationDuration) override;
  void CloseAnim(float animationDuration) override;
  void OnCreate() override;
};

class UIPositionAnim : public engine::Component, public IUIAnimation {
 public:
  engine::Vec3 openedPosition{0.0f};
  engine::Vec3 closedPosition{0.0f};
  engine::Ease animationType = engine::Ease::OutQuad;
  bool playAnimOnComplete = false;
  engine::Handle<engine::RectTransform> uiItem;  // what slides; this object's rectangle when not set

  void OpenAnim(float animationDuration) override;
  void CloseAnim(float animationDuration) override;
  void PlayAnimation();

 private:
  engine::RectTransform* Item();
};

class UIOpenWithDelay : public engine::Component, public IUIAnimation {
 public:
  float openWithDelayTime = 0.0f;  // real seconds before the object shows again

  void OpenAnim(float animationDuration) override;  // the duration is not used: the object pops in
  void OpenAnimWithParam(float duration);           // the same with this delay
  void CloseAnim(float animationDuration) override;
};

}  // namespace game
