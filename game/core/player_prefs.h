// The persistent store the player's progress and options live in, and the keys the game uses. The
// start-up hands in the real store; until then (tests that set none) a store in memory stands in.
#pragma once

#include "engine/store/store.h"

namespace game {

engine::Store& PlayerPrefs();
// Null puts the stand-in back. The store must outlive its use.
void SetPlayerPrefs(engine::Store* store);

namespace PrefKeys {
inline constexpr const char* ProgressLevel = "ProgressLevel";                      // default 1
inline constexpr const char* HealthLevel = "HealthLevel";                          // default 0
inline constexpr const char* PowerLevel = "PowerLevel";                            // default 0
inline constexpr const char* CoinAmount = "CoinAmount";                            // default 0
inline constexpr const char* PlayerEquiptCharacterID = "PlayerEquiptCharacterID";  // default 0
inline constexpr const char* SoundEffectSetting = "SoundEffectSetting";            // default 1 (on)
inline constexpr const char* MusicSetting = "MusicSetting";                        // default 1 (on)
inline constexpr const char* HapticSetting = "HapticSetting";                      // default 1 (on)
inline constexpr const char* BarSpeedLevel = "BarSpeedLevel";                      // default 0
inline constexpr const char* ShopCharacterData = "ShopCharacterData";              // a string, absent at first
}  // namespace PrefKeys

}  // namespace game
