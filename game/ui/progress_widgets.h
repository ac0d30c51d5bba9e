// Small display components of the interface:
//   UIBonusIntro      the unlock-progress screen after a won level: a bar that fills by a quarter per
//                     level toward the character due at the end of the stage
//   LevelProgressBar  the stage bar of the top bar: the four levels of the stage, the one being
//                     played, and a failure mark after a loss (alternative layouts)
//   HealthBar         one fighter's health with a trailing damage fill and a marker at its end
//   UpgradeButton     a stand-alone upgrade button, pressable only while the player can pay
// Levels are grouped in stages of four (1-4, 5-8, ...); "the level" is the cached progress level,
// which after a win is already the next one.
#pragma once

#include <array>

#include "engine/core/handle.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class UIBonusIntro : public BrioBase {
 public:
  engine::Handle<engine::GameObject> getMoreButton;   // may be empty
  engine::Handle<engine::GameObject> noThanksButton;  // may be empty
  engine::Handle<engine::Image> percentImg;           // the fill toward the next character
  engine::Handle<engine::Text> percentText;           // optional: "50%"

  // The fill after winning the level before `level`: 0.25, 0.5, 0.75, 1 over a stage.
  static float TargetFill(int level);
  void SetPercent();

  void OnEnable() override;

 private:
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
