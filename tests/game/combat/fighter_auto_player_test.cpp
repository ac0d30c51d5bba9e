// The opponent's play: when it attacks, how long its combos are, and what stops them.
#include "game/combat/fighter_auto_player.h"

#include "combat_fixture.h"
#include "game/core/game_settings.h"

namespace game {
namespace {

using testing::CombatTest;

class FighterAutoPlayerTest : public CombatTest {
 protected:
  void Begin(int level) {
    testing::SetProgressLevel(level);
    MakeFight();
    auto_ = opponent->GetComponent<FighterAutoPlayer>();
    ASSERT_NE(auto_, nullptr) << "the opponent's first frame adds its player";
    Events::RoundBegin(0);
    log.Take();
  }
  // Runs for `seconds`; returns the number of attacks of each combo that started meanwhile.
  std::vector<int> Combos(float seconds, const std::function<void()>& everyFrame = {}) {
    std::vector<int> combos;
    bool running = false;
    for (int i = 0; i < int(seconds * 60.0f); ++i) {
      if (everyFrame) everyFrame();
      const int before = log.Count("OpponentInputDecided");
      Frames(1);
      if (auto_->ComboRunning() && !running) combos.push_back(0);
      running = auto_->ComboRunning();
      if (!combos.empty()) combos.back() += log.Count("OpponentInputDecided") - before;
    }
    return combos;
  }
  int Inputs() const { return log.Count("OpponentInputDecided"); }
  // The attacks of a combo whose first attack is answered by a player blow at this condition.
  int AttacksAfterABlowOnTheFirst(float playerCondition) {
    if (!RunUntil([&] { return Inputs() > 0; }, 5.0f)) return -1;
    const int first = Inputs();
    player->moveCondition = playerCondition;
    Events::PlayerHit(0);
    RunUntil([&] { return !auto_->ComboRunning(); }, 3.0f);
    return Inputs() - first + 1;
  }

  FighterAutoPlayer* auto_ = nullptr;
};

TEST_F(FighterAutoPlayerTest, OnTheFirstLevelTheOpponentWaitsForThePlayersFirstBlow) {
  Begin(1);
  Combos(6.0f);
  EXPECT_EQ(Inputs(), 0);
  Events::PlayerHit(0);
  Combos(4.0f);
  EXPECT_GT(Inputs(), 0);
}

TEST_F(FighterAutoPlayerTest, WithTheButtonTutorialsItWaitsForThePlayersFirstFinishedCombo) {
  GameSettings.ShowButtonTutorials = true;
  Begin(1);
  Events::PlayerHit(0);
  Combos(6.0f);
  EXPECT_EQ(Inputs(), 0);
  Events::PlayerComboEnd(0);
  Combos(4.0f);
  EXPECT_GT(Inputs(), 0);
}

TEST_F(FighterAutoPlayerTest, CombosAreTwoOrThreeAttacksAndAlwaysThreeFromLevelFour) {
  Begin(2);
  std::vector<int> early = Combos(30.0f);
  ASSERT_GE(early.size(), 6u);
  early.pop_back();  // the last may be cut off by the end of the run
  EXPECT_NE(std::find(early.begin(), early.end(), 2), early.end());
  EXPECT_NE(std::find(early.begin(), early.end(), 3), early.end());
  for (int n : early) EXPECT_TRUE(n == 2 || n == 3) << n;

  player->moveCondition = 0.5f;  // a tired player always gets three
  std::vector<int> tired = Combos(12.0f, [&] { player->moveCondition = 0.5f; });
  tired.pop_back();
  for (int n : tired) EXPECT_EQ(n, 3);
}

TEST_F(FighterAutoPlayerTest, FromLevelFourEveryComboHasThreeAttacks) {
  Begin(4);
  std::vector<int> combos = Combos(20.0f);
  ASSERT_GE(combos.size(), 4u);
  combos.pop_back();
  for (int n : combos) EXPECT_EQ(n, 3);
}

TEST_F(FighterAutoPlayerTest, AnOpponentAtNineTenthsOrLessNeverStartsACombo) {
  Begin(4);
  Combos(8.0f, [&] { opponent->moveCondition = 0.9f; });
  EXPECT_EQ(Inputs(), 0);
  opponent->moveCondition = 0.91f;  // rested again
  Combos(3.0f);
  EXPECT_GT(Inputs(), 0);
}

TEST_F(FighterAutoPlayerTest, AFreshPlayersBlowStopsTheComboBeforeItsNextAttack) {
  Begin(4);
  EXPECT_EQ(AttacksAfterABlowOnTheFirst(1.0f), 1);
}

TEST_F(FighterAutoPlayerTest, AnExhaustedPlayerCannotInterruptTheCombo) {
  Begin(4);
  EXPECT_EQ(AttacksAfterABlowOnTheFirst(0.25f), 3);
}

TEST_F(FighterAutoPlayerTest, DuringTheAttackBoostTheOpponentWaitsForThePlayersNextBlow) {
  Begin(4);
  ASSERT_TRUE(RunUntil([&] { return Inputs() > 0; }, 5.0f));
  auto_->Lock();
  const int before = Inputs();
  Combos(6.0f);
  EXPECT_EQ(Inputs(), before) << "the running combo is cancelled and none starts";
  Events::PlayerHit(1);
  Combos(4.0f);
  EXPECT_GT(Inputs(), before);
}

TEST_F(FighterAutoPlayerTest, EachRoundBeginStartsTheLoopOverWithItsOpeningPause) {
  Begin(4);
  // Begun again every 0.4 s, the loop never gets past its opening pause (0.5 s at least); loops
  // running side by side would attack.
  for (int i = 0; i < 20; ++i) {
    Combos(0.4f);
    Events::RoundBegin(0);
  }
  EXPECT_EQ(Inputs(), 0);
}

}  // namespace
}  // namespace game
