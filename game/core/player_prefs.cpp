// The slot of the persistent store.
#include "game/core/player_prefs.h"

namespace game {
namespace {

engine::Store* gStore = nullptr;

engine::Store& StandIn() {
  static engine::MemoryStore store;
  return store;
}

}  // namespace

engine::Store& PlayerPrefs() { return gStore ? *gStore : StandIn(); }

void SetPlayerPrefs(engine::Store* store) { gStore = store; }

}  // namespace game
