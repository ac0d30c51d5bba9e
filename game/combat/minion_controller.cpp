// A minion's walk to the player (see minion_controller.h).
#include "game/combat/minion_controller.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"

namespace game {

// Runs the minion's whole approach in one routine with two nested loops. The inner loop takes one
// step per frame until the minion stands near enough; the outer loop then waits a frame and
// measures again, so it sets off once more when the player moves away. Objects are held by handle
// and tested after each wait, since they can be gone by then.
void MinionController::OnStart() { StartRoutine(Walk()); }

engine::Routine MinionController::Walk() {
  walking_ = true;
  FighterController* player = Fighter::Player.Get();
  // The target is taken once, at the start. With no player the handle is empty, so the routine
  // clears "Run", waits one frame and ends.
  engine::Handle<engine::GameObject> playerObject(player ? &player->gameObject() : nullptr);
  engine::Transform& self = transform();
  engine::Handle<FighterController> fighter(GetComponent<FighterController>());
  engine::Handle<engine::Animator> animator(GetComponent<engine::Animator>());
  engine::Vec3 previous = self.Position();
  const int run = engine::Animator::StringToHash("Run");
  const int runSpeed = engine::Animator::StringToHash("RunSpeed");
  // Keeps the run-speed estimate from dividing by zero.
  const float divisor = moveSpeed != 0.0f ? moveSpeed : 1.0f;

  while (fighter && !fighter->isDead) {
    for (;;) {
      engine::GameObject* target = playerObject.Get();
      if (!target) break;
      const engine::Vec3 goal = target->transform().Position();
      if (glm::distance(self.Position(), goal) <= kStandDistance) break;
      const float dt = world().time().deltaTime;
      // This is the step made since the last pass, so it is zero on the first one. Height is
      // dropped so that slopes affect neither the turn nor the run speed.
      engine::Vec3 move = self.Position() - previous;
      move.y = 0.0f;
      previous = self.Position();
      const float moved = glm::dot(move, move);
      if (engine::Animator* a = animator.Get()) {
        // `moved` is a squared length: at moveSpeed 1 a step of 0.04 gives 0.0016 * 500 = 0.8, and
        // one of 0.05 is capped at 1.
        const float estimate = std::min(1.0f, std::max(0.0f, moved * 500.0f / divisor));
        const float current = a->GetFloat(runSpeed);
        a->SetBool(run, true);
        a->SetFloat(runSpeed, current + (estimate - current) * (2.0f * dt));
      }
      self.SetPosition(glm::mix(self.Position(), goal, dt * moveSpeed));
      // Steps shorter than about 0.022 give no reliable direction, and a zero step would divide by
      // zero.
      if (moved > 0.0005f) {
        const engine::Vec3 turned = glm::mix(self.Forward(), move / std::sqrt(moved), 8.0f * dt);
        // Blending two opposite directions can cancel to almost nothing, which is no direction to
        // face.
        if (glm::dot(turned, turned) > 1e-8f) self.SetForward(turned);
      }
      co_await engine::EndOfFrame{};
      if (!fighter) break;
    }
    if (engine::Animator* a = animator.Get()) a->SetBool(run, false);
    // Without this wait, a minion already in reach would loop forever within one frame.
    co_await engine::EndOfFrame{};
    if (!playerObject) break;  // no one left to walk to
  }
  walking_ = false;
}

namespace {
const engine::Registration<MinionController> kMinionController("MinionController", [](auto& t) {
  t.template Base<BrioBase>();
  t.Field("moveSpeed", &MinionController::moveSpeed);
});
}  // namespace

}  // namespace game
