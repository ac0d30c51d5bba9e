// The player's stored progress: defaults, caches, the coin rules and their events.
#include "game/core/attributes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/core/events.h"
#include "game/core/player_prefs.h"

namespace game {
namespace {

struct CoinEvents {
  int earned = 0;
  int spent = 0;
  void Earned(int) { ++earned; }
  void Spent(int) { ++spent; }
};

class AttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events::Reset();
    Attributes::ResetCaches();
    SetPlayerPrefs(&store);
    Events::AddEvent(EventName::CoinEarned, IntAction::Of<&CoinEvents::Earned>(&coins));
    Events::AddEvent(EventName::CoinSpent, IntAction::Of<&CoinEvents::Spent>(&coins));
  }
  void TearDown() override {
    SetPlayerPrefs(nullptr);
    Attributes::ResetCaches();
    Events::Reset();
  }
  engine::MemoryStore store;
  CoinEvents coins;
};

TEST_F(AttributesTest, AFreshStoreStartsAtLevelOneWithNothingAndTheCachesFollowReads) {
  EXPECT_EQ(Attributes::ProgressLevelCache(), -1);
  EXPECT_EQ(Attributes::CoinAmountCache(), -1);
  EXPECT_EQ(Attributes::ProgressLevel(), 1);
  EXPECT_EQ(Attributes::ProgressLevelCache(), 1);
  EXPECT_EQ(Attributes::CoinAmountCache(), -1);
  EXPECT_EQ(Attributes::CoinAmount(), 0);
  EXPECT_EQ(Attributes::CoinAmountCache(), 0);
  EXPECT_EQ(Attributes::HealthLevel(), 0);
  EXPECT_EQ(Attributes::PowerLevel(), 0);
  EXPECT_EQ(Attributes::PlayerEquiptCharacterID(), 0);
  EXPECT_TRUE(store.All().empty());  // reading writes nothing
}

TEST_F(AttributesTest, WritesGoToTheStoreUnderTheirKeys) {
  Attributes::SetProgressLevel(7);
  Attributes::SetHealthLevel(3);
  Attributes::SetPowerLevel(4);
  Attributes::SetPlayerEquiptCharacterID(2);
  Attributes::SetCoinAmount(150);
  EXPECT_EQ(store.GetInt("ProgressLevel"), 7);
  EXPECT_EQ(store.GetInt("HealthLevel"), 3);
  EXPECT_EQ(store.GetInt("PowerLevel"), 4);
  EXPECT_EQ(store.GetInt("PlayerEquiptCharacterID"), 2);
  EXPECT_EQ(store.GetInt("CoinAmount"), 150);
  EXPECT_EQ(Attributes::ProgressLevelCache(), 7);
  // A value written behind the caches' back is seen by the next read, not by the cache.
  store.SetInt("ProgressLevel", 9);
  EXPECT_EQ(Attributes::ProgressLevelCache(), 7);
  EXPECT_EQ(Attributes::ProgressLevel(), 9);
  EXPECT_EQ(Attributes::ProgressLevelCache(), 9);
}

TEST_F(AttributesTest, CoinChangesRaiseTheirEvents) {
  struct Step {
    const char* what;
    int amount;  // added, or spent when `spend`
    bool spend;
    bool result;
    int balance;
    int earned;
    int spent;
  };
  const Step steps[] = {
      {"add nothing", 0, false, true, 0, 0, 0},   {"add ten", 10, false, true, 10, 1, 0},
      {"spend all ten", 10, true, true, 0, 1, 1}, {"spend one too many", 11, true, false, 0, 1, 1},
      {"spend nothing", 0, true, true, 0, 1, 1},  {"take back more than there is", -25, false, true, -25, 1, 2},
  };
  for (const Step& s : steps) {
    bool result = true;
    if (s.spend) {
      result = Attributes::SpendCoin(s.amount);
    } else {
      Attributes::AddCoin(s.amount);
    }
    EXPECT_EQ(result, s.result) << s.what;
    EXPECT_EQ(store.GetInt("CoinAmount"), s.balance) << s.what;
    EXPECT_EQ(coins.earned, s.earned) << s.what;
    EXPECT_EQ(coins.spent, s.spent) << s.what;
  }
}

TEST_F(AttributesTest, SpendingAndAddingStartFromTheStoredBalance) {
  Attributes::SetCoinAmount(100);
  store.SetInt("CoinAmount", 40);  // e.g. written by an older build
  // The cache still says 100, so 60 is "enough", but the balance comes from the store.
  EXPECT_TRUE(Attributes::SpendCoin(60));
  EXPECT_EQ(store.GetInt("CoinAmount"), -20);
  Attributes::AddCoin(30);
  EXPECT_EQ(store.GetInt("CoinAmount"), 10);
  EXPECT_EQ(Attributes::CoinAmountCache(), 10);
}

TEST_F(AttributesTest, TheBalanceStopsAtTheEdgesOfItsRangeInsteadOfWrapping) {
  Attributes::SetCoinAmount(std::numeric_limits<int32_t>::max() - 5);
  Attributes::AddCoin(100);
  EXPECT_EQ(store.GetInt("CoinAmount"), std::numeric_limits<int32_t>::max());
  Attributes::SetCoinAmount(std::numeric_limits<int32_t>::min() + 5);
  Attributes::AddCoin(-100);
  EXPECT_EQ(store.GetInt("CoinAmount"), std::numeric_limits<int32_t>::min());
}

// A damaged save can hold anything: each value the game could never have written reads as the key's
// default, logged once, and stays as it is in the store until the game writes the key again.
TEST_F(AttributesTest, StoredValuesOutsideWhatTheGameWritesReadAsTheDefault) {
  struct Case {
    const char* key;
    engine::StoreValue stored;
    int32_t (*read)();
    int32_t expected;
  };
  using V = engine::StoreValue;
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  const Case cases[] = {
      {"HealthLevel", V{V::Type::Int, kMax, ""}, &Attributes::HealthLevel, 0},
      {"HealthLevel", V{V::Type::Int, -1, ""}, &Attributes::HealthLevel, 0},
      {"PowerLevel", V{V::Type::Int, kMaxUpgradeLevel + 1, ""}, &Attributes::PowerLevel, 0},
      {"ProgressLevel", V{V::Type::Int, kMax, ""}, &Attributes::ProgressLevel, 1},
      {"ProgressLevel", V{V::Type::Int, -15, ""}, &Attributes::ProgressLevel, 1},
      {"ProgressLevel", V{V::Type::Int, 0, ""}, &Attributes::ProgressLevel, 1},
      {"ProgressLevel", V{V::Type::String, 0, "14"}, &Attributes::ProgressLevel, 1},
      {"PlayerEquiptCharacterID", V{V::Type::Int, -3, ""}, &Attributes::PlayerEquiptCharacterID, 0},
      // In range: taken as stored, a balance below zero included.
      {"ProgressLevel", V{V::Type::Int, kMaxProgressLevel, ""}, &Attributes::ProgressLevel, kMaxProgressLevel},
      {"HealthLevel", V{V::Type::Int, 12, ""}, &Attributes::HealthLevel, 12},
      {"CoinAmount", V{V::Type::Int, -50, ""}, &Attributes::CoinAmount, -50},
      {"CoinAmount", V{V::Type::Int, kMax, ""}, &Attributes::CoinAmount, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored.intValue) + c.stored.stringValue);
    engine::MemoryStore damaged;
    if (c.stored.type == V::Type::Int) damaged.SetInt(c.key, c.stored.intValue);
    else damaged.SetString(c.key, c.stored.stringValue);
    SetPlayerPrefs(&damaged);
    engine::LogCapture log;
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(c.read(), c.expected);
    const bool damage = c.stored.type != V::Type::Int || c.expected != c.stored.intValue;
    int lines = 0;
    for (const std::string& l : log.lines) lines += l.find(c.key) != std::string::npos;
    EXPECT_EQ(lines, damage ? 1 : 0) << log.All();
    EXPECT_EQ(damaged.All().at(c.key), c.stored) << "reading writes nothing";
  }
}

// Nothing the game does with stored values can leave their range or overflow: the level stops at its
// ceiling, levels set from outside are brought into range.
TEST_F(AttributesTest, WritesStayWithinTheRangeAndSumsCannotOverflow) {
  Attributes::SetProgressLevel(kMaxProgressLevel);
  Attributes::SetProgressLevel(Attributes::ProgressLevel() + 1);
  EXPECT_EQ(store.GetInt("ProgressLevel"), kMaxProgressLevel);
  EXPECT_EQ(Attributes::ProgressLevelCache(), kMaxProgressLevel);
  Attributes::SetHealthLevel(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store.GetInt("HealthLevel"), kMaxUpgradeLevel);
  Attributes::SetPowerLevel(-4);
  EXPECT_EQ(store.GetInt("PowerLevel"), 0);
  Attributes::SetPlayerEquiptCharacterID(1 << 20);
  EXPECT_EQ(store.GetInt("PlayerEquiptCharacterID"), kMaxCharacterId);
  // The numbers made of the largest stored levels fit 32 bits with room to spare.
  EXPECT_LT(int64_t(25) * kMaxUpgradeLevel + 100, int64_t(std::numeric_limits<int32_t>::max()) / 8);
  EXPECT_LT(int64_t(50) * kMaxUpgradeLevel + 50, int64_t(std::numeric_limits<int32_t>::max()) / 8);
  EXPECT_LT(int64_t(25) * kMaxProgressLevel, int64_t(std::numeric_limits<int32_t>::max()) / 8);
}

// A flipped byte in a key's name passes SQLite's check and would put the player back to level 1:
// the one stored key that is a byte away from a missing key of the game gives its value back.
TEST_F(AttributesTest, AKeyRenamedByADamagedByteIsPutBackAtStart) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    int32_t progress;  // what ProgressLevel reads after the recovery
    int recovered;
  };
  const Case cases[] = {
      {"renamed", {{"ProgressLevem", 14}, {"CoinAmount", 300}}, 14, 1},
      {"renamed at the first byte", {{"qrogressLevel", 7}}, 7, 1},
      {"two candidates: neither is taken", {{"ProgressLevem", 14}, {"ProgressLeveX", 3}}, 1, 0},
      {"the value is out of range", {{"ProgressLevem", -15}}, 1, 0},
      {"two bytes away", {{"ProgressLeXem", 14}}, 1, 0},
      {"the key is there", {{"ProgressLevel", 5}, {"ProgressLevem", 14}}, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::MemoryStore damaged;
    for (const auto& [k, v] : c.stored) damaged.SetInt(k, v);
    SetPlayerPrefs(&damaged);
    engine::LogCapture log;
    EXPECT_EQ(RecoverRenamedKeys(damaged), c.recovered);
    EXPECT_EQ(Attributes::ProgressLevel(), c.progress);
    EXPECT_EQ(log.lines.size(), size_t(c.recovered)) << log.All();
  }
}

}  // namespace
}  // namespace game
