// The stored speed level of the timing bar and the power gauge ("BarSpeedLevel", default 0). Both
// bars read it when they set their needle's speed, and every level call of the analytics reports
// it. The level lives in -10 .. 50: a stored value outside that range (a damaged save) reads as the
// nearest end, with one log line per bad value.
#pragma once

namespace game {

inline constexpr int kBarSpeedLevelMin = -10;
inline constexpr int kBarSpeedLevelMax = 50;

// The stored level, clamped into the range.
int ReadBarSpeedLevel();
// Clamps into the range and stores; returns what was stored.
int WriteBarSpeedLevel(int level);

}  // namespace game
