// The player's stored progress and its caches.
#include "game/core/attributes.h"

#include <algorithm>
#include <limits>

#include "game/core/events.h"
#include "game/core/player_prefs.h"

namespace game {

int32_t Attributes::_progressLevel = -1;
int32_t Attributes::_healthLevel = -1;
int32_t Attributes::_powerLevel = -1;
int32_t Attributes::_coinAmount = -1;

namespace {

// Stored values are range-checked on the way in and out (player_prefs.h): a damaged save reads as
// the key's default, and no sum of stored values can overflow.
int32_t Read(const char* key, int32_t& cache) {
  cache = ReadStoredInt(key);
  return cache;
}

void Write(const char* key, int32_t value, int32_t& cache) {
  const StoredInt& k = StoredIntOf(key);
  cache = std::clamp(value, k.min, k.max);
  WriteStoredInt(key, value);
}

// A balance that does not fit 32 bits stops at the edge rather than wrapping round to the other sign.
int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t Attributes::ProgressLevel() { return Read(PrefKeys::ProgressLevel, _progressLevel); }
void Attributes::SetProgressLevel(int32_t value) { Write(PrefKeys::ProgressLevel, value, _progressLevel); }
int32_t Attributes::HealthLevel() { return Read(PrefKeys::HealthLevel, _healthLevel); }
void Attributes::SetHealthLevel(int32_t value) { Write(PrefKeys::HealthLevel, value, _healthLevel); }
int32_t Attributes::PowerLevel() { return Read(PrefKeys::PowerLevel, _powerLevel); }
void Attributes::SetPowerLevel(int32_t value) { Write(PrefKeys::PowerLevel, value, _powerLevel); }

int32_t Attributes::CoinAmount() { return Read(PrefKeys::CoinAmount, _coinAmount); }

void Attributes::SetCoinAmount(int32_t value) {
  if (_coinAmount == -1) CoinAmount();
  const int32_t old = _coinAmount;
  Write(PrefKeys::CoinAmount, value, _coinAmount);
  if (value > old) {
    Events::CoinEarned(0);
  } else if (value < old) {
    Events::CoinSpent(0);
  }
}

int32_t Attributes::PlayerEquiptCharacterID() { return ReadStoredInt(PrefKeys::PlayerEquiptCharacterID); }

void Attributes::SetPlayerEquiptCharacterID(int32_t value) { WriteStoredInt(PrefKeys::PlayerEquiptCharacterID, value); }

bool Attributes::IsCoinEnough(int32_t coin) {
  if (_coinAmount == -1) CoinAmount();
  return _coinAmount >= coin;
}

bool Attributes::SpendCoin(int32_t coin) {
  if (!IsCoinEnough(coin)) return false;
  SetCoinAmount(Clamp32(int64_t(CoinAmount()) - coin));
  return true;
}

void Attributes::AddCoin(int32_t coin) { SetCoinAmount(Clamp32(int64_t(coin) + CoinAmount())); }

void Attributes::ResetCaches() {
  _progressLevel = -1;
  _healthLevel = -1;
  _powerLevel = -1;
  _coinAmount = -1;
  ForgetStoredIntWarnings();
}

}  // namespace game
