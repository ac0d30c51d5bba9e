// Game start-up for the runners.
#include "game/game.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

const char* Version() { return BRIO_VERSION; }

bool Start(engine::World& world, const StartOptions& options) {
  const std::string scene = options.scene.empty() ? kFirstScene : options.scene;
  return world.LoadSceneNow(scene);
}

std::vector<std::string> EventNames() { return {}; }

}  // namespace game
