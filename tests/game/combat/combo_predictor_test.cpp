// The combo tree and the input queues: which input sequences continue a combo, what is refused,
// and what reaches the fighters' "Hit".
#include "game/combat/combo_predictor.h"

#include "combat_fixture.h"

namespace game {
namespace {

using testing::CombatTest;

class ComboPredictorTest : public CombatTest {};

// Offers each input the way the combo scoring does: once, and once more if refused. Empties the
// queue after each (as an attack state taking the input would), unless told to keep it.
struct Offer {
  int input;
  bool accepted;   // the first offer
  int depthAfter;  // position in the tree after both offers
};

TEST_F(ComboPredictorTest, PathsThroughTheTree) {
  struct Case {
    const char* what;
    std::vector<Offer> offers;
  };
  const Case cases[] = {
      {"1, 2, 1 is one combo", {{1, true, 1}, {2, true, 2}, {1, true, 3}}},
      {"a fourth input starts a new combo", {{2, true, 1}, {2, true, 2}, {2, true, 3}, {2, false, 1}}},
      {"a swipe breaks the combo and is not queued", {{1, true, 1}, {3, false, 0}, {1, true, 1}}},
      {"every pair of kinds is a prefix", {{2, true, 1}, {1, true, 2}, {2, true, 3}, {1, false, 1}, {1, true, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComboPredictor::ResetStatics();
    for (const Offer& o : c.offers) {
      const bool first = ComboPredictor::PlayerGoFor(o.input);
      EXPECT_EQ(first, o.accepted) << "input " << o.input;
      if (!first) ComboPredictor::PlayerGoFor(o.input);
      EXPECT_EQ(ComboPredictor::PlayerDepth(), o.depthAfter) << "input " << o.input;
      ComboPredictor::PlayerInputQueue.Clear();
    }
  }
}

TEST_F(ComboPredictorTest, RefusalsInterruptAndRaiseTheEvent) {
  EXPECT_TRUE(ComboPredictor::PlayerGoFor(1));
  // Nothing took the first input yet: a second one is refused and the combo goes back to the root.
  EXPECT_FALSE(ComboPredictor::PlayerGoFor(2));
  EXPECT_EQ(ComboPredictor::PlayerDepth(), 0);
  EXPECT_EQ(ComboPredictor::PlayerInputQueue.Count(), 1);
  EXPECT_EQ(log.Only({"PlayerComboInterrupted"}), (std::vector<std::string>{"PlayerComboInterrupted:0"}));

  // The opponent may queue two inputs; the third is refused.
  EXPECT_TRUE(ComboPredictor::OpponentGoFor(1));
  EXPECT_TRUE(ComboPredictor::OpponentGoFor(2));
  EXPECT_FALSE(ComboPredictor::OpponentGoFor(1));
  EXPECT_EQ(ComboPredictor::OpponentInputQueue.Count(), 2);
  EXPECT_EQ(log.Count("OpponentComboInterrupted"), 1);
}

TEST_F(ComboPredictorTest, TheFinishingBarRefusesEveryPlayerInput) {
  BarPanel::WaitingForBarTap = true;
  EXPECT_FALSE(ComboPredictor::PlayerGoFor(1));
  EXPECT_FALSE(ComboPredictor::PlayerGoFor(1));
  EXPECT_FALSE(ComboPredictor::IsFightActive());
  EXPECT_TRUE(ComboPredictor::OpponentGoFor(1));
}

TEST_F(ComboPredictorTest, ResetInputQueueEmptiesAndInterruptsOneSide) {
  ComboPredictor::PlayerGoFor(1);
  ComboPredictor::OpponentGoFor(2);
  EXPECT_TRUE(ComboPredictor::IsFightActive());
  ComboPredictor::ResetInputQueue(false);
  EXPECT_FALSE(ComboPredictor::IsFightActive());
  EXPECT_EQ(ComboPredictor::PlayerDepth(), 0);
  EXPECT_EQ(ComboPredictor::OpponentDepth(), 1);
  EXPECT_EQ(ComboPredictor::OpponentInputQueue.Count(), 1);
}

TEST(InputQueue, FirstInFirstOutWithoutGrowing) {
  InputQueue q;
  EXPECT_EQ(q.Dequeue(), 0);
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i <= InputQueue::kCapacity; ++i) EXPECT_TRUE(q.Enqueue(i));
    EXPECT_FALSE(q.Enqueue(99));
    for (int i = 1; i <= InputQueue::kCapacity; ++i) EXPECT_EQ(q.Dequeue(), i);
    EXPECT_TRUE(q.Empty());
  }
}

}  // namespace
}  // namespace game
