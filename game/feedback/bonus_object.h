// A breakable object of a bonus level: it shows one of its damage steps at a time, from intact
// (the first) to broken (the last), moves one step on with every blow the player lands, and shows
// its broken state when the target is beaten. A round reset makes it whole again, unless the
// player is being revived, who keeps the damage done. It awards nothing.
//
// An object without steps subscribes to nothing and never reacts.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace game {

class BonusObject : public BrioBase {
 public:
  // Set in the scene.
  engine::Handle<engine::ParticleSystem> particleOnDead;  // optional: plays when it breaks
  engine::Handle<engine::ParticleSystem> particleOnHit;   // optional: plays on each blow
  std::vector<engine::Handle<engine::GameObject>> objectStepsOnHit;
  bool disableObjectOnDead = false;  // broken: hide every step instead of showing the last

  int getHitCount = 0;  // the visible step
  bool isDestroyed = false;

  // Handlers.
  void GetHit(int);
  void ResetObject(int);
  void Break(int);

  void OnEnable() override;

 private:
  void Show(int step, bool visible);
  int LastStep() const { return int(objectStepsOnHit.size()) - 1; }
};

}  // namespace game
