// The stored speed level of the timing bar and the power gauge ("BarSpeedLevel", default 0). Both
// bars read it when they set their needle's speed, and every level call of the analytics reports
// it. The level lives in -10 .. 50: a stored value outside that range is damage (the game never
// writes one) and reads as the default 0, logged once, as every stored integer of the game does.
#pragma once

#include "game/core/player_prefs.h"

namespace game {

inline constexpr int kBarSpeedLevelMin = kMinBarSpeedLevel;
inline constexpr int kBarSpeedLevelMax = kMaxBarSpeedLevel;

// The stored level (0 when absent or damaged).
int ReadBarSpeedLevel();
// Clamps into the range and stores; returns what was stored.
int WriteBarSpeedLevel(int level);

}  // namespace game
