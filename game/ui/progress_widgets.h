// Small display components of the interface:
//   UIBonusIntro      the unlock-progress screen after a won level: a bar that fills by a quarter per
//                     level toward the character due at the end of the stage, and at the stage's end
//                     the unlock part that shows that character and offers it for an advertisement
//   LevelProgressBar  the stage bar of the top bar: the four levels of the stage, the one being
//                     played, and a failure mark after a loss (alternative layouts)
//   HealthBar         one fighter's health with a trailing damage fill and a marker at its end
//   UpgradeButton     a stand-alone upgrade button, pressable only while the player can pay
// Levels are grouped in stages of four (1-4, 5-8, ...); "the level" is the cached progress level,
// which after a win is already the next one.
#pragma once

#include <array>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class CanvasGroup;
class ClipPlayer;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

// The screen's object has the children "UX" (the progress part, with a canvas group) and
// "UnlockScreen" (the unlock part, inactive until a new character is shown), with the unlock part's
// decline button at "UnlockScreen/Buttons/NoThanksBtn" (carrying a UIOpenWithDelay).
//
// After an ordinary win the bar fills and the leave buttons (`noThanksButton`, the screen's
// continue) are up. After the last level of a stage (a bonus level) they are hidden, the bar fills to
// the full and the screen's clips play; the reveal clip's last event calls RevealNewCharacter, which
// opens the unlock part with the character due at that level standing in for the player's fighter.
// Its claim (ApplyNewCharacter, an advertisement) keeps that character, owned and equipped; its
// decline (HideUnlockScreen) puts the previous one back. Either way the leave buttons come back.
class UIBonusIntro : public BrioBase {
 public:
  engine::Handle<engine::GameObject> getMoreButton;   // may be empty
  engine::Handle<engine::GameObject> noThanksButton;  // may be empty: the screen's way on
  std::vector<engine::Handle<engine::ClipPlayer>> animations;
  engine::Handle<engine::Image> percentImg;  // the fill toward the next character
  engine::Handle<engine::Text> percentText;  // optional: "50%"

  // The fill after winning the level before `level`: 0.25, 0.5, 0.75, 1 over a stage.
  static float TargetFill(int level);
  // The character the unlock part offers now (the one whose required level is the level just won),
  // or -1 when there is none to offer: no shop, no such character, or it is owned already.
  static int DueCharacter();

  void ResetAnims();
  void SetPercent();
  void PlayAnims();
  void RevealNewCharacter();
  void UnlockScreenShown();
  void ShowNewCharacter();
  void HideUnlockScreen();
  void RevertCharacter();
  void HideUnlockScreenUI();
  void ApplyNewCharacter();
  void ApplyNewCharResult(bool success);

  int PrevCharacterID() const { return prevCharacterID_; }
  bool UnlockPartShown() const;  // the unlock part is open
  bool ClaimPending() const { return claimPending_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::GameObject* UnlockPart() const;
  void ShowLeaveButtons();

  int prevCharacterID_ = 0;  // the equipped character before the preview
  bool previewing_ = false;  // a character other than the equipped one stands in for the player
  bool claimPending_ = false;
  engine::Tween fill_;
};

class LevelProgressBar : public BrioBase {
 public:
  bool alternativeBar = false;
  bool useChildCross = false;
  std::array<engine::Handle<engine::Text>, 3> lvText{};  // default layout: found when created

  void SetProgress(int val);  // 1: mark the current level failed
  void SetProgressFail(int) { SetProgress(1); }

  void OnCreate() override;
  void OnEnable() override;
};

class HealthBar : public BrioBase {
 public:
  engine::Handle<engine::Image> fillImage;
  engine::Handle<engine::Image> fillRedImage;
  engine::Handle<engine::RectTransform> whiteMark;
  float fillRedDuration = 0.5f;
  float whiteMarkMaximumXPos = 445.0f;
  float whiteMarkMinimumXPos = 27.0f;

  void UpdateHealthBar(float amount);

  void OnCreate() override;

 private:
  engine::Tween red_;
};

enum class UpgradeType : int { Health = 0, Power = 1 };

class UpgradeButton : public BrioBase {
 public:
  UpgradeType upgradeType = UpgradeType::Health;
  engine::Handle<engine::Text> buttonText;
  engine::Handle<engine::Text> requiredCoinText;

  void UpdateHealthButtonUI(int);
  void UpdatePowerButtonUI(int);
  void CheckAvailability(int);

  void OnEnable() override;
  void OnStart() override;
};

}  // namespace game
