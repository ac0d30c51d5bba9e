// The headless demo does what its documentation says: the bot plays three rounds of the first
// scene, each knock-out says what the round paid in coins and which level is next, the blows on the
// player's guard are told as such, and it ends by itself, exit code 0.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Demo, PlaysThreeRoundsTellsTheirCoinsAndEndsByItself) {
  testsupport::TempDir dir;
  const e2e::GameRun run = e2e::RunGame({"--demo", "--data-dir", dir.Path() + "/data"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string& out = run.out;
  EXPECT_EQ(CountOf(out, "Round begins, level "), 3) << out;
  EXPECT_EQ(CountOf(out, "KNOCK-OUT!"), 3) << out;
  // Every round pays: 100 coins a level won, 25 a level lost, and a claimed multiplier pays more on
  // the win screen; each line gives the total too.
  EXPECT_GE(CountOf(out, " coins ("), 3) << out;
  EXPECT_NE(out.find("+100 coins (100 in all)."), std::string::npos) << out;
  EXPECT_EQ(out.find("through your guard"), std::string::npos);
  EXPECT_NE(out.find("on your guard"), std::string::npos) << "the bot guards the opponent's combos";
  // It ends three seconds after the third knock-out.
  const size_t last = out.rfind("KNOCK-OUT!");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(out.find("Demo over after", last), std::string::npos) << out;
}

}  // namespace
