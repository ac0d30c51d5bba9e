// The slot of the persistent store, and the checked reads and writes of the stored integers.
#include "game/core/player_prefs.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string>

#include "engine/core/log.h"

namespace game {
namespace {

// Holds the pointer to the store in use, which is not owned here, and guards the integers kept in
// it. Reads and writes both look up the key's default and range first: a bad stored value is
// replaced only in the result, while a bad new value is clamped before it is stored.
// RecoverRenamedKeys works on the store passed to it, not on this pointer.
engine::Store* gStore = nullptr;

engine::Store& StandIn() {
  static engine::MemoryStore store;
  return store;
}

std::set<std::string, std::less<>>& Warned() {
  static std::set<std::string, std::less<>> keys;
  return keys;
}

// Only the first insertion of a key logs, whatever the message: a key reported as text is not
// reported again as out of range until the set is cleared.
void WarnOnce(std::string_view key, const std::string& line) {
  if (Warned().insert(std::string(key)).second) engine::Log::Warning("{}", line);
}

}  // namespace

engine::Store& PlayerPrefs() { return gStore ? *gStore : StandIn(); }

void SetPlayerPrefs(engine::Store* store) {
  gStore = store;
  ForgetStoredIntWarnings();
}

const StoredInt& StoredIntOf(std::string_view key) {
  // The keys as views, measured once: a lookup (some run every frame) compares lengths first.
  static const auto kKeys = [] {
    std::array<std::string_view, std::size(kStoredInts)> keys{};
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = kStoredInts[i].key;
    return keys;
  }();
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (key == kKeys[i]) return kStoredInts[i];
  // A key outside the table is a fault of the game's own code, not of the save.
  static const StoredInt kUnknown{"", 0, INT32_MIN, INT32_MAX};
  // The fallback entry spans all 32-bit values, so a write is still stored unclamped and a read of
  // an absent key gives 0.
  engine::Log::Error("Store: \"{}\" is not a stored integer of the game", key);
  return kUnknown;
}

int32_t ReadStoredInt(std::string_view key) {
  const StoredInt& k = StoredIntOf(key);
  const engine::Store& store = PlayerPrefs();
  const auto& all = store.All();
  const auto it = all.find(key);
  if (it == all.end()) return k.defaultValue;
  if (it->second.type != engine::StoreValue::Type::Int) {
    WarnOnce(key,
             "Store: \"" + std::string(key) + "\" holds a text, not a number; using " + std::to_string(k.defaultValue));
    return k.defaultValue;
  }
  const int32_t v = it->second.intValue;
  // Both bounds are allowed. A stored ProgressLevel of 0 lies below its minimum of 1, so the
  // default 1 is returned.
  if (v < k.min || v > k.max) {
    WarnOnce(key, "Store: \"" + std::string(key) + "\" holds " + std::to_string(v) + ", outside " +
                      std::to_string(k.min) + " to " + std::to_string(k.max) + " (a damaged save?); using " +
                      std::to_string(k.defaultValue));
    return k.defaultValue;
  }
  return v;
}

void WriteStoredInt(std::string_view key, int32_t value) {
  const StoredInt& k = StoredIntOf(key);
  // A BarSpeedLevel of 60 is stored as 50, its maximum.
  const int32_t v = std::clamp(value, k.min, k.max);
  if (v != value) engine::Log::Warning("Store: \"{}\" kept at {} (asked for {})", key, v, value);
  PlayerPrefs().SetInt(key, v);
}

void ForgetStoredIntWarnings() { Warned().clear(); }

int RecoverRenamedKeys(engine::Store& store) {
  auto isGameKey = [](std::string_view key) {
    for (const StoredInt& k : kStoredInts)
      if (key == k.key) return true;
    return key == PrefKeys::ShopCharacterData;
  };
  int recovered = 0;
  for (const StoredInt& k : kStoredInts) {
    const std::string_view name = k.key;
    if (store.HasKey(name)) continue;
    const std::string* found = nullptr;
    int candidates = 0;
    for (const auto& [key, value] : store.All()) {
      if (key.size() != name.size() || isGameKey(key)) continue;
      size_t differ = 0;
      // Counting stops at the second difference, which already rules the key out.
      for (size_t i = 0; i < key.size() && differ < 2; ++i) differ += key[i] != name[i] ? 1 : 0;
      if (differ != 1) continue;
      ++candidates;
      found = &key;
    }
    // With two or more look-alikes the right one cannot be told, so none is used. A look-alike
    // counts even if its value is a text or out of range.
    if (candidates != 1) continue;
    const engine::StoreValue value = store.All().find(*found)->second;
    if (value.type != engine::StoreValue::Type::Int || value.intValue < k.min || value.intValue > k.max) continue;
    engine::Log::Warning("Store: \"{}\" was missing and \"{}\" holds its value {} (a damaged byte); restored", name,
                         *found, value.intValue);
    // The misnamed entry stays in the store. A second run skips this name, because HasKey now
    // finds it.
    store.SetInt(name, value.intValue);
    ++recovered;
  }
  return recovered;
}

}  // namespace game
