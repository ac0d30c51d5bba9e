// Bonus levels through the real game, headless: a stored bonus level fights its stage's boss, and
// the minion variant decides whether minions join that fight (read from the state dump mid-fight).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using testsupport::TempDir;

// Plays `frames` frames of the stored `level` with the bot and returns the state dump.
json PlayLevel(int level, const std::string& minionGroup, int frames) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  {
    engine::SqliteStore store(dir / "data/prefs.db");
    EXPECT_TRUE(store.SetInt("ProgressLevel", level));
  }
  const e2e::GameRun run = e2e::RunGame(
      {"--headless", "--seed", "3", "--data-dir", dir / "data", "--bot", "--ab", "use_minions=" + minionGroup,
       "--frames", std::to_string(frames), "--dump-state", dir / "state.json"},
      dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return json::parse(testsupport::ReadFile(dir / "state.json"));
}

TEST(BonusLevels, AStoredBonusLevelFightsItsBossAndMinionsJoinOnlyInTheirVariant) {
  struct Case {
    int level;
    const char* group;
    const char* opponent;
    bool minions;
  } cases[] = {{4, "1", "o4", true}, {4, "0", "o4", false}, {8, "0", "o8", false}, {12, "0", "o12", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " use_minions=" + c.group);
    const json state = PlayLevel(c.level, c.group, 400);
    const json& fighters = state["fighters"];
    EXPECT_EQ(fighters["opponent"]["object"], c.opponent);
    EXPECT_EQ(fighters["minions"].empty(), !c.minions);
    for (const json& m : fighters["minions"]) EXPECT_EQ(m["object"], "m0");
  }
}

}  // namespace
