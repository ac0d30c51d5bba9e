// The stored bar speed level (see bar_speed_level.h).
#include "game/combat/bar_speed_level.h"

#include <algorithm>

namespace game {

int ReadBarSpeedLevel() { return ReadStoredInt(PrefKeys::BarSpeedLevel); }

int WriteBarSpeedLevel(int level) {
  const int clamped = std::clamp(level, kBarSpeedLevelMin, kBarSpeedLevelMax);
  WriteStoredInt(PrefKeys::BarSpeedLevel, clamped);
  return clamped;
}

}  // namespace game
