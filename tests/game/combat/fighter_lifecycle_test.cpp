// The fighter registry and a controller's life: take-over by a new player or opponent, the
// knock-out and its events, the loss streak, revival, the power boosts and their countdown,
// non-humanoid targets and taunts.
#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;

// Puts fighters into the Fighter registry, then ends, replaces or boosts them and reads the result
// from the registry, the animator and the event log. Many effects happen inside the call and are
// checked at once; destruction and countdowns need frames to run first. Setup raises events of its
// own, which is why several tests empty the log with Take just before the step they measure. A raw
// pointer cannot tell that its fighter was destroyed, so engine::Handle is used to watch for that.
class FighterLifecycleTest : public CombatTest {
 protected:
  AttributeData& Attr(FighterController& fc) { return fc.GetComponent<FighterData>()->attributes; }
};

TEST_F(FighterLifecycleTest, ANewPlayerTakesOverAndDestroysItsPredecessor) {
  MakeFight();
  Frames(30);  // let the first player walk a little into its idle
  engine::Handle<FighterController> old(player);
  const float distance = player->DistanceTravelled();
  // Distance and position are taken before the thirty frames of Win4 and compared after them, so
  // the win pose must not carry the fighter along.
  const engine::Vec3 where = player->transform().Position();
  player->animator->SetInteger("Win", 4);
  Frames(30);
  const engine::AnimatorStateInfo before = player->animator->GetCurrentAnimatorStateInfo(0);
  ASSERT_TRUE(before.IsName("Win4"));
  Attributes::SetPlayerEquiptCharacterID(3);
  log.Take();

  // The take-over runs within AddFighter, before any frame: the checks up to Frames(1) already
  // find place, distance and Win value on the new player.
  FighterController& next = AddFighter("Player2", Role::Player);
  EXPECT_EQ(Fighter::Player.Get(), &next);
  EXPECT_EQ(log.Only({"PlayerFighterSet"}), (std::vector<std::string>{"PlayerFighterSet:3"}));
  EXPECT_FLOAT_EQ(next.DistanceTravelled(), distance);
  EXPECT_NEAR(glm::distance(next.transform().Position(), where), 0.0f, 0.05f);
  EXPECT_EQ(next.animator->GetInteger("Win"), 4);
  Frames(1);
  EXPECT_FALSE(old) << "the old player is gone at the end of the frame";
  const engine::AnimatorStateInfo after = next.animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(after.IsName("Win4"));
  // The win animation continues where the old player's stood instead of restarting; the tolerance
  // covers the frame in between.
  EXPECT_NEAR(after.normalizedTime, before.normalizedTime, 0.1f);
}

TEST_F(FighterLifecycleTest, ASecondOpponentDestroysTheFirst) {
  FighterController& first = AddFighter("O1", Role::Opponent);
  engine::Handle<FighterController> firstHandle(&first);
  FighterController& second = AddFighter("O2", Role::Opponent);
  EXPECT_EQ(Fighter::Opponent.Get(), &second);
  EXPECT_EQ(log.Count("OpponentFighterSet"), 2);
  Frames(1);
  EXPECT_FALSE(firstHandle);
}

TEST_F(FighterLifecycleTest, OpponentKnockOutKillsBothMinionsAndEasesTheStreak) {
  MakeFight();
  FighterController::SetPlayerLoseLevel(2);
  FighterController& m1 = AddFighter("M1", Role::Minion);
  FighterController& m2 = AddFighter("M2", Role::Minion);
  Frames(2);
  ASSERT_EQ(Fighter::Minions.size(), 2u);
  log.Take();

  opponent->Die(true);
  opponent->Die(true);  // a knock-out is reported once
  // Dying twice leaves one set of events, with neither OpponentWin nor PlayerLost in it.
  EXPECT_EQ(log.Only({"PlayerWin", "OpponentLost", "OpponentWin", "PlayerLost", "RoundEnd"}),
            (std::vector<std::string>{"PlayerWin:1", "OpponentLost:1", "RoundEnd:0"}));
  EXPECT_TRUE(m1.isDead);
  EXPECT_TRUE(m2.isDead);
  EXPECT_TRUE(Fighter::Minions.empty());
  EXPECT_EQ(FighterController::PlayerLoseLevel(), 1);
  const int win = player->animator->GetInteger("Win");
  EXPECT_GE(win, 1);
  EXPECT_LE(win, 6);
  EXPECT_EQ(opponent->animator->GetInteger("GetHitIndex"), int(HitReact::KO));
  EXPECT_FALSE(player->ready);
  EXPECT_FALSE(opponent->ready);

  // A dead minion's object goes 3 seconds later.
  engine::Handle<FighterController> minion(&m1);
  // The handle is made after the death and is still valid, because the object outlives the
  // knock-out; the limit of 8 leaves room beyond the 3 seconds.
  EXPECT_TRUE(RunUntil([&] { return !minion; }, 8.0f));
}

TEST_F(FighterLifecycleTest, PlayerKnockOutRaisesTheLossInOrderAndTheStreakFollows) {
  MakeFight();
  log.Take();
  player->Die(true);
  EXPECT_EQ(log.Only({"PlayerWin", "OpponentLost", "OpponentWin", "PlayerLost", "RoundEnd"}),
            (std::vector<std::string>{"OpponentWin:1", "PlayerLost:1", "RoundEnd:0"}));
  EXPECT_EQ(FighterController::PlayerLoseLevel(), 1);

  testing::ResetRound(true);
  EXPECT_FALSE(player->isDead);
  opponent->Die(true);
  // One loss and one win cancel out: 0 + 1 - 1 = 0.
  EXPECT_EQ(FighterController::PlayerLoseLevel(), 0);
  testing::ResetRound(false);
  opponent->Die(true);
  EXPECT_EQ(FighterController::PlayerLoseLevel(), 0) << "never below 0";
}

TEST_F(FighterLifecycleTest, RevivalChargesCoinsAndGetsUpNearTheOpponent) {
  MakeFight();
  testing::SetProgressLevel(3);
  testing::ResetRound(false);
  testing::SetCoins(10);
  // Set after the reset, which would otherwise refill the opponent, so that the revival has damage
  // to preserve.
  Attr(*opponent).healthCurrent = 40.0f;
  player->Die(true);
  Frames(60);
  log.Take();

  // No frame runs after this event, so charge, reset, healing and placement all have to be
  // finished when it returns.
  Events::PlayerResurrected(3);
  EXPECT_EQ(testing::Coins(), 10 - 75) << "the charge may take the balance below zero";
  EXPECT_TRUE(Fighter::IsResurrectionEnabled);
  EXPECT_EQ(log.Count("RoundReset"), 1);
  EXPECT_FALSE(player->isDead);
  EXPECT_FLOAT_EQ(Attr(*player).healthCurrent, 0.6f * float(Attr(*player).healthCapacity));
  EXPECT_FLOAT_EQ(Attr(*opponent).healthCurrent, 40.0f);
  EXPECT_NEAR(glm::distance(player->transform().Position(), opponent->transform().Position()), 1.5f, 0.3f);
}

TEST_F(FighterLifecycleTest, StunBoostLastsFiveSecondsOfGameTime) {
  MakeFight();
  log.Take();
  const double start = world.time().time;
  // The argument picks the boost, 0 for the stun and 1 for the doubled attack, and PowerBoostEnd
  // later carries the same number.
  Events::PowerBoostUse(0);
  EXPECT_TRUE(player->GetComponent<FighterData>()->usingPowerBoost);
  EXPECT_TRUE(opponent->animator->GetBool("Stunned"));
  EXPECT_TRUE(opponent->attackLock);
  EXPECT_FLOAT_EQ(opponent->moveCondition, 0.1f);
  ASSERT_TRUE(RunUntil([&] { return log.Count("PowerBoostEnd") > 0; }, 12.0f));
  EXPECT_GE(world.time().time - start, 5.0);
  EXPECT_LT(world.time().time - start, 5.2);
  EXPECT_EQ(log.Only({"PowerBoostEnd"}), (std::vector<std::string>{"PowerBoostEnd:0"}));
  EXPECT_FALSE(player->GetComponent<FighterData>()->usingPowerBoost);
  EXPECT_FALSE(opponent->animator->GetBool("Stunned"));
  EXPECT_FALSE(opponent->attackLock);
}

TEST_F(FighterLifecycleTest, AttackBoostDoublesUntilItsCountdownOrADeath) {
  MakeFight();
  Events::PowerBoostUse(1);
  EXPECT_TRUE(player->isAttackDoubled);
  Frames(60);
  EXPECT_TRUE(player->isAttackDoubled);
  opponent->Die(true);  // the round's end ends the boost at once
  EXPECT_FALSE(player->isAttackDoubled);
  // Two more frames give the countdown a chance to report the end a second time; the log must
  // still hold one entry.
  Frames(2);
  EXPECT_EQ(log.Only({"PowerBoostEnd"}), (std::vector<std::string>{"PowerBoostEnd:1"}));
}

TEST_F(FighterLifecycleTest, StunBoostOnATargetKeepsItsCondition) {
  MakeFight();
  opponent->isNotHumanoid = true;
  Events::PowerBoostUse(0);
  // An ordinary opponent would be dropped to 0.1 here.
  EXPECT_FLOAT_EQ(opponent->moveCondition, 0.75f);
}

TEST_F(FighterLifecycleTest, ATargetMustFallWithinItsCombos) {
  MakeFight();
  opponent->allowedComboCount = 2;
  opponent->NotHumanoidDestroyCheck(0);
  opponent->NotHumanoidDestroyCheck(0);
  EXPECT_FALSE(player->isDead);
  // Two checks fit within the two allowed combos; the third goes past them and costs the player
  // the round.
  opponent->NotHumanoidDestroyCheck(0);
  EXPECT_TRUE(player->isDead);
  EXPECT_EQ(log.Count("PlayerLost"), 1);

  // A revival allows one more combo.
  Events::PlayerResurrected(1);
  opponent->NotHumanoidDestroyCheck(0);
  EXPECT_FALSE(player->isDead);
  opponent->NotHumanoidDestroyCheck(0);
  EXPECT_TRUE(player->isDead);
}

TEST_F(FighterLifecycleTest, TauntsOnlyAfterABlowAndNeverUnderFastTurn) {
  MakeFight();
  player->ProvokeAndInjure(0);
  EXPECT_EQ(player->animator->GetInteger("Provoke"), 0);
  // The round's hit count opens the taunt; at 0 the call above left Provoke untouched.
  player->totalHitInRound = 1;
  player->ProvokeAndInjure(0);
  const int provoke = player->animator->GetInteger("Provoke");
  EXPECT_GE(provoke, 1);
  EXPECT_LE(provoke, 5);
  // Cleared by hand, because the taunt just chosen would otherwise still be in Provoke and hide
  // the refusal.
  player->animator->SetInteger("Provoke", 0);
  GameSettings.UseFastTurn = true;
  player->ProvokeAndInjure(0);
  EXPECT_EQ(player->animator->GetInteger("Provoke"), 0);
}

}  // namespace
}  // namespace game
