// The finish-him panel: when the opponent is stunned at the end of a fight (FinishHim), the panel
// opens with its timing bar and waits for the player's tap; while it waits, every player input is
// refused (WaitingForBarTap, read by the combo predictor). The tap stops the bar; as soon as the
// needle halts the grade shows as a word ("PERFECT!", "NOT GOOD!", "BAD!"), and after the bar's
// pop it becomes the finishing attack: the special attack "Hit" 102 for a 5, a kick (input 2) for
// 3 and 4, a punch (input 1) for 2. The panel closes when that blow lands or the fight ends.
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class BarController;
class UIAnimationItem;

class BarPanel : public BrioBase {
 public:
  // The panel is open and waits for the tap.
  static inline bool WaitingForBarTap = false;
  // The panel that opened last (the bot reads its bar).
  static inline engine::Handle<BarPanel> Current;

  // Set in the scene.
  engine::Handle<engine::Button> button;        // the tap button
  engine::Handle<engine::Text> perfectionText;  // the grade word
  engine::Handle<BarController> barController;  // or set on the first tap
  engine::Handle<engine::GameObject> tapHint;   // optional: the call to tap, shown until the tap
  // Found when created: the panel's open and close animations.
  engine::Handle<UIAnimationItem> animationItem;

  bool isActive = false;

  // Handlers.
  void ShowPanel(int);
  void ClosePanel(int);
  // The button's tap: stops `bar` (and keeps it when the panel has none).
  void Tap(BarController* bar);
  // The operation the button calls: a tap on the panel's bar (or the first bar under the panel).
  void TapBar(int);
  // The bar's callbacks.
  void ShowPerfection(int result);
  void SetAttack(int result);

  // The word and its colour for a grade.
  static const char* PerfectionWord(int result);

  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace game
