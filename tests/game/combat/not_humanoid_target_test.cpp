// A bonus level's non-humanoid target in the real game: it stands in for the stage's boss, is
// framed by its "CameraTarget", never strikes back, breaks in steps as the blows land, the combo
// allowance panel opens with its icons, and a combo past the allowance loses the level.
#include "game/combat/not_humanoid_target.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/feedback/bonus_combo_counter.h"
#include "game/feedback/bonus_object.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class Targets : public ::testing::Test {
 protected:
  void SetUp() override { ResetStaticState(); }
  void TearDown() override {
    world.reset();
    ResetStaticState();
  }
  void Start(int level) {
    world.reset();
    ResetStaticState();
    store.SetInt("ProgressLevel", level);
    world = std::make_unique<engine::World>(engine::WorldOptions{"", 7});
    StartOptions options;
    options.store = &store;
    options.saveFolder = dir.Path();
    ASSERT_TRUE(game::Start(*world, options));
    Frames(3);
  }
  void Frames(int n) { clock.Run(*world, n); }
  BonusComboCounter* Counter() const { return world->FindObjectOfType<BonusComboCounter>(true); }

  testsupport::TempDir dir;
  engine::MemoryStore store;
  std::unique_ptr<engine::World> world;
  platform::headless::HeadlessClock clock;
};

TEST_F(Targets, EachStandsInForItsStagesBossWithItsCameraTargetAndItsAllowancePanel) {
  struct Case {
    int level;
    const char* name;
    int allowed;
  } cases[] = {{8, "o8", 4}, {12, "o12", 5}, {16, "o16", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.level);
    FighterController* target = Fighter::Opponent.Get();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->gameObject().Name(), c.name);
    EXPECT_TRUE(target->isBoss);
    EXPECT_TRUE(target->isNotHumanoid);
    EXPECT_EQ(target->allowedComboCount, c.allowed);
    EXPECT_TRUE(target->transform().Find("CameraTarget"));
    EXPECT_TRUE(target->GetComponent<NotHumanoidTarget>());
    const BonusComboCounter* counter = Counter();
    ASSERT_TRUE(counter);
    EXPECT_TRUE(counter->isActive);
    EXPECT_EQ(counter->icons.size(), size_t(c.allowed));
  }
  Start(7);
  const BonusComboCounter* counter = Counter();
  ASSERT_TRUE(counter);
  EXPECT_FALSE(counter->isActive) << "closed against a humanoid";
}

TEST_F(Targets, BreaksInStepsAndAComboPastTheAllowanceLosesTheLevel) {
  testing::EventLog log;
  Start(12);
  FighterController* target = Fighter::Opponent.Get();
  ASSERT_TRUE(target);
  BonusObject* look = target->GetComponent<BonusObject>();
  ASSERT_TRUE(look);
  target->fighterData->attributes.healthCurrent = 1e6f;  // it outlasts the combos
  Events::RoundBegin(0);
  // The vending machine allows 5 combos: it looks intact for 4 blows, dented from the 5th, and
  // broken from the 10th on.
  auto shown = [&] {
    std::string s;
    for (const char* part : {"Body/Intact", "Body/Dented", "Body/Broken"})
      s += target->transform().Find(part)->gameObject().ActiveSelf() ? '#' : '.';
    return s;
  };
  EXPECT_EQ(shown(), "#..");
  for (int blow = 1; blow <= 12; ++blow) {
    Events::PlayerHit(blow % 3);
    EXPECT_EQ(shown(), blow < 5 ? "#.." : blow < 10 ? ".#." : "..#") << "blow " << blow;
  }
  EXPECT_EQ(look->getHitCount, 10);

  for (int combo = 1; combo <= 5; ++combo) {
    Events::PlayerComboBegin(0);
    EXPECT_FALSE(Fighter::Player->isDead) << "combo " << combo << " is within the allowance";
  }
  Frames(60 * 3);
  EXPECT_FALSE(Fighter::Player->isDead) << "a target never strikes back";
  EXPECT_EQ(log.Count("OpponentInputDecided"), 0);
  Events::PlayerComboBegin(0);
  EXPECT_TRUE(Fighter::Player->isDead);
  EXPECT_EQ(log.Count("PlayerLost"), 1);
}

}  // namespace
}  // namespace game
