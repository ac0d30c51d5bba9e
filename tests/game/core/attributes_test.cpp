// The player's stored progress: defaults, caches, the coin rules and their events.
#include "game/core/attributes.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace game
