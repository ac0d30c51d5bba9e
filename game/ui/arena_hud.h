// A minimal fight HUD for the test arena, standing in for the screens and the fight HUD until they
// are built: both fighters' health as fill bars, one caption that says what to do ("tap to fight",
// the finishing call, the result), the fight buttons' panel opened for the round and closed after
// it, and the step from a finished round to the next one: a tap after a win goes on to the next
// level, a tap after a loss retries the level.
#pragma once

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class UIAnimationItem;

class ArenaHud : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::Image> playerHealthFill;
  engine::Handle<engine::Image> opponentHealthFill;
  engine::Handle<engine::Text> caption;
  engine::Handle<UIAnimationItem> buttonPanel;
  float resultDelay = 1.2f;  // real seconds (the knock-out plays in slow motion) before a tap leaves the result

  // Handlers.
  void RoundReset(int);
  void RoundBegin(int);
  void RoundEnd(int);
  void FinishHim(int);
  void PlayerWin(int);
  void PlayerLost(int);
  void TouchEnd(int);
  // Resets the round after a result: the next level after a win, the same one after a loss.
  void Continue();
  // The won screen's claim, until the screens are built: a rewarded advertisement "Claim5x" for
  // the level just won that, when watched, spares the player the next interstitial. The coins of
  // the multiplier belong to the result screen.
  void ClaimCallBack(int multiplier);

  void OnEnable() override;
  void OnUpdate() override;

 private:
  enum class Phase { Waiting, Fighting, Won, Lost };
  void SetCaption(const char* text);

  Phase phase = Phase::Waiting;
  double resultAt = 0.0;
};

}  // namespace game
