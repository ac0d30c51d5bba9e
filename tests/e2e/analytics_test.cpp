// The analytics calls of the real game, end to end in the trace of headless runs: a won level and
// the start of the next, a retried level; each level call reports the speed level stored at that
// moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

struct Call {
  std::string call;
  std::string id;
  int barSpeedLevel = 0;
  int storedThen = 0;  // "BarSpeedLevel" as the trace's store lines had it when the call was made
};

std::vector<Call> AnalyticsCalls(const std::string& trace) {
  std::vector<Call> calls;
  int stored = 0;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["kind"] == "store" && j["key"] == "BarSpeedLevel") stored = j["value"].get<int>();
    if (j["kind"] != "analytics") continue;
    Call c;
    c.call = j["call"];
    c.id = j.contains("levelID") ? j["levelID"].get<std::string>() : j["eventName"].get<std::string>();
    c.barSpeedLevel = j["parameters"].value("bar_speed_level", -99);
    c.storedThen = stored;
    calls.push_back(c);
  }
  return calls;
}

std::vector<std::string> Names(const std::vector<Call>& calls) {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.call + " " + c.id);
  return out;
}

void StartAtLevel(const TempDir& d, int level) {
  std::filesystem::create_directories(d / "data");
  engine::SqliteStore store(d / "data" + "/" + engine::kStoreFileName);
  store.SetInt("ProgressLevel", level);
}

TEST(Analytics, AWinAtLevelThreeThenTheStartOfFourReportTheirLevelsAndTheSpeedLevel) {
  TempDir d;
  StartAtLevel(d, 3);
  WriteFile(d / "s.json", R"({"actions": [{"do": "waitEvent", "event": "RoundEnd", "timeout": 90},
      {"do": "waitEvent", "event": "RoundReset", "timeout": 20}, {"do": "end", "after": 1}]})");
  const e2e::GameRun run = e2e::RunGame({"--headless", "--bot", "--bot-skill", "1", "--seed", "5", "--script",
                                         d / "s.json", "--data-dir", d / "data", "--trace", d / "t.jsonl"},
                                        d.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Call> calls = AnalyticsCalls(ReadFile(d / "t.jsonl"));
  EXPECT_EQ(Names(calls),
            (std::vector<std::string>{"LogLevelStarted 3001", "LogLevelSucceeded 3001", "LogLevelStarted 4001"}));
  for (const Call& c : calls) EXPECT_EQ(c.barSpeedLevel, c.storedThen) << c.call << " " << c.id;
  // A sharp player's perfect finish and the win at level 3 each raise the speed level (and a claim
  // on the win screen whose needle halts on x5 once more).
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].barSpeedLevel, 0);
  EXPECT_GE(calls[2].barSpeedLevel, 2);
  EXPECT_LE(calls[2].barSpeedLevel, 3);
  // The perfect finish played the finishing attack, whose blow lands with its own slam.
  EXPECT_NE(ReadFile(d / "t.jsonl").find(R"("clip":"sounds/finisher_slam.wav")"), std::string::npos);
}

TEST(Analytics, RetryingLevelFiveReportsItFailedAndStartedAgainWithTheLowerSpeedLevel) {
  TempDir d;
  StartAtLevel(d, 5);
  WriteFile(d / "s.json", R"({"actions": [
      {"do": "touchBegin", "x": 540, "y": 1100, "frame": 30}, {"do": "touchEnd", "x": 540, "y": 1100, "after": 2},
      {"do": "waitEvent", "event": "RoundEnd", "timeout": 120},
      {"do": "click", "path": "Canvas/LoseScreen/RetryBtn", "after": 300,
       "comment": "the loss screen opens a second of game time after the knock-out; its retry retries"},
      {"do": "end", "after": 2}]})");
  const e2e::GameRun run = e2e::RunGame(
      {"--headless", "--seed", "5", "--script", d / "s.json", "--data-dir", d / "data", "--trace", d / "t.jsonl"},
      d.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Call> calls = AnalyticsCalls(ReadFile(d / "t.jsonl"));
  EXPECT_EQ(Names(calls),
            (std::vector<std::string>{"LogLevelStarted 5001", "LogLevelFailed 5001", "LogLevelStarted 5001"}));
  for (const Call& c : calls) EXPECT_EQ(c.barSpeedLevel, c.storedThen) << c.call << " " << c.id;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].barSpeedLevel, 0);
  EXPECT_EQ(calls[1].barSpeedLevel, -1) << "the loss lowered it";
  // The analytics lines also go to the save folder.
  EXPECT_NE(ReadFile(d / "data" + "/analytics.jsonl").find("\"levelID\":\"5001\""), std::string::npos);
}

}  // namespace
