// Whole fights of the real game, headless, in the test arena the game starts in: the bot against
// the first level's opponent, a player who stands still, and the same fight twice.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// The hub events of a trace, in order, by name.
std::vector<std::string> Events(const std::string& trace) {
  std::vector<std::string> names;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["kind"] == "event") names.push_back(j["name"]);
  }
  return names;
}

int Count(const std::vector<std::string>& events, const std::string& name) {
  return int(std::count(events.begin(), events.end(), name));
}

// The first place of each name, which must come in the order given.
void ExpectInOrder(const std::vector<std::string>& events, const std::vector<std::string>& names) {
  long last = -1;
  for (const std::string& n : names) {
    const auto at = std::find(events.begin(), events.end(), n);
    ASSERT_NE(at, events.end()) << n;
    EXPECT_GT(at - events.begin(), last) << n << " out of order";
    last = at - events.begin();
  }
}

constexpr const char* kUntilTheRoundEnds =
    R"({"actions": [{"do": "waitEvent", "event": "RoundEnd", "timeout": 60}, {"do": "end", "after": 1}]})";

// The bot at a high skill beats the first level: the finishing phase, the knock-out and its events
// in their order, the level moved on in the store, and the fighters' state in the dump. The same seed
// plays the same fight again, byte for byte, from another folder.
TEST(Fight, TheBotBeatsTheFirstLevelAndTheSameSeedReplaysItExactly) {
  TempDir a, b;
  WriteFile(a / "s.json", kUntilTheRoundEnds);
  WriteFile(b / "s.json", kUntilTheRoundEnds);
  auto run = [](const TempDir& d) {
    return e2e::RunGame({"--headless", "--bot", "--bot-skill", "0.9", "--seed", "5", "--script", d / "s.json",
                         "--data-dir", d / "data", "--trace", d / "t.jsonl", "--dump-state", d / "state.json"},
                        d.Path());
  };
  const e2e::GameRun first = run(a);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string trace = ReadFile(a / "t.jsonl");
  const std::vector<std::string> events = Events(trace);
  EXPECT_EQ(Count(events, "PlayerWin"), 1);
  EXPECT_EQ(Count(events, "OpponentWin"), 0);
  EXPECT_GE(Count(events, "PlayerHit"), 6);
  ExpectInOrder(events,
                {"RoundReset", "RoundBegin", "PlayerHit", "FinishHim", "PlayerWin", "OpponentLost", "RoundEnd"});

  const nlohmann::json state = nlohmann::json::parse(ReadFile(a / "state.json"));
  EXPECT_EQ(state["store"]["ProgressLevel"], 2);
  const nlohmann::json& player = state["fighters"]["player"];
  const nlohmann::json& opponent = state["fighters"]["opponent"];
  EXPECT_EQ(player["isDead"], false);
  EXPECT_GT(player["health"].get<double>(), 50.0);
  EXPECT_EQ(player["healthCapacity"], 100);
  EXPECT_EQ(player["power"], 37);
  EXPECT_EQ(player["powerLevel"], 0);
  EXPECT_EQ(opponent["isDead"], true);
  EXPECT_EQ(opponent["health"], 0.0);
  EXPECT_LE(player["moveCondition"].get<double>(), 1.0);

  const e2e::GameRun second = run(b);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(ReadFile(b / "t.jsonl") == trace) << "two runs of one seed wrote different traces";
}

// A player who lands one blow (on the first level the opponent waits for it) and then stands still
// is beaten.
TEST(Fight, APlayerWhoStandsStillLoses) {
  TempDir d;
  WriteFile(d / "s.json", R"({"actions": [
      {"do": "touchBegin", "x": 540, "y": 1100, "frame": 30}, {"do": "touchEnd", "x": 540, "y": 1100, "after": 2},
      {"do": "waitEvent", "event": "RoundBegin", "timeout": 2},
      {"do": "click", "path": "Canvas/Buttons/X", "after": 20},
      {"do": "waitEvent", "event": "RoundEnd", "timeout": 120},
      {"do": "end", "after": 1}]})");
  const e2e::GameRun run = e2e::RunGame({"--headless", "--script", d / "s.json", "--data-dir", d / "data", "--trace",
                                         d / "t.jsonl", "--dump-state", d / "state.json"},
                                        d.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> events = Events(ReadFile(d / "t.jsonl"));
  EXPECT_EQ(Count(events, "PlayerHit"), 1);
  EXPECT_GE(Count(events, "OpponentHit"), 5);
  ExpectInOrder(events, {"RoundBegin", "PlayerHit", "OpponentHit", "OpponentWin", "PlayerLost", "RoundEnd"});
  EXPECT_EQ(Count(events, "PlayerWin"), 0);
  const nlohmann::json state = nlohmann::json::parse(ReadFile(d / "state.json"));
  EXPECT_EQ(state["fighters"]["player"]["isDead"], true);
  EXPECT_FALSE(state["store"].contains("ProgressLevel") && state["store"]["ProgressLevel"] != 1) << "no level gained";
}

}  // namespace
