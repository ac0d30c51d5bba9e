// A knock-out ends every attack that was still to come: an input chained into the knocking-out combo
// must not start an attack after the next reset and land it on the next opponent before the round
// has begun.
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

}  // namespace
}  // namespace game
