// Attack states on the fighters' real state machine: what entering one sets up, what it costs,
// the early exit into the next attack, and a whole combo from the first input to the idle.
#include "game/combat/fight_anim_state.h"

#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_auto_player.h"
#include "game/combat/fighter_data.h"

namespace game {
namespace {

using testing::CombatTest;

class FightAnimStateTest : public CombatTest {
 protected:
  void SetUp() override { MakeFight(); }
  std::string StateOf(FighterController& fc) { return std::string(fc.animator->GetCurrentAnimatorStateInfo(0).name); }
  // Frames until the fighter's layer 0 plays the state (false after `seconds`).
  bool ReachState(FighterController& fc, const std::string& state, float seconds = 2.0f) {
    return RunUntil(
        [&] { return StateOf(fc) == state || std::string(fc.animator->GetNextAnimatorStateInfo(0).name) == state; },
        seconds);
  }
};

TEST(FightAnimStateTables, StrengthAndCost) {
  using A = AttackRateType;
  using C = ConditionRateType;
  EXPECT_FLOAT_EQ(FightAnimState::PowerList(A::PowerTier1), 0.35f);
  EXPECT_FLOAT_EQ(FightAnimState::PowerList(A::PowerTier2), 0.45f);
  const float costs[2][3] = {{0.45f, 0.35f, 0.25f}, {0.5f, 0.4f, 0.3f}};
  for (int a = 0; a < 2; ++a)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(FightAnimState::ConditionConvertList(A(a + 1), C(c + 1)), costs[a][c]);
}

TEST_F(FightAnimStateTest, EnteringTheOpeningAttackSetsUpTheBlow) {
  log.Take();
  ASSERT_TRUE(ComboPredictor::PlayerGoFor(1));
  ASSERT_TRUE(ReachState(*player, "Attack1"));
  EXPECT_FLOAT_EQ(player->hitRate, 0.35f);
  EXPECT_EQ(player->hitStep, 0);
  EXPECT_TRUE(player->inACombo);
  EXPECT_EQ(player->hitWith, engine::HumanBone::LeftHand);
  EXPECT_EQ(opponent->hitReact, HitReact::Kafa);
  EXPECT_NEAR(player->moveCondition, 1.0f - 0.3375f, 1e-5f) << "the player pays three quarters";
  EXPECT_EQ(player->animator->GetInteger("Hit"), 0);
  EXPECT_EQ(log.Count("PlayerComboBegin"), 1);

  ASSERT_TRUE(ComboPredictor::OpponentGoFor(1));
  ASSERT_TRUE(ReachState(*opponent, "Attack1"));
  EXPECT_NEAR(opponent->moveCondition, 1.0f - 0.45f, 1e-5f);
}

TEST_F(FightAnimStateTest, NoAttackOnAFallenTarget) {
  opponent->isDead = true;
  ComboPredictor::PlayerGoFor(1);
  ASSERT_TRUE(ReachState(*player, "Attack1"));
  EXPECT_FLOAT_EQ(player->moveCondition, 1.0f);
  EXPECT_EQ(player->animator->GetInteger("Hit"), 0);
}

TEST_F(FightAnimStateTest, AWholeComboLandsThreeBlowsAndEndsOnce) {
  log.Take();
  const char* path[] = {"Attack1", "Attack12", "Attack121"};
  const int inputs[] = {1, 2, 1};
  for (int i = 0; i < 3; ++i) {
    // Offered the way the combo scoring does: the fatigue gate, then the predictor.
    ASSERT_TRUE(player->CanSetAttackMove());
    ASSERT_TRUE(ComboPredictor::PlayerGoFor(inputs[i])) << i;
    Events::PlayerInputDecided(inputs[i]);
    ASSERT_TRUE(ReachState(*player, path[i])) << path[i];
    if (i < 2) Frames(10);
  }
  ASSERT_TRUE(ReachState(*player, "Idle", 3.0f));
  Frames(5);
  EXPECT_EQ(log.Count("PlayerComboBegin"), 1);
  EXPECT_EQ(log.Count("PlayerComboEnd"), 1);
  EXPECT_EQ(log.Count("PlayerHit"), 3);
  EXPECT_GE(log.Count("PlayerComboInterrupted"), 1);
  EXPECT_FALSE(player->inACombo);
  EXPECT_EQ(ComboPredictor::PlayerDepth(), 0);
  EXPECT_LT(opponent->GetComponent<FighterData>()->attributes.healthCurrent, 100.0f);
}

TEST_F(FightAnimStateTest, EveryPathOfThreeInputsReachesItsState) {
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b)
      for (int c = 1; c <= 2; ++c) {
        const std::string p = std::to_string(a) + std::to_string(b) + std::to_string(c);
        SCOPED_TRACE(p);
        player->moveCondition = 1.0f;
        opponent->GetComponent<FighterData>()->attributes.healthCurrent = 1000.0f;
        ASSERT_TRUE(ReachState(*player, "Idle", 3.0f));
        ComboPredictor::ResetStatics();
        int inputs[] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
          ComboPredictor::PlayerGoFor(inputs[i]);
          Events::PlayerInputDecided(inputs[i]);
          ASSERT_TRUE(ReachState(*player, "Attack" + p.substr(0, size_t(i + 1))));
          Frames(6);
        }
      }
}

// The early exit: after an input arrived during the attack, "Interrupt" lets the state go once more
// than the exit time for the next attack ("Hit" - 1, the last one for a longer "Hit") has passed.
TEST_F(FightAnimStateTest, TheEarlyExitWaitsForTheExitTimeOfTheNextAttack) {
  engine::Animator& anim = *player->animator;
  const engine::AnimatorStateInfo info = anim.GetCurrentAnimatorStateInfo(0);
  struct Case {
    std::vector<float> exitTimes;
    int hit;
    bool input;
    float elapsed;
    bool interrupt;
  };
  const Case cases[] = {
      {{0.2f, 0.3f}, 1, true, 0.19f, false},
      {{0.2f, 0.3f}, 1, true, 0.21f, true},
      {{0.2f, 0.3f}, 2, true, 0.25f, false},
      {{0.2f, 0.3f}, 2, true, 0.31f, true},
      {{0.2f}, 2, true, 0.21f, true},         // one exit time serves every next attack
      {{0.2f, 0.3f}, 0, true, 5.0f, false},   // no next attack
      {{0.2f, 0.3f}, 1, false, 5.0f, false},  // no input during the attack
      {{}, 1, true, 5.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hit " << c.hit << " input " << c.input << " after " << c.elapsed);
    FightAnimState state;
    state.exitTimes = c.exitTimes;
    anim.SetBool("Interrupt", false);
    anim.SetInteger("Hit", c.hit);
    state.beginTime = anim.world().time().time - double(c.elapsed);
    if (c.input) state.CheckInput(1);
    state.OnStateUpdate(anim, info, 0);
    EXPECT_EQ(anim.GetBool("Interrupt"), c.interrupt);
    EXPECT_EQ(state.checkInterrupt, c.input && !c.interrupt) << "an exit is let go once";
  }
  anim.SetInteger("Hit", 0);
  anim.SetBool("Interrupt", false);
}

// A minion attacks through the same attack states, but they are neither the player's nor the
// opponent's: its attack raises no combo events, takes nothing from either input queue, and its
// fatigue gate and return to rest leave the player's combo alone.
TEST_F(FightAnimStateTest, AMinionsAttackIsNeitherThePlayersNorTheOpponents) {
  FighterController& minion = AddFighter("Minion", testing::Role::Minion, engine::Vec3(1.0f, 0.0f, 0.0f));
  Frames(2);  // its first frame: it takes the player as its target
  ASSERT_EQ(minion.ownOpponent.Get(), player);
  // The minion's attacks are written here, one at a time.
  world.Destroy(*minion.GetComponent<FighterAutoPlayer>());
  minion.ready = true;
  // The player has an input waiting, as between two attacks of a combo.
  ComboPredictor::PlayerInputQueue.Enqueue(2);
  ComboPredictor::OpponentInputQueue.Enqueue(1);
  log.Take();

  minion.animator->SetInteger("Hit", 1);  // what the minion's auto-player does
  ASSERT_TRUE(RunUntil([&] { return StateOf(minion) == "Attack1"; }, 2.0f));
  EXPECT_FLOAT_EQ(minion.hitRate, 0.35f);
  EXPECT_EQ(player->hitReact, HitReact::Kafa) << "the minion's target is told how to react";
  EXPECT_NEAR(minion.moveCondition, 1.0f - 0.45f, 1e-5f) << "a minion pays the full cost";
  EXPECT_EQ(minion.animator->GetInteger("Hit"), 0) << "one attack per decision of its auto-player";

  // Tired: the gate refuses quietly.
  minion.moveCondition = 0.1f;
  EXPECT_FALSE(minion.CanSetAttackMove());
  EXPECT_FALSE(minion.CanSetAttackMove());
  // Back at rest, its attack closed.
  ASSERT_TRUE(RunUntil([&] { return StateOf(minion) == "Idle"; }, 3.0f));
  Frames(5);
  EXPECT_FALSE(minion.inACombo);
  Events::PlayerInputDecided(1);  // the player's input is not the minion's to take

  EXPECT_EQ(ComboPredictor::PlayerInputQueue.Count(), 1) << "the player's queue is untouched";
  EXPECT_EQ(ComboPredictor::OpponentInputQueue.Count(), 1) << "the opponent's queue is untouched";
  const auto sideEvents = log.Only({"PlayerComboBegin", "PlayerComboEnd", "PlayerComboInterrupted",
                                    "OpponentComboBegin", "OpponentComboEnd", "OpponentComboInterrupted", "PlayerTired",
                                    "PlayerTiredAlert", "OpponentTired", "OpponentTiredAlert"});
  EXPECT_TRUE(sideEvents.empty()) << ::testing::PrintToString(sideEvents);
  EXPECT_EQ(log.Count("OpponentHit"), 0);
  EXPECT_EQ(log.Count("PlayerHit"), 0);
}

}  // namespace
}  // namespace game
