// The game's run-long statics back to how a run starts, before and after every test of the game's
// suites, whatever the test's fixture does: no test can see what an earlier one left behind. A
// fixture that needs more (a store of its own, filled settings) sets it up after this has run.
#include <gtest/gtest.h>

#include "game/game.h"

namespace {

class ResetGameState : public ::testing::EmptyTestEventListener {
  // Before the fixture is made, and after it is gone.
  void OnTestStart(const ::testing::TestInfo&) override { game::ResetStaticState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { game::ResetStaticState(); }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGameState);
  return true;
}();

}  // namespace
