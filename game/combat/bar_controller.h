// The timing bar: a needle sweeps to and fro over a bar (the bar's animation, one sweep there and
// back per cycle, played faster with the stored speed level through the float "Speed"); a tap stops
// it, the needle slows to a halt, and where it halts is graded 2 to 5. The finish-him panel turns
// the grade into the finishing attack, the reward screen into the coin multiplier (and shows the coin
// amount the grade would pay on the bar's button while the needle runs).
//
// The needle: t is the normalized time of the bar's state on layer 0 and f its fraction; the needle
// stands at x = 1 - 2 |0.5 - f| along the bar (0 the left end at f = 0, 1 the right end at f = 0.5),
// and scores s = 1 - 2 |2 |0.5 - f| - 0.5|: 1 in the middle of the bar (f = 0.25 and 0.75), 0 at
// both ends. Grades: 5 above 0.74, 4 above 0.49, 3 above 0.24, else 2.
//
// After a tap the needle's "Speed" drops by 24 per real second to 0. Then: the bar's object pops to
// 1.9 times its size and back (0.7 s in real time), the pre-callback gets the grade at once, the
// late callback once the pop is over; a grade of 5 raises the stored speed level (from progress
// level 3 on), a grade of 2 lowers it.
#pragma once

#include <functional>

#include "engine/core/handle.h"
#include "engine/tween/tween.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class BarController : public BrioBase {
 public:
  using Callback = std::function<void(int result)>;

  // Speed lost per real second once tapped.
  static constexpr float kSlowDownRate = 24.0f;

  // Set in the scene.
  engine::Handle<engine::Text> coinText;  // optional: the coin amount on the bar's button
  // Found when created: the bar's own state machine.
  engine::Handle<engine::Animator> animator;

  // The stored speed level ("BarSpeedLevel").
  static int BarSpeedLevelReadOnly();
  int BarSpeedLevel();
  // Keeps the level at -10 or above (and at 50 or below, as every reader does) and stores it.
  void SetBarSpeedLevel(int level);

  // Back to sweeping at the level's speed.
  void ResetBar();
  // The tap: the needle slows to a halt; the callbacks get the grade (either may be empty).
  void StopBar(Callback lateCallBack, Callback preCallBack);
  // The grade where the needle is now.
  int GetCurrentResult() const;
  // Hand the grade to the late and the pre-callback.
  void SetLateCallBack();
  void SetPreCallBack();
  // +1 when the progress level is above 2; -1. Through BarSpeedLevel's clamp.
  void IncreaseSpeedLevel(int);
  void DecreaseSpeedLevel(int);

  // The needle as a player (and the bot) reads it.
  static float ScoreAt(float normalizedTime);
  static int ResultFor(float score);
  // Where the needle is in its cycle (0..1); -1 without a state machine.
  float NeedlePhase() const;
  // Cycles per second of game time at the current speed.
  float CyclesPerSecond() const;
  // How far (in cycles) the needle still runs after a tap taken in the next frame, at this frame
  // time and the current time scale.
  float CoastCycles(float realFrameSeconds, float timeScale) const;
  bool IsSlowingDown() const { return slowDown; }
  float CurrentSpeed() const { return currentBarSpeed; }
  int CurrentCoin() const { return currentCoin; }

  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void SetSpeed(float speed);
  void Halted();

  bool slowDown = false;
  float currentBarSpeed = 1.0f;
  int currentCoin = 0;
  int baseCoin = 0;
  Callback lateCallBack;
  Callback preCallBack;
  float barFocusTime = 1.0f;
  float currentMaxSpeed = 1.0f;
  float increaseRate = 0.05f;
  int barSpeedLevelCurrent = 0;
  int haltedResult_ = 2;
  int coinShown_ = -1;  // what the coin text says
  engine::Tween focus_;
};

}  // namespace game
