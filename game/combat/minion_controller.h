// Walks a minion up to the player: each frame it covers the fraction frame time x moveSpeed of the
// distance that is left, turns toward where it moved, and drives the state machine's "Run" and
// "RunSpeed" from the step it made. Within 1.5 of the player it stands ("Run" off) and fights; it
// looks at its death only when the walk starts and after each frame it stands there.
//
// The walk is a routine of one step per frame (after the frame's updates), started on the first
// frame; the steps are scaled by the frame time, so hit-stops and slow motion slow it.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace game {

class FighterController;

class MinionController : public BrioBase {
 public:
  // The distance at which a minion stops walking and stands to fight.
  static constexpr float kStandDistance = 1.5f;

  // Set in the template: the fraction of the remaining distance covered per second, and the
  // divisor of the run-speed estimate.
  float moveSpeed = 1.0f;

  // Whether the walk routine is still running (it ends when the minion is dead).
  bool Walking() const { return walking_; }

  void OnStart() override;

 private:
  engine::Routine Walk();

  bool walking_ = false;
};

}  // namespace game
