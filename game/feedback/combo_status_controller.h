// The only door through which decided inputs become attacks: hands every PlayerInputDecided and
// OpponentInputDecided to the combo predictor, after the fighter's fatigue gate. For the player it
// also shows one sign per input of the running combo in a row (the rows are this object's
// children, used round-robin), pops the row when the combo's third input lands, shakes the row when
// the player is too tired to act, and plays the combo text when a combo ends. It routes inputs even
// when its rows are hidden (the no-buttons scheme).
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class CanvasGroup;
class GameObject;
class RectTransform;
}  // namespace engine

namespace game {

class ComboSign;

class ComboStatusController : public BrioBase {
 public:
  // A combo is complete after this many inputs.
  static constexpr int kComboLength = 3;

  // Set in the scene.
  std::vector<engine::Handle<engine::GameObject>> tap;  // per row: its first sign, and the template of more
  std::string buttonA;                                  // the icon of input 1 in the button schemes
  std::string buttonB;                                  // the icon of input 2
  std::vector<std::string> signSprite;                  // icon per touch type (index = type - 1)
  engine::Handle<engine::Animator> comboTextAnimator;
  // The interface has no layout groups: sign i of a row stands this far (canvas units) to the right
  // of the row's first sign. 0: the first sign's width and a tenth of it.
  float signSpacing = 0.0f;

  // Built when created, one entry per row.
  std::vector<engine::Handle<engine::GameObject>> panelTransform;
  std::vector<engine::Handle<engine::CanvasGroup>> canvasGroup;
  std::vector<std::vector<engine::Handle<ComboSign>>> signList;
  std::vector<int> usedSignCount;
  std::vector<engine::Tween> scaleTween;
  std::vector<engine::Tween> fadeTween;
  std::vector<engine::Tween> moveTween;
  int currentPanel = 0;
  int activePanel = 0;

  int PanelCount() const { return int(panelTransform.size()); }

  // Handlers.
  void PlayerAddPoint(int type);
  void OpponentAddPoint(int type);
  void HideAndReset(int);
  void ResetCount(int);
  void TiredAlert(int);
  void PlayComboText(int);
  // Called by the combo text's animation when it ends.
  void HideComboText(int);

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  void HideSigns(int panel);
  ComboSign* SignAt(int panel, int index);
  // Stands the sign at its place in the row: index steps to the right of the row's first sign.
  void PlaceSign(ComboSign& sign, int panel, int index);
  void KillTweens(int panel);
  void Pop(int panel);
  void FadeOut(int panel, float delay);
};

}  // namespace game
