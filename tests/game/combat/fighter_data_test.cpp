// Fighter attributes and the upgrade economy: the formulas against their reference values, the
// healing rule between rounds and levels, upgrades for coins and for a rewarded advertisement.
#include "game/combat/fighter_data.h"

#include "combat_fixture.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"
#include "game/services/offline_publisher.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;

// Steps a fighter's attributes through round resets, coin purchases and rewarded advertisements,
// comparing the numbers after each step. ResetInto does much of the setup: a reset recomputes the
// opponent and heals the player, so a test that needs a given health writes it after one reset and
// reads it after the next. An upgrade changes the fighter, the stored level in Attributes, the
// coin balance and the event log together, and the tests compare these side by side.
class FighterDataTest : public CombatTest {
 protected:
  FighterData& DataOf(FighterController& fc) { return *fc.GetComponent<FighterData>(); }
  // A round reset into `level`, as the screens do after a win.
  void ResetInto(int level) {
    // The level goes in before the reset, which sizes and heals the fighters by it.
    testing::SetProgressLevel(level);
    testing::ResetRound(false);
  }
};

TEST_F(FighterDataTest, OpponentReferenceValues) {
  struct Case {
    int level, capacity, power;
  };
  const Case cases[] = {{1, 100, 32}, {2, 125, 40}, {3, 154, 50}, {5, 217, 73}, {10, 396, 142}, {20, 808, 317}};
  FighterController& opp = AddFighter("Opponent", Role::Opponent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ResetInto(c.level);
    EXPECT_EQ(DataOf(opp).attributes.healthCapacity, c.capacity);
    EXPECT_EQ(DataOf(opp).attributes.powerCurrent, c.power);
    // One opponent lives through the whole table and is refilled at each reset, so going from
    // level 1 to 2 takes it from 100 to 125.
    EXPECT_FLOAT_EQ(DataOf(opp).attributes.healthCurrent, float(c.capacity));
  }
}

TEST_F(FighterDataTest, PlayerPowerAndCapacityByLevel) {
  struct Case {
    int progressLevel, level, power, capacity;
  };
  // The first two progress levels hit 7.5 % harder.
  const Case cases[] = {{1, 0, 37, 100}, {1, 1, 47, 125}, {2, 2, 58, 150},
                        {3, 0, 35, 100}, {3, 1, 44, 125}, {9, 2, 54, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "progress " << c.progressLevel << " level " << c.level);
    testing::SetProgressLevel(c.progressLevel);
    // Fractions are dropped: 35 raised by 7.5 % is 37.625 and is listed as 37.
    EXPECT_EQ(int(FighterData::GetPlayerPower(c.level)), c.power);
    EXPECT_EQ(FighterData::GetPlayerHealth(c.level), c.capacity);
  }
}

TEST_F(FighterDataTest, UpgradeCostsRiseByFiftyALevel) {
  FighterData& d = DataOf(AddFighter("Player", Role::Player));
  for (int level : {0, 1, 2, 7}) {
    d.attributes.healthLevel = level;
    // Power runs one level ahead, so both prices follow 50 * own level + 50: at 7, health costs
    // 400 and power, at level 8, costs 450.
    d.attributes.powerLevel = level + 1;
    EXPECT_EQ(d.GetRequiredCoinUpgradeHealth(), 50 * level + 50);
    EXPECT_EQ(d.GetRequiredCoinUpgradePower(), 50 * level + 100);
  }
}

TEST_F(FighterDataTest, HealingBetweenLevels) {
  FighterController& p = AddFighter("Player", Role::Player);
  FighterData& d = DataOf(p);
  AttributeData& a = d.attributes;

  // A new player (health 0) starts full, whatever the level.
  ResetInto(3);
  EXPECT_FLOAT_EQ(a.healthCurrent, 100.0f);

  // Winning level 3 into level 4: +80 % of the capacity, then +20 % once for the level, capped.
  a.healthCurrent = 10.0f;
  // 10 + 80 + 20 comes to 110 and is cut to the capacity of 100.
  ResetInto(4);
  EXPECT_FLOAT_EQ(a.healthCurrent, 100.0f);
  a.healthCurrent = 0.0f + 1.0f;  // beaten to 1: +80 and +20 make 101, capped at 100
  // Level 4 has had its fifth already, so this reset adds only the 80: 1 + 80 = 81.
  ResetInto(4);
  EXPECT_FLOAT_EQ(a.healthCurrent, 81.0f) << "a retry of the same level gives no second +20 %";

  // Into level 6 (not a stage level): only the between-levels fifth.
  a.healthCurrent = 40.0f;
  ResetInto(6);
  EXPECT_FLOAT_EQ(a.healthCurrent, 60.0f);

  // A retry after a loss (health below 1): full health, no second fifth.
  a.healthCurrent = 0.5f;
  ResetInto(6);
  EXPECT_FLOAT_EQ(a.healthCurrent, 100.0f);

  // Level 5 and 9 start a stage: full health.
  a.healthCurrent = 12.0f;
  // The between-levels fifth alone would leave 12 + 20 = 32.
  ResetInto(9);
  EXPECT_FLOAT_EQ(a.healthCurrent, 100.0f);
}

TEST_F(FighterDataTest, UpgradesAtLevelSix) {
  FighterController& p = AddFighter("Player", Role::Player);
  FighterData& d = DataOf(p);
  ResetInto(6);
  d.attributes.healthCurrent = 50.0f;
  testing::SetCoins(1000);
  log.Take();

  d.UpgradeHealth();
  EXPECT_EQ(d.attributes.healthLevel, 1);
  EXPECT_EQ(d.attributes.healthCapacity, 125);
  // Health rises by 25, as much as the capacity, and is not refilled to 125.
  EXPECT_FLOAT_EQ(d.attributes.healthCurrent, 75.0f);
  EXPECT_EQ(Attributes::HealthLevel(), 1);
  EXPECT_EQ(testing::Coins(), 950);

  d.UpgradePower();
  EXPECT_EQ(d.attributes.powerLevel, 1);
  EXPECT_EQ(d.attributes.powerCurrent, 44);
  EXPECT_FLOAT_EQ(d.attributes.healthCurrent, 75.0f);
  EXPECT_EQ(testing::Coins(), 900);
  EXPECT_EQ(log.Only({"PlayerHealthUpgraded", "PlayerPowerUpgraded"}),
            (std::vector<std::string>{"PlayerHealthUpgraded:1", "PlayerPowerUpgraded:1"}));
}

TEST_F(FighterDataTest, RevivalGivesSixtyPercentAndTheOpponentKeepsItsDamage) {
  MakeFight();
  FighterData& pd = DataOf(*player);
  FighterData& od = DataOf(*opponent);
  od.attributes.healthCurrent = 33.0f;
  pd.attributes.healthCurrent = 0.0f;
  Fighter::IsResurrectionEnabled = true;
  // With the flag set, the reset gives the player 0.6 * 100 and leaves the opponent's 33, which an
  // ordinary reset would refill.
  testing::ResetRound(false);
  EXPECT_FLOAT_EQ(pd.attributes.healthCurrent, 60.0f);
  EXPECT_FLOAT_EQ(od.attributes.healthCurrent, 33.0f);
}

TEST_F(FighterDataTest, NonHumanoidTargetIsSizedByItsCombos) {
  engine::GameObject& o = world.CreateObject("Target");
  // The object stays inactive until the flags are set, so the components are activated with the
  // target's kind and combo count already in place.
  o.SetActive(false);
  o.AddComponent<FighterData>();
  auto& fc = o.AddComponent<FighterController>();
  fc.isOpponent = true;
  fc.isNotHumanoid = true;
  fc.allowedComboCount = 3;
  o.SetActive(true);
  Frames(1);
  EXPECT_EQ(DataOf(fc).attributes.healthCapacity, 10);
  EXPECT_EQ(DataOf(fc).attributes.powerCurrent, 3);
}

TEST_F(FighterDataTest, AWatchedAdvertisementBuysTheLevelTheCoinsCannot) {
  FighterData& d = DataOf(AddFighter("Player", Role::Player));
  ResetInto(2);
  d.attributes.healthLevel = 2;
  testing::SetCoins(20);
  log.Take();
  // From level 2 the price is 50 * 2 + 50 = 150, more than the 20 coins held, so the purchase goes
  // through an advertisement.
  d.UpgradeHealth();
  EXPECT_EQ(d.attributes.healthLevel, 2) << "nothing changes until the advertisement answers";
  ASSERT_TRUE(RunUntil([&] { return d.attributes.healthLevel == 3; }, 3.0f));
  EXPECT_EQ(testing::Coins(), 20) << "150 coins granted and the same 150 spent";
  EXPECT_EQ(Attributes::HealthLevel(), 3);
  // The grant comes before the charge, so the balance covers it, and the advertisement is reported
  // last, after the upgrade.
  EXPECT_EQ(
      log.Only({"CoinEarned", "CoinSpent", "PlayerHealthUpgraded", "RewardedAdSucceeed"}),
      (std::vector<std::string>{"CoinEarned:0", "CoinSpent:0", "PlayerHealthUpgraded:3", "RewardedAdSucceeed:0"}));
}

TEST_F(FighterDataTest, ASkippedAdvertisementChangesNothing) {
  OfflinePublisherOptions options;
  options.ads = "deny";
  SetPublisher(std::make_unique<OfflinePublisher>(options));
  FighterData& d = DataOf(AddFighter("Player", Role::Player));
  ResetInto(2);
  testing::SetCoins(10);
  d.UpgradePower();
  // Leaves time for the refusal to arrive, so the unchanged values are not merely read too early.
  Frames(60);
  EXPECT_EQ(d.attributes.powerLevel, 0);
  EXPECT_EQ(testing::Coins(), 10);
  SetPublisher(nullptr);
}

}  // namespace
}  // namespace game
