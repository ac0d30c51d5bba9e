// The two stamina bars: each follows its fighter's condition, the player's flashes when the player
// lands a blow. Also plays the tired text on a tired alert and the bonus-level text at the reset of
// a bonus round, and hides both texts when the round is decided.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

namespace game {

class ConditionBar : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::Image> playerFillBar;
  engine::Handle<engine::Image> opponentFillBar;
  engine::Handle<engine::Animator> tiredAnimator;
  engine::Handle<engine::Animator> bonusAnimator;
  std::string fillHighlight;  // the player's bar sprite while it flashes
  std::string fillDefault;    // taken from the player's bar when enabled

  void Highlight(int);
  void ReturnHighlight();
  void PlayTiredText(int);
  void HideTexts(int);
  void PlayBonusText(int);
  void PlayBonusInvoke();

  void OnEnable() override;
  void OnUpdate() override;
};

}  // namespace game
