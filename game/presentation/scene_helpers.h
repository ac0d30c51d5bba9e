// Small components of the arenas' scenery:
// - RopeTrigger: a rope piece that hangs still (its rigid body kinematic) until a fighter runs into
//   it; then physics swings it for five seconds of game time, and it freezes where it came to rest
//   with its collider off, reacting to nothing any more.
// - RandomizeAnimatorPlay: starts its object's looping animation at a random point on its first
//   frame, so that a row of copies of one animated prop (a crowd, lanterns) does not move in step.
// - SetPassiveOnAwake: hides its object as soon as the scene creates it, until something shows it.
#pragma once

#include "engine/core/component.h"

namespace game {

class RopeTrigger : public engine::Component {
 public:
  static constexpr float kSwingSeconds = 5.0f;

  // Called after the swing (a delayed call by name).
  void SetDisabled(int);

  void OnCollisionEnter(const engine::Collision& collision) override;
};

class RandomizeAnimatorPlay : public engine::Component {
 public:
  void OnStart() override;
};

class SetPassiveOnAwake : public engine::Component {
 public:
  bool isActive = true;  // whether the hiding is done

  void OnCreate() override;
};

}  // namespace game
