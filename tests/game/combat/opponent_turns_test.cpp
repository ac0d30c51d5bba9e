// The opponent's turn-taking rules: readiness, cancelling by the player's blows, combo lengths.
#include "game/combat/opponent_turns.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

namespace game {
namespace {

// Feeds the turn rules idle turns, player blows and combo ends, and checks when the opponent
// becomes ready to fight. The calls share noHitCount: idle turns and repeated steps raise it, a
// finished combo clears it, and it also weighs on whether a blow cancels a boss's combo. The combo
// length and attack kind are random, so they are checked by the set of values many draws give.
TEST(OpponentTurns, IdleTurnsMakeItReadyAtTheLimitUnlessLocked) {
  OpponentTurns t;
  t.cancelFight = true;
  t.CountIdleTurn();
  EXPECT_FALSE(t.readyToFight);
  t.CountIdleTurn();  // reaches the limit, and becoming ready counts once more
  EXPECT_TRUE(t.readyToFight);
  EXPECT_FALSE(t.cancelFight);
  EXPECT_EQ(t.noHitCount, 3);

  OpponentTurns locked;
  locked.Lock();
  // Ten turns are well past the limit of two, so the lock alone holds readiness back; after Unlock
  // a single further turn is enough.
  for (int i = 0; i < 10; ++i) locked.CountIdleTurn();
  EXPECT_FALSE(locked.readyToFight);
  locked.Unlock();
  locked.CountIdleTurn();
  EXPECT_TRUE(locked.readyToFight);
}

TEST(OpponentTurns, AFinishedComboStartsTheCountAgain) {
  OpponentTurns t;
  t.BecomeReady();
  t.ComboStarted();
  EXPECT_FALSE(t.readyToFight);
  t.ComboFinished();
  EXPECT_EQ(t.noHitCount, 0);
  // With the count back at 0, one ended player combo is not enough and the second makes it ready.
  t.PlayerComboEnded();
  EXPECT_FALSE(t.readyToFight);
  t.PlayerComboEnded();
  EXPECT_TRUE(t.readyToFight);
}

TEST(OpponentTurns, WhichPlayerBlowsCancelTheCombo) {
  struct Case {
    float playerCondition;
    bool boss;
    int noHitCount;
    bool cancels;
  };
  // The edge for an ordinary opponent lies at 0.3: 0.31 cancels, 0.3 does not. A boss's combo is
  // still cancelled at 0.25 while the count is 0 or 1, but not at 2, nor at a condition of 0.2.
  const Case cases[] = {
      {1.0f, false, 5, true},   {0.31f, false, 5, true}, {0.3f, false, 0, false},
      {0.25f, false, 0, false}, {0.25f, true, 0, true},  {0.25f, true, 1, true},
      {0.25f, true, 2, false},  {0.2f, true, 0, false},  {0.0f, true, 0, false},
  };
  for (const Case& c : cases) {
    OpponentTurns t;
    t.noHitCount = c.noHitCount;
    EXPECT_EQ(t.BlowCancelsCombo(c.playerCondition, c.boss), c.cancels)
        << "condition " << c.playerCondition << " boss " << c.boss << " count " << c.noHitCount;
  }
}

TEST(OpponentTurns, RepeatingOneStepGivesTheOpponentItsTurnOnTheSecondRepeat) {
  OpponentTurns t;
  t.SeePlayerBlow(0);  // first blow: nothing to compare with
  EXPECT_FALSE(t.check);
  t.SeePlayerBlow(0);  // first repeat: noted
  EXPECT_TRUE(t.check);
  EXPECT_EQ(t.noHitCount, 0);
  t.SeePlayerBlow(0);  // second repeat: a turn; at 1 it is not above 1 yet
  EXPECT_EQ(t.noHitCount, 1);
  EXPECT_FALSE(t.readyToFight);
  t.SeePlayerBlow(0);
  EXPECT_TRUE(t.readyToFight);
  EXPECT_FALSE(t.check);  // becoming ready starts the check over

  OpponentTurns steps;  // a combo's steps 0, 1, 2 never repeat
  // Each step is compared with the one just before it, so going from 2 back to 0 is no repeat
  // either.
  for (int step : {0, 1, 2, 0, 1, 2}) steps.SeePlayerBlow(step);
  EXPECT_EQ(steps.noHitCount, 0);
  EXPECT_EQ(steps.lastHitStep, 2);
}

TEST(OpponentTurns, ComboLengths) {
  engine::Random random(7);
  std::set<int> fresh, tired, late;
  // Enough draws for both lengths to turn up: 2 or 3 at full condition, but always 3 at 0.89 or
  // with a last argument of 4.
  for (int i = 0; i < 200; ++i) {
    fresh.insert(OpponentTurns::ComboLength(random, 1.0f, 1));
    tired.insert(OpponentTurns::ComboLength(random, 0.89f, 1));
    late.insert(OpponentTurns::ComboLength(random, 1.0f, 4));
  }
  EXPECT_EQ(fresh, (std::set<int>{2, 3}));
  EXPECT_EQ(tired, (std::set<int>{3}));
  EXPECT_EQ(late, (std::set<int>{3}));

  std::set<int> kinds;
  for (int i = 0; i < 100; ++i) kinds.insert(OpponentTurns::AttackKind(random));
  EXPECT_EQ(kinds, (std::set<int>{1, 2}));
}

}  // namespace
}  // namespace game
