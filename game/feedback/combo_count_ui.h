// The floating hit texts. A count label pops up beside the opponent at each hit moment of the
// player's attacks with the blow's damage ("-12") and a compliment for a worn-out opponent
// ("PERFECT!", "GOOD!"), or "x2 ON FIRE!" while the player's attack boost runs; the guard variant
// pops a guard icon beside a fresh player at each hit moment of the opponent. The labels of a group
// take turns hit by hit (three count labels, two guard icons), by the run-long counters the
// fighters advance at every hit moment.
//
// The labels live on the screen-space canvas and stand at a point of the arena: each frame a label
// is put where the main camera sees its point (its rectangle is anchored at its parent's lower-left
// corner, and the parent's layout is kept while nothing it depends on changes: KeptSpace). After
// popping up the point drifts for a second towards the fighter's head.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"
#include "game/ui/kept_space.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class FighterController;

class ComboCountUI : public BrioBase {
 public:
  // The player's hit moments so far.
  static inline int uiCount = 0;
  // The hit moments of every other fighter so far.
  static inline int guardCount = 0;
  static constexpr int kCountLabels = 3;
  static constexpr int kGuardIcons = 2;

  // Set in the scene.
  int order = 0;         // this label's turn in its group: 0 to 2 (count labels), 0 to 1 (guard icons)
  bool isGuard = false;  // the guard icon, else a count label
  engine::Color perfectColor{1.0f, 0.83f, 0.29f, 1.0f};
  engine::Color goodColor{0.49f, 0.98f, 1.0f, 1.0f};
  engine::Color fireColor{1.0f, 0.45f, 0.15f, 1.0f};

  // Taken when enabled: the object's state machine, the text of its first child (the damage) and
  // that of the first child's first child (the compliment).
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::Text> countText;
  engine::Handle<engine::Text> complimentText;

  // The arena point the label stands at.
  engine::Vec3 worldPosition{0.0f};

  // Handlers.
  void ShowCount(int);
  void ShowGuardIcon(int);
  // The blow of the label's hit moment has landed: its number becomes that blow's damage.
  void UpdateCount(int);

  // The texts a blow gets: the damage as shown, and the compliment (empty: none).
  static std::string DamageText(float damage);
  static const char* Compliment(bool attackDoubled, float opponentCondition);

  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  void Pop(FighterController& at, float side, float height, bool upperHalf);
  void SetCount(float damage);
  engine::Routine Follow(engine::Handle<FighterController> target, float height);

  engine::Random random_{1};
  bool awaitingBlow_ = false;
  bool placed_ = false;
  // Where the label's rectangle is laid out from: the same every frame unless the interface changes.
  KeptSpace parentSpace_;
};

}  // namespace game
