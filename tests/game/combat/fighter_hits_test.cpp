// Blows between real fighters: the damage rule through GetHit with the default settings, the
// finishing phase, the reactions, minions, and the fatigue gate.
#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_data.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;

class FighterHitsTest : public CombatTest {
 protected:
  void SetUp() override { MakeFight(); }
  AttributeData& Attr(FighterController& fc) { return fc.GetComponent<FighterData>()->attributes; }
  // The state layer 0 plays or is fading into.
  std::string StateOf(FighterController& fc) {
    const engine::AnimatorStateInfo next = fc.animator->GetNextAnimatorStateInfo(0);
    return std::string(next.valid ? next.name : fc.animator->GetCurrentAnimatorStateInfo(0).name);
  }
};

TEST_F(FighterHitsTest, WorkedExampleAtLevelOne) {
  ASSERT_EQ(Attr(*player).powerCurrent, 37);
  ASSERT_EQ(Attr(*opponent).powerCurrent, 32);
  ASSERT_EQ(Attr(*opponent).healthCapacity, 100);

  // The player's first-tier blow on a fresh, guarding, ordinary opponent.
  player->hitRate = 0.35f;
  opponent->GetHit();
  EXPECT_NEAR(Attr(*opponent).healthCurrent, 90.32f, 0.005f);
  EXPECT_NEAR(opponent->lastHitDamage, 9.68f, 0.005f);

  // The same blow on an exhausted opponent.
  opponent->moveCondition = 0.0f;
  opponent->GetHit();
  EXPECT_NEAR(opponent->lastHitDamage, 14.89f, 0.005f);

  // The opponent's first-tier blow on a fresh player, open and then guarding.
  opponent->hitRate = 0.35f;
  player->isDefencing = false;
  player->GetHit();
  EXPECT_NEAR(player->lastHitDamage, 8.4f, 0.0005f);
  player->isDefencing = true;
  player->GetHit();
  EXPECT_NEAR(player->lastHitDamage, 2.8f, 0.0005f);
  EXPECT_NEAR(Attr(*player).healthCurrent, 100.0f - 8.4f - 2.8f, 0.001f);
}

TEST_F(FighterHitsTest, TheBlowBelowOneStunsAndTheNextKnocksOut) {
  Attr(*opponent).healthCurrent = 2.0f;
  player->hitRate = 0.35f;
  opponent->GetHit();
  EXPECT_FALSE(opponent->isDead);
  EXPECT_TRUE(opponent->finishHimModeEnabled);
  EXPECT_TRUE(opponent->animator->GetBool("Stunned"));
  EXPECT_EQ(log.Count("FinishHim"), 1);
  EXPECT_EQ(log.Count("PlayerWin"), 0);

  // However weak, the next blow ends it.
  Attr(*player).powerCurrent = 0;
  opponent->GetHit();
  EXPECT_TRUE(opponent->isDead);
  EXPECT_EQ(log.Only({"FinishHim", "PlayerWin", "OpponentLost", "RoundEnd"}),
            (std::vector<std::string>{"FinishHim:0", "PlayerWin:1", "OpponentLost:1", "RoundEnd:0"}));
  // A dead fighter takes no more blows.
  opponent->GetHit();
  EXPECT_EQ(log.Count("PlayerWin"), 1);
}

TEST_F(FighterHitsTest, ABlowOfNothingStillReactsAndIsReported) {
  Attr(*player).powerCurrent = 0;
  player->hitStep = 1;
  opponent->hitReact = HitReact::Karin;
  player->HitNow(0);
  EXPECT_FLOAT_EQ(Attr(*opponent).healthCurrent, 100.0f);
  EXPECT_EQ(opponent->animator->GetInteger("GetHitIndex"), int(HitReact::Karin));
  EXPECT_EQ(log.Only({"PlayerHit"}), (std::vector<std::string>{"PlayerHit:1"}));
  EXPECT_EQ(player->totalHitInRound, 1);
  Frames(2);
  EXPECT_EQ(StateOf(*opponent), "ReactKarin");
}

TEST_F(FighterHitsTest, OnlyABossInterruptsThePlayersCombo) {
  player->inACombo = true;
  player->hitReact = HitReact::Kafa;
  opponent->hitRate = 0.35f;
  player->GetHit();
  Frames(2);
  EXPECT_EQ(StateOf(*player), "Idle") << "an ordinary opponent's blow does not stop the combo";

  opponent->isBoss = true;
  player->GetHit();
  Frames(2);
  EXPECT_EQ(StateOf(*player), "ReactKafa");
}

TEST_F(FighterHitsTest, GuardBoostShowsTheBlockAndHalvesTheReportedDamage) {
  player->GetComponent<FighterData>()->usingGuardBoost = true;
  player->isDefencing = false;
  opponent->hitRate = 0.35f;
  player->GetHit();
  EXPECT_EQ(player->animator->GetInteger("GetHitIndex"), int(HitReact::Guard));
  EXPECT_NEAR(player->lastHitDamage, 4.2f, 0.0005f);
  EXPECT_NEAR(Attr(*player).healthCurrent, 91.6f, 0.001f) << "the health loss is not halved";
}

TEST_F(FighterHitsTest, PlayersBlowKillsEveryMinionInReach) {
  FighterController& near1 = AddFighter("Near1", Role::Minion);
  FighterController& near2 = AddFighter("Near2", Role::Minion);
  FighterController& far = AddFighter("Far", Role::Minion);
  Frames(2);  // their first frame places them round the player; put them where the test needs them
  const engine::Vec3 at = player->transform().Position();
  near1.transform().SetPosition(at + engine::Vec3(1, 0, 0));
  near2.transform().SetPosition(at + engine::Vec3(-1, 0, 0));
  far.transform().SetPosition(at + engine::Vec3(8, 0, 0));
  Frames(1);
  ASSERT_EQ(Fighter::Minions.size(), 3u);
  player->hitRate = 0.35f;
  player->HitNow(0);
  EXPECT_TRUE(near1.isDead);
  EXPECT_TRUE(near2.isDead);
  EXPECT_FALSE(far.isDead);
  ASSERT_EQ(Fighter::Minions.size(), 1u);
  EXPECT_EQ(Fighter::Minions[0].Get(), &far);
}

TEST_F(FighterHitsTest, FatigueGate) {
  player->moveCondition = 0.2f;
  EXPECT_FALSE(player->CanSetAttackMove());
  EXPECT_TRUE(player->attackLock);
  EXPECT_EQ(log.Count("PlayerTired"), 1);
  // While the condition climbs back to 0.9, every try raises the alert and stays refused.
  for (float c : {0.3f, 0.5f, 0.89f}) {
    player->moveCondition = c;
    EXPECT_FALSE(player->CanSetAttackMove()) << c;
  }
  EXPECT_EQ(log.Count("PlayerTiredAlert"), 3);
  player->moveCondition = 0.9f;
  EXPECT_TRUE(player->CanSetAttackMove());
  // A fighter that is not ready is locked without the tired event.
  opponent->ready = false;
  EXPECT_FALSE(opponent->CanSetAttackMove());
  EXPECT_TRUE(opponent->attackLock);
  EXPECT_EQ(log.Count("OpponentTired"), 0);
  // Against a stunned opponent waiting for the finishing blow the player is never tired.
  opponent->finishHimModeEnabled = true;
  player->moveCondition = 0.0f;
  player->attackLock = true;
  EXPECT_TRUE(player->CanSetAttackMove());
  EXPECT_FLOAT_EQ(player->moveCondition, 1.0f);
}

// The hit moment announces the attacker's step, on its side's event, and counts for the hit texts:
// the player's moments in uiCount, everyone else's in guardCount.
TEST_F(FighterHitsTest, TheHitMomentCarriesTheStepAndCountsForItsSide) {
  FighterController& minion = AddFighter("Minion", Role::Minion, engine::Vec3(3.0f, 0.0f, 0.0f));
  Frames(2);
  struct Case {
    FighterController* fighter;
    int step;
    std::vector<std::string> events;
    int ui, guard;  // the counters after the moment
  };
  const Case cases[] = {
      {player, 2, {"PlayerHitMoment:2"}, 1, 0},
      {opponent, 1, {"OpponentHitMoment:1"}, 1, 1},
      {&minion, 0, {}, 1, 2},
      {player, 0, {"PlayerHitMoment:0"}, 2, 2},
  };
  for (const Case& c : cases) {
    log.Take();
    c.fighter->hitStep = c.step;
    c.fighter->HitMoment(7);  // the blow's index within its clip counts for nothing
    EXPECT_EQ(log.Only({"PlayerHitMoment", "OpponentHitMoment"}), c.events) << c.fighter->gameObject().Name();
    EXPECT_EQ(ComboCountUI::uiCount, c.ui);
    EXPECT_EQ(ComboCountUI::guardCount, c.guard);
  }
}

// Every blow on the opponent clears the opponent's queue (and interrupts its combo); the player's
// queue stays as it is. A blow on the player clears no queue.
TEST_F(FighterHitsTest, ABlowClearsTheOpponentsQueueOnly) {
  player->hitRate = 0.35f;
  opponent->hitRate = 0.35f;
  for (float health : {50.0f, 2.0f, 0.5f}) {  // a reaction, the finishing phase, the knock-out
    SCOPED_TRACE(health);
    ComboPredictor::ResetStatics();
    Attr(*opponent).healthCurrent = health;
    ComboPredictor::OpponentInputQueue.Enqueue(1);
    ComboPredictor::OpponentInputQueue.Enqueue(2);
    ComboPredictor::PlayerInputQueue.Enqueue(1);
    log.Take();
    opponent->GetHit();
    EXPECT_EQ(ComboPredictor::OpponentInputQueue.Count(), 0);
    EXPECT_GE(log.Count("OpponentComboInterrupted"), 1);
    // (The finishing phase and the knock-out clear both queues on their own account.)
    if (health == 50.0f) {
      EXPECT_EQ(ComboPredictor::PlayerInputQueue.Count(), 1) << "the player's queue is its own";
    }
  }
  ComboPredictor::ResetStatics();
  ComboPredictor::OpponentInputQueue.Enqueue(1);
  player->GetHit();
  EXPECT_EQ(ComboPredictor::OpponentInputQueue.Count(), 1);
}

// InputDecided runs the gate and, when it opens (and the scheme has buttons, or a touch began in the
// scheme without), lifts the tired lock.
TEST_F(FighterHitsTest, InputDecidedLiftsTheLockOnlyWhenTheGateOpens) {
  struct Case {
    PlayType scheme;
    bool touching;
    float condition;
    bool lockedBefore;
    bool lockedAfter;
  };
  const Case cases[] = {
      {PlayType::FullButtons, false, 0.95f, true, false},  // rested: the gate opens, the lock goes
      {PlayType::FullButtons, false, 0.5f, true, true},    // still tired: refused, locked
      {PlayType::FullButtons, false, 0.5f, false, false},  // never locked: nothing to lift
      {PlayType::FullButtons, false, 0.2f, false, true},   // exhausted: the gate locks it
      {PlayType::NoButtons, false, 0.95f, true, true},     // no buttons and no touch: kept
      {PlayType::NoButtons, true, 0.95f, true, false},     // no buttons, a touch began: lifted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.scheme) << " touching " << c.touching << " condition " << c.condition);
    GameSettings.FightPlayType = c.scheme;
    player->moveCondition = c.condition;
    player->attackLock = c.lockedBefore;
    if (c.touching) player->TouchBegin(0);
    player->InputDecided(1);
    EXPECT_EQ(player->attackLock, c.lockedAfter);
  }
}

}  // namespace
}  // namespace game
