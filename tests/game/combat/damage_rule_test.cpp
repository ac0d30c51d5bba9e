// The damage rule of one blow, as a table: the worked numbers of the default settings at progress
// level 1, the guard and fatigue factors, the boosts, the equipment bonus and the loss streak.
#include "game/combat/damage_rule.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// Default settings: difficulty 1, EvenEasier on, SetEasierOnLost off. Player power 37 and opponent
// power 32 are the level-1 values; 0.35 is the first strength tier.
DamageInput PlayerOnOpponent(float condition, bool defending) {
  DamageInput in;
  in.victimCondition = condition;
  in.victimDefending = defending;
  in.victimIsOpponent = true;
  in.hitRate = 0.35f;
  in.power = 37;
  in.evenEasier = true;
  return in;
}

DamageInput OpponentOnPlayer(float condition, bool defending) {
  DamageInput in;
  in.victimCondition = condition;
  in.victimDefending = defending;
  in.hitRate = 0.35f;
  in.power = 32;
  in.evenEasier = true;
  return in;
}

struct Case {
  const char* what;
  DamageInput in;
  float factor;
  float damage;
};

TEST(DamageRule, TableOfBlows) {
  auto with = [](DamageInput in, auto change) {
    change(in);
    return in;
  };
  const Case cases[] = {
      {"player on fresh guarding opponent", PlayerOnOpponent(1, true), 0.65f, 9.680125f},
      {"player on exhausted opponent", PlayerOnOpponent(0, true), 1.0f, 14.8925f},
      {"opponent on fresh open player", OpponentOnPlayer(1, false), 0.75f, 8.4f},
      {"opponent on fresh guarding player", OpponentOnPlayer(1, true), 0.25f, 2.8f},
      {"condition above 1 counts as 1", OpponentOnPlayer(3, true), 0.25f, 2.8f},
      {"guarding boss takes like a guarding player",
       with(PlayerOnOpponent(1, true), [](DamageInput& d) { d.victimIsBoss = true; }), 0.25f, 3.7231252f},
      {"difficulty 2 eases a guarding player",
       with(OpponentOnPlayer(1, true), [](DamageInput& d) { d.opponentDifficulty = 2; }), 0.45f, 5.04f},
      {"difficulty 2 does not touch an open player",
       with(OpponentOnPlayer(1, false), [](DamageInput& d) { d.opponentDifficulty = 2; }), 0.75f, 8.4f},
      {"attack boost 1.5 times", with(OpponentOnPlayer(1, false), [](DamageInput& d) { d.attackDoubled = true; }),
       0.75f, 12.6f},
      {"equipment bonus before EvenEasier",
       with(PlayerOnOpponent(0, true),
            [](DamageInput& d) {
              d.playerHasEquipment = true;
              d.equipmentExtraPowerPercent = 20;
            }),
       1.0f, 17.871f},
      {"power 0 is a blow of 0", with(PlayerOnOpponent(1, true), [](DamageInput& d) { d.power = 0; }), 0.65f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(FatigueFactor(c.in), c.factor);
    EXPECT_FLOAT_EQ(HitDamage(c.in), c.damage);
  }
}

TEST(DamageRule, WorkedExampleLeavesTheOpponentAt9032) {
  const float health = 100.0f - HitDamage(PlayerOnOpponent(1, true));
  EXPECT_NEAR(health, 90.32f, 0.005f);
  EXPECT_NEAR(HitDamage(PlayerOnOpponent(0, true)), 14.89f, 0.005f);
}

TEST(DamageRule, LossStreakScalesBothSides) {
  // Streak 2: the player's blows 130 % and the opponent's 60 %, before the other factors.
  DamageInput onOpp = PlayerOnOpponent(0, false);
  onOpp.evenEasier = false;
  const float base = HitDamage(onOpp);
  onOpp.setEasierOnLost = true;
  onOpp.playerLoseLevel = 2;
  EXPECT_FLOAT_EQ(HitDamage(onOpp), base * 1.3f);

  DamageInput onPlayer = OpponentOnPlayer(0, false);
  const float baseP = HitDamage(onPlayer);
  onPlayer.setEasierOnLost = true;
  onPlayer.playerLoseLevel = 2;
  EXPECT_FLOAT_EQ(HitDamage(onPlayer), baseP * 0.6f);

  // Streak 5 makes the opponent's blows harmless; a longer one must not turn them into healing.
  for (int streak : {5, 6, 12}) {
    onPlayer.playerLoseLevel = streak;
    EXPECT_FLOAT_EQ(HitDamage(onPlayer), 0.0f) << "streak " << streak;
  }
}

}  // namespace
}  // namespace game
