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

}  // namespace
}  // namespace game
