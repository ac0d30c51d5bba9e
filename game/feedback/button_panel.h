// The fight's button panel: the attack buttons "X" and "O" and the guard button "Defence" of the button
// control schemes. It opens when a round begins (the player ready, nobody down) and closes at the
// win, the loss or the finishing phase; in the single-attack scheme it hides "O" and moves "X" and
// "Defence" to the single-attack layout; while a power boost (skill 1) is on, flames burn over the
// attack buttons. The buttons raise the inputs themselves (UIEvents, ButtonEffect); the panel only
// shows, hides, highlights and paces.
//
// On the first level, with button tutorials switched on and the tutorial not yet done (stored as
// "ButtonTutorialDone"), it teaches the buttons step by step:
//   begin   the panel dims (Shadow) and "X" pulses; the boost offers are put away
//   hit 1   the game slows to 0.01 and "O" pulses (single attack: "X") until an input is decided
//   hit 2   the same with "X"
//   hit 3   the game freezes for a "COMBO!" banner, then runs on
//   guard   when the opponent's combo begins, slow motion and "Defence" pulses until it is pressed
//           (skipped with automatic guarding: the banner's end completes the tutorial)
//   done    normal speed, the dimming goes, a boost is offered
// A player who waits more than 5 real seconds at a slowed step (1 s at the guard step) finds the
// game all but stopped (0.0001) until the input comes. In the scheme without buttons the panel
// shows nothing but the tutorial's finger hint, which each touch of the running fight hides.
//
// Children of the panel's object: the flame over "X" (first child) and over "O" (second), each with
// an animator; "X" (its first child carries the button's image), "O", "Defence" (with a child
// "Text"), and "Shadow" (a dimming overlay with a canvas group). The object carries the panel's
// UIAnimationItem.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class UIAnimationItem;

class ButtonPanel : public BrioBase {
 public:
  static constexpr const char* kTutorialDoneKey = "ButtonTutorialDone";
  // Where the single-attack layout puts "X" and "Defence" (anchored positions).
  static constexpr engine::Vec2 kAlternativeAttackPosition{-250.0f, 465.0f};
  static constexpr engine::Vec2 kAlternativeGuardPosition{-415.0f, 235.0f};

  // What the tutorial waits for now (the bot reads it: a player sees the pulse or the finger).
  enum class Prompt { None, Attack, Guard };
  // The panel enabled last.
  static inline engine::Handle<ButtonPanel> Current;

  bool isActive = false;
  engine::RoutineId tutorialCountDown;
  engine::Tween scaleTween;

  // Set in the scene.
  engine::Handle<engine::GameObject> comboPanelShadow;  // canvas group and child "Combo"
  engine::Handle<engine::GameObject> comboText;  // hidden during the tutorial; "ComboText" beside the banner if unset
  std::string alternativeBtnImage;               // the single attack button's image
  engine::Color alternativeBtnColor{1.0f, 1.0f, 1.0f, 1.0f};  // its tint
  engine::Handle<engine::GameObject> tutorialFinger;          // with an animator

  // Handlers.
  void ShowPanel(int);
  void ClosePanel(int);
  void ShowFlames(int skill);
  void HideFlames(int);
  void HideFingerTutorial(int);
  void BeginTutorialInputStep1(int);
  void TutorialHitStep1(int);
  void TutorialInputStep2(int);
  void TutorialHitStep2(int);
  void TutorialInputStep3(int);
  void TutorialHitStep3(int);
  void TutorialGuardStep1(int);
  void TutorialComplete(int);

  void ShowAlternativeLayout();

  // The tutorial's state.
  bool TutorialRunning() const { return tutorialArmed_; }
  Prompt TutorialPrompt() const { return prompt_; }
  // Counts the prompts shown: a new prompt, even of the same kind, has a new number.
  int PromptNumber() const { return promptNumber_; }
  // The button the tutorial highlights now (null when none).
  engine::GameObject* HighlightedButton() const { return highlighted_.Get(); }

  void OnEnable() override;

 private:
  engine::GameObject* Child(const char* name) const;
  engine::GameObject* Flame(int index) const;
  engine::GameObject* Shadow() const;
  engine::GameObject* ComboText() const;
  // The common pieces.
  void SlowDown();
  void Resume();
  void StartCountDown(float wait);
  void StopCountDown();
  engine::Routine TutorialInputWaitCountDown(float wait);
  void KillPulse();
  void Pulse(engine::GameObject* button, float to, float seconds, engine::Ease ease, float delay, float restScale,
             engine::GameObject* hideOnKill = nullptr);
  void ShadowToFront();
  void FadeShadow(float alpha, float delay, bool hideWhenDone);
  void ShowFinger();
  void HitStep(const char* next, float pulseDelay);
  void ComboBanner();

  bool tutorialArmed_ = false;
  void SetPrompt(Prompt prompt);

  Prompt prompt_ = Prompt::None;
  int promptNumber_ = 0;
  engine::Handle<engine::GameObject> highlighted_;
  engine::Tween shadowTween_;
  engine::Tween bannerTween_;
  engine::Tween bannerScaleTween_;
};

}  // namespace game
