// Attacks chosen and not yet begun: a knock-out ends every attack that was still to come (an input
// chained into the knocking-out combo must not start an attack after the next reset and land it on
// the next opponent before the round has begun), and a blow that cancels the opponent's combo drops
// the attack the opponent had chosen.
#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_data.h"

namespace game {
namespace {

using testing::CombatTest;

TEST_F(CombatTest, AnAttackChainedIntoTheKnockOutIsDroppedWithTheRound) {
  MakeFight();
  ASSERT_TRUE(ComboPredictor::PlayerGoFor(1));
  ASSERT_TRUE(RunUntil([&] { return player->inACombo; }, 2.0f));
  // The next input of the combo is taken while the opening attack plays...
  ASSERT_TRUE(ComboPredictor::PlayerGoFor(2));
  ASSERT_EQ(player->animator->GetInteger("Hit"), 2);
  // ...and the opening blow knocks the opponent out.
  opponent->Die(true);
  EXPECT_EQ(player->animator->GetInteger("Hit"), 0);
  Frames(120);  // the victory pose
  log.Take();
  testing::ResetRound(false);  // the next round's reset: nothing fights until it begins
  Frames(90);
  EXPECT_EQ(log.Count("PlayerComboBegin"), 0);
  EXPECT_EQ(log.Count("PlayerHit"), 0);
  const AttributeData& a = opponent->GetComponent<FighterData>()->attributes;
  EXPECT_EQ(a.healthCurrent, float(a.healthCapacity)) << "the next opponent starts untouched";
}

// The opponent's chosen attack waits in "Hit": before its combo began (at rest) or as the next attack
// of a combo under way. The player's blow lands (the attack clip's HitNow) and cancels the combo:
// nothing the opponent had chosen lands after it. A tired player's blow does not stop the opponent's
// combo routine, but it still interrupts the combo, and the chosen attack goes with it.
TEST_F(CombatTest, ABlowThatCancelsTheOpponentsComboDropsTheAttackItHadChosen) {
  struct Case {
    bool midCombo;
    float playerCondition;
  };
  for (const Case c : {Case{false, 1.0f}, Case{true, 1.0f}, Case{true, 0.2f}}) {
    const bool midCombo = c.midCombo;
    SCOPED_TRACE(std::string(midCombo ? "the next attack of a combo under way" : "the opening attack, still at rest") +
                 ", player condition " + std::to_string(c.playerCondition));
    if (!opponent) {
      MakeFight();
    } else {
      ComboPredictor::ResetStatics();
      ASSERT_TRUE(RunUntil([&] { return opponent->animator->GetCurrentAnimatorStateInfo(0).name == "Idle"; }, 3.0f));
    }
    if (midCombo) {
      ASSERT_TRUE(ComboPredictor::OpponentGoFor(1));
      ASSERT_TRUE(RunUntil([&] { return opponent->inACombo; }, 2.0f));
      ASSERT_TRUE(ComboPredictor::OpponentGoFor(2));
      ASSERT_EQ(opponent->animator->GetInteger("Hit"), 2);
    } else {
      ASSERT_TRUE(ComboPredictor::OpponentGoFor(1));
      ASSERT_EQ(opponent->animator->GetInteger("Hit"), 1);
    }
    const float health = player->GetComponent<FighterData>()->attributes.healthCurrent;
    log.Take();
    player->hitRate = 0.35f;
    player->moveCondition = c.playerCondition;
    player->HitNow(0);
    ASSERT_EQ(log.Count("PlayerHit"), 1);
    EXPECT_EQ(opponent->animator->GetInteger("Hit"), 0);
    Frames(150);
    EXPECT_EQ(log.Count("OpponentHit"), 0) << "a cancelled combo lands nothing more";
    EXPECT_EQ(log.Count("OpponentComboBegin"), 0);
    EXPECT_EQ(player->GetComponent<FighterData>()->attributes.healthCurrent, health);
  }
}

}  // namespace
}  // namespace game
