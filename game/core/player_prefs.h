// The persistent store the player's progress and options live in, and the keys the game uses. The
// start-up hands in the real store; until then (tests that set none) a store in memory stands in.
#pragma once

#include <cstdint>
#include <string_view>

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

// The ceilings of the stored levels: far past anything a player reaches (a level takes a minute or
// more), and low enough that every sum the game makes of them fits 32 bits.
inline constexpr int32_t kMaxProgressLevel = 99999;
inline constexpr int32_t kMaxUpgradeLevel = 99999;
inline constexpr int32_t kMaxCharacterId = 999;
// The bars' speed level: it falls with every loss and bad stop, and the power gauge caps its rise.
inline constexpr int32_t kMinBarSpeedLevel = -10;
inline constexpr int32_t kMaxBarSpeedLevel = 50;

// A stored integer the game reads: its default and the range of values the game can write.
struct StoredInt {
  const char* key;
  int32_t defaultValue;
  int32_t min;
  int32_t max;
};
inline constexpr StoredInt kStoredInts[] = {
    {PrefKeys::ProgressLevel, 1, 1, kMaxProgressLevel},
    {PrefKeys::HealthLevel, 0, 0, kMaxUpgradeLevel},
    {PrefKeys::PowerLevel, 0, 0, kMaxUpgradeLevel},
    // The balance may go below zero (a revive takes coins back); sums stop at the 32-bit edges.
    {PrefKeys::CoinAmount, 0, INT32_MIN, INT32_MAX},
    {PrefKeys::PlayerEquiptCharacterID, 0, 0, kMaxCharacterId},
    {PrefKeys::SoundEffectSetting, 1, 0, 1},
    {PrefKeys::MusicSetting, 1, 0, 1},
    {PrefKeys::HapticSetting, 1, 0, 1},
    {PrefKeys::BarSpeedLevel, 0, kMinBarSpeedLevel, kMaxBarSpeedLevel},
};
// The entry of a key of the table above; every key the game reads as an integer is there.
const StoredInt& StoredIntOf(std::string_view key);

// The stored value of a key of the table: its default when absent, not an integer, or out of range.
// A value out of range is damage (the game never writes one): it is logged once per key and run,
// and left in the store as it is until the game next writes the key.
int32_t ReadStoredInt(std::string_view key);
// Writes the value brought into the key's range (logged when it had to be).
void WriteStoredInt(std::string_view key, int32_t value);
// Forgets which damaged keys were logged (a new store, a test fixture).
void ForgetStoredIntWarnings();

// A damaged byte in a save can rename a key ("ProgressLevel" to "ProgressLevem") while SQLite's own
// check still passes. For each key of the table that is absent, a single stored key of the same
// length that differs from it in one byte and is no key of the game is taken as the renamed key: its
// value, when in range, is written back under the right name (logged). Returns the keys recovered.
int RecoverRenamedKeys(engine::Store& store);

}  // namespace game
