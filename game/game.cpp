// The game library's identity: its version, for logs and the analytics of a run.
#include "game/game.h"

namespace game {

const char* Version() { return BRIO_VERSION; }

}  // namespace game
