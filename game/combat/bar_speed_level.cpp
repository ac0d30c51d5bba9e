// The stored bar speed level (see bar_speed_level.h).
#include "game/combat/bar_speed_level.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/core/player_prefs.h"

namespace game {

int ReadBarSpeedLevel() {
  const int stored = PlayerPrefs().GetInt(PrefKeys::BarSpeedLevel, 0);
  const int level = std::clamp(stored, kBarSpeedLevelMin, kBarSpeedLevelMax);
  if (level != stored) {
    // Once per bad value, not at every read.
    static int logged = 0;
    if (logged != stored) {
      logged = stored;
      engine::Log::Warning("Stored BarSpeedLevel {} is outside {} .. {}; using {}", stored, kBarSpeedLevelMin,
                           kBarSpeedLevelMax, level);
    }
  }
  return level;
}

int WriteBarSpeedLevel(int level) {
  const int clamped = std::clamp(level, kBarSpeedLevelMin, kBarSpeedLevelMax);
  PlayerPrefs().SetInt(PrefKeys::BarSpeedLevel, clamped);
  return clamped;
}

}  // namespace game
