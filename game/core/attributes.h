// The player's progress as stored in the persistent store: the level reached, the health and power
// upgrade levels, the coin balance and the equipped character. Each read goes to the store and
// refreshes a cache; the caches start at -1 ("never read") and are what events carrying the progress
// level pass (ProgressLevelCache). Changing the coin balance raises CoinEarned or CoinSpent. Every
// value is range-checked as it is read and written (player_prefs.h): a damaged save reads as the
// key's default and a level never goes past its ceiling.
#pragma once

#include <cstdint>

namespace game {

class Attributes {
 public:
  Attributes() = delete;

  static int32_t ProgressLevel();  // default 1
  static void SetProgressLevel(int32_t value);
  static int32_t HealthLevel();  // default 0
  static void SetHealthLevel(int32_t value);
  static int32_t PowerLevel();  // default 0
  static void SetPowerLevel(int32_t value);

  static int32_t CoinAmount();  // default 0
  // Raises CoinEarned when the balance rises, CoinSpent when it falls, nothing when it stays.
  static void SetCoinAmount(int32_t value);
  // Read straight from the store, no cache.
  static int32_t PlayerEquiptCharacterID();
  static void SetPlayerEquiptCharacterID(int32_t value);

  // Whether the cached balance (read first if never read) covers `coin`.
  static bool IsCoinEnough(int32_t coin);
  // Takes `coin` from the stored balance when it is enough; false, and nothing changes, when not.
  static bool SpendCoin(int32_t coin);
  // Adds `coin` (may be negative, and may take the balance below zero) to the stored balance.
  static void AddCoin(int32_t coin);

  // The caches as they stand, without reading the store; -1 until first read or written.
  static int32_t CoinAmountCache() { return _coinAmount; }
  static int32_t ProgressLevelCache() { return _progressLevel; }

  // Test fixtures, and a change of store: every cache back to -1.
  static void ResetCaches();

 private:
  static int32_t _progressLevel;
  static int32_t _healthLevel;
  static int32_t _powerLevel;
  static int32_t _coinAmount;
};

}  // namespace game
