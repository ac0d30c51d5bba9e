// Counts the combos the player spends on a non-humanoid target (a punching-bag robot, a vending
// machine, a training dummy): each combo the player begins is one more for the target's
// controller (FighterController::NotHumanoidDestroyCheck), and one past its allowance loses the
// round. It also rocks the target back a little under each blow, since a target has no humanoid
// rig to play the fighters' hit reactions with.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class NotHumanoidTarget : public BrioBase {
 public:
  // Set in the template: how far (degrees) a blow rocks the body, and the object that rocks.
  float wobbleDegrees = 9.0f;
  engine::Handle<engine::GameObject> body;

  // Handlers.
  void ComboBegun(int);
  void Struck(int);

  void OnEnable() override;
  void OnUpdate() override;

 private:
  float wobble_ = 0.0f;  // current lean, decaying
  float phase_ = 0.0f;
};

}  // namespace game
