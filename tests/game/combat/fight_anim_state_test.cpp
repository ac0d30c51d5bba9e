// Attack states on the fighters' real state machine: what entering one sets up, what it costs,
// the early exit into the next attack, and a whole combo from the first input to the idle.
#include "game/combat/fight_anim_state.h"

#include "combat_fixture.h"
#include "engine/animation/animator.h"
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

}  // namespace
}  // namespace game
