// The ground point under a position (see opponent_placer.h).
#include "game/flow/opponent_placer.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace game {

engine::Vec3 OpponentPlacer::GetCorrectedTarget(const engine::Vec3& source) {
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return source;
  engine::RaycastHit hit;
  const engine::LayerMask ground = engine::Layers::GetMask({"Default", "Environment"});
  if (world->GetSystem<engine::Physics>().Raycast(source + engine::kUp * 5.0f, -engine::kUp, hit, 10.0f, ground))
    return hit.point;
  return source;
}

namespace {
const engine::Registration<OpponentPlacer> kOpponentPlacer("OpponentPlacer", [](auto&) {});
}  // namespace

}  // namespace game
