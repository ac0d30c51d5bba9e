// Minions in the real game: with the minion variant on, a boss fight gets minions from the start-up
// scene's template that run up to the player and stand to fight, and none come once the boss is
// down to a tenth of its health; without the variant, or against an ordinary opponent, none come.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/combat/minion_controller.h"
#include "game/core/events.h"
#include "game/flow/level_selector.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class Minions : public ::testing::Test {
 protected:
  void SetUp() override { ResetStaticState(); }
  void TearDown() override {
    world.reset();
    ResetStaticState();
  }
  void Start(int level, std::vector<std::string> settings = {}) {
    store.SetInt("ProgressLevel", level);
    world = std::make_unique<engine::World>(engine::WorldOptions{"", 7});
    StartOptions options;
    options.store = &store;
    options.saveFolder = dir.Path();
    options.settings = std::move(settings);
    ASSERT_TRUE(game::Start(*world, options));
    Frames(3);
    // The minions' blows must not end the fight under the test.
    ASSERT_TRUE(Fighter::Player);
    Fighter::Player->fighterData->attributes.healthCurrent = 1e6f;
    Events::RoundBegin(0);
  }
  void Frames(int n) { clock.Run(*world, n); }
  float Distance(const FighterController& m) const {
    return glm::distance(m.transform().Position(), Fighter::Player->transform().Position());
  }

  testsupport::TempDir dir;
  engine::MemoryStore store;
  std::unique_ptr<engine::World> world;
  platform::headless::HeadlessClock clock;
};

TEST_F(Minions, RunInDuringABossFightAndStandToFightBesideThePlayer) {
  Start(4, {"UseMinions=1"});
  ASSERT_TRUE(Fighter::Opponent->isBoss);
  Frames(3);
  ASSERT_FALSE(Fighter::Minions.empty());
  FighterController* first = Fighter::Minions.front().Get();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isMinion);
  EXPECT_FALSE(first->isOpponent);
  EXPECT_NE(Fighter::Opponent.Get(), first) << "a minion never takes the opponent's place";
  ASSERT_TRUE(first->GetComponent<MinionController>());
  engine::Handle<FighterController> minion(first);

  // Placed 5 to 15 away, it closes in every frame with its run on.
  const float start = Distance(*first);
  EXPECT_GT(start, 2.0f);
  Frames(10);
  ASSERT_TRUE(minion);
  EXPECT_LT(Distance(*minion), start);
  EXPECT_TRUE(minion->animator->GetBool("Run"));
  EXPECT_GT(minion->animator->GetFloat("RunSpeed"), 0.0f);

  // Then it stands within reach with its run off, and more have come.
  Frames(60 * 6);
  ASSERT_TRUE(minion);
  EXPECT_LE(Distance(*minion), MinionController::kStandDistance + 0.1f);
  EXPECT_FALSE(minion->animator->GetBool("Run"));
  EXPECT_TRUE(minion->isMinionActive);
  EXPECT_GT(Fighter::Minions.size(), 2u);
}

TEST_F(Minions, StopComingOnceTheBossIsDownToATenthOfItsHealth) {
  Start(4, {"UseMinions=1"});
  Frames(3);
  LevelSelector* selector = LevelSelector::Instance.Get();
  ASSERT_TRUE(selector);
  EXPECT_TRUE(selector->addMinionActive);
  FighterData& boss = *Fighter::Opponent->fighterData;
  boss.attributes.healthCurrent = 0.1f * float(boss.attributes.healthCapacity);
  Frames(60 * 3);  // longer than the longest wait between arrivals
  EXPECT_FALSE(selector->addMinionActive);
  const size_t arrived = Fighter::Minions.size();
  Frames(60 * 3);
  EXPECT_EQ(Fighter::Minions.size(), arrived);
}

TEST_F(Minions, NoneComeWithoutTheVariantOrAgainstAnOrdinaryOpponent) {
  struct Case {
    int level;
    std::vector<std::string> settings;
  } cases[] = {{4, {}}, {5, {"UseMinions=1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Start(c.level, c.settings);
    Frames(60 * 4);
    EXPECT_TRUE(Fighter::Minions.empty());
    EXPECT_FALSE(LevelSelector::Instance->addMinionActive);
    world.reset();
    ResetStaticState();
  }
}

}  // namespace
}  // namespace game
