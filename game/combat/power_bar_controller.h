// The power gauge beside the player's fighter, and the keeper of the stored bar speed level.
//
// The gauge: when the player touches the screen at the start of its turn (the player ready with no
// blow of the turn given, the opponent not ready, nobody dead, no power boost running, and not yet
// opened since the last ResetPrevHitCount), it grows in and its needle swings (the gauge's state
// "VerticalShort", played faster with the speed level through "Speed"); when the finger lifts the
// needle slows to a stop (12 per real second), and 0.35 s after it stopped the gauge shrinks away.
// CheckRate reads the needle as a success rate in thousandths (1000 at the top of the swing, at
// the middle of each cycle) and raises HitPowerSuccessRateDecided; nothing in the game uses it, and
// the damage of a blow never depends on the gauge.
//
// In this game the round loop makes the opponent ready together with the player, so the gauge opens
// only where a scene lets the player be ready before its opponent.
//
// The speed level ("BarSpeedLevel", -10 .. 50) rises by one with every win and every revive from
// progress level 3 on, and falls by one with every loss; both bars play faster with it, and every
// level call of the analytics reports it.
#pragma once

#include <array>
#include <vector>

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

enum class BarType { Vertical = 0, Horizontal = 1, HorizontalSingleHit = 2 };

class PowerBarController : public BrioBase {
 public:
  static constexpr float DEFAULTBARSPEED = 1.0f;

  // Set in the scene.
  std::vector<engine::Handle<engine::Animator>> verticalBarAnimator;  // element 0 is the gauge
  engine::Handle<engine::Animator> horizontalBarAnimator;             // a second gauge, kept hidden
  engine::Handle<engine::Text> powerText;                             // never written

  BarType barType = BarType::Vertical;  // forced to Vertical when enabled
  // Bonus added to the success rate.
  static inline float ComboHelperRatio = 0.2f;

  // 0 while the player's power boost runs, else 2.
  static int COMBOHITLIMIT();
  static int BarSpeedLevelReadOnly();
  int BarSpeedLevel();
  // Clamps to -10 .. 50 and stores.
  void SetBarSpeedLevel(int level);

  // Handlers.
  void BeginMoving(int);
  void EndMoving(int);
  void SliderMove(int);
  // +1 from progress level 3 on (judged by the level the event carries: the level just won, even
  // when the level has already moved on during the same raise); -1 at any level.
  void IncreaseSpeedLevel(int progressLevel);
  void DecreaseSpeedLevel(int);
  void UpdatePowerText(int) {}
  void InvokeUpdatePowerText(int) {}

  void CheckRate(int);
  // The success rate of a needle at this normalized time, in thousandths.
  static int RateAt(float normalizedTime);
  bool IsItGonnaKill(float power) const;
  void ResetPrevHitCount(int);
  // Records the bar type for the next enable and loads the first scene again.
  void SetControl(bool isVertical);

  bool IsShowing() const { return horizontalBarShowing; }
  float NeedleSpeed() const { return currentBarSpeed[0]; }

  // Test fixtures: the statics back to how a run starts.
  static void ResetStatics();

  void OnEnable() override;
  void OnUpdate() override;

 private:
  engine::Animator* Gauge() const;

  static inline BarType DebugBarType = BarType::Vertical;
  static inline bool DebugLoadFromStatic = false;

  int barSpeedLevelCurrent = 0;
  std::array<bool, 3> showBar{};
  std::array<bool, 3> hideBar{};
  std::array<bool, 3> slowDownBar{};
  std::array<float, 3> currentBarSpeed{};
  std::array<double, 3> hideCallTime{};
  float defaultScale = 1.0f;
  bool touchBegin = false;
  float increaseRate = 0.04f;
  float currentMaxSpeed = 1.0f;
  int previousHitCount = -1;
  bool horizontalBarShowing = false;
  bool waitingForPrevious = false;
};

}  // namespace game
