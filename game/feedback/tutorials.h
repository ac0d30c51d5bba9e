// The upgrade tutorial: while a round of levels 2 to 4 waits for its first touch and an upgrade is
// affordable, it dims the bottom of the screen, hides the tap-to-fight prompt and puts a glow on the
// upgrade button to press, health first, then power. A purchase moves the glow on or ends it; the
// first touch of the fight ends it and brings the prompt back if the fight has not begun. It runs
// only with the ShowUpgradeTutorial tunable and stops for good once both upgrades have been bought
// at least once or the player is past level 4. Nothing is stored.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine

namespace game {

class Tutorials : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::GameObject> bottomShadow;  // carries a canvas group
  engine::Handle<engine::GameObject> powerUpgradeGlow;
  engine::Handle<engine::GameObject> healthUpgradeGlow;
  engine::Handle<engine::GameObject> tapToFight;  // carries the prompt's text triggers
  bool isShown = false;

  // Handlers.
  void ShowUpgradeTutorial(int);
  void HideHealthUpgradeTutorial(int);
  void HidePowerUpgradeTutorial(int);
  void HideUpgradeTutorial(int);
  // Starts the shadow's fade-out (for a control).
  void HideBottomShadow(int);

  // Whether the tutorial's handlers are subscribed (armed, not yet finished for good).
  bool Armed() const { return !EventList().empty(); }

  void OnEnable() override;

 private:
  void ShowHealthUpgradeTutorial();
  void ShowPowerUpgradeTutorial();
  void ShowBottomShadow();
  engine::Routine ShowBottomShadowCO();
  engine::Routine HideBottomShadowCO();
  engine::CanvasGroup* ShadowGroup() const;

  engine::RoutineId shadowCo_;
};

}  // namespace game
