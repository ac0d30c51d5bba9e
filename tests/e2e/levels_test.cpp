// Levels, stages and interstitial pacing through the real game, headless: the game starts in the
// start-up scene and reaches the arena of the stored level, the stages follow the scene order (or
// the A/B swap of it), and the interstitials come as paced, read from the trace's scene and ad lines.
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

using nlohmann::json;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A save folder whose store holds `level` and, for runs that must win, well-bought upgrades.
void StoreLevel(const TempDir& dir, int level, int upgrades = 0) {
  std::filesystem::create_directories(dir / "data");
  engine::SqliteStore store(dir / "data/prefs.db");
  ASSERT_TRUE(store.SetInt("ProgressLevel", level));
  if (upgrades > 0) {
    ASSERT_TRUE(store.SetInt("HealthLevel", upgrades));
    ASSERT_TRUE(store.SetInt("PowerLevel", upgrades));
  }
}

std::vector<json> Trace(const TempDir& dir) {
  std::vector<json> lines;
  std::istringstream in(ReadFile(dir / "t.jsonl"));
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

std::vector<std::string> Scenes(const std::vector<json>& trace) {
  std::vector<std::string> names;
  for (const json& j : trace)
    if (j["kind"] == "scene") names.push_back(j["name"]);
  return names;
}

// The levels of the round resets, in order.
std::vector<int> Resets(const std::vector<json>& trace) {
  std::vector<int> levels;
  for (const json& j : trace)
    if (j["kind"] == "event" && j["name"] == "RoundReset") levels.push_back(j["arg"]);
  return levels;
}

e2e::GameRun RunBrawl(const TempDir& dir, std::vector<std::string> args) {
  std::vector<std::string> all = {"--headless",    "--seed",       "3",
                                  "--data-dir",    dir / "data",   "--trace",
                                  dir / "t.jsonl", "--dump-state", dir / "state.json"};
  all.insert(all.end(), args.begin(), args.end());
  return e2e::RunGame(all, dir.Path());
}

struct StageCase {
  int level;
  const char* scene;
};

class StoredLevel : public ::testing::TestWithParam<StageCase> {};

// The start-up scene hands over to the arena of the stored level's stage, and SceneChanged follows
// each load before anything else happens; the arena's round loop then resets the round at that level.
TEST_P(StoredLevel, PlaysInItsStagesArena) {
  TempDir dir;
  StoreLevel(dir, GetParam().level);
  const e2e::GameRun run = RunBrawl(dir, {"--frames", "4"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> trace = Trace(dir);
  EXPECT_EQ(Scenes(trace), (std::vector<std::string>{"Loader", GetParam().scene}));
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i]["kind"] != "scene") continue;
    size_t next = i + 1;
    while (next < trace.size() && trace[next]["kind"] != "event") ++next;
    ASSERT_LT(next, trace.size());
    EXPECT_EQ(trace[next]["name"], "SceneChanged") << "after " << trace[i]["name"];
  }
  EXPECT_EQ(Resets(trace), (std::vector<int>{GetParam().level}));
  const std::string log = ReadFile(dir / "data/brawl.log");
  EXPECT_EQ(log.find("Load failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Stages, StoredLevel,
                         ::testing::Values(StageCase{1, "Ring"}, StageCase{5, "Space"}, StageCase{9, "Delivery"},
                                           StageCase{13, "Japan"}, StageCase{17, "Castle"}, StageCase{21, "Road"},
                                           StageCase{25, "Worksite"}, StageCase{29, "Ring"}),
                         [](const auto& c) { return "Level" + std::to_string(c.param.level); });

// The window takes the same road: the start-up scene, then the stored level's arena.
TEST(Stages, TheWindowStartsInTheStartUpSceneAndReachesTheStoredLevelsArena) {
  TempDir dir;
  StoreLevel(dir, 5);
  const e2e::GameRun run =
      e2e::RunGame({"--frames", "5", "--size", "270x480", "--data-dir", dir / "data"}, dir.Path(),
                   "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string log = ReadFile(dir / "data/brawl.log");
  const size_t loader = log.find("Scene loaded: Loader");
  ASSERT_NE(loader, std::string::npos) << log;
  EXPECT_NE(log.find("Scene loaded: Space", loader), std::string::npos) << log;
}

// With BeginScene 2 the first and third stages trade places: level 1 plays in the warehouse against
// the level-1 variant "b", and level 9 in the ring.
TEST(Stages, BeginSceneTwoSwapsTheFirstAndThirdStages) {
  for (const auto& [level, scene, opponent] :
       {std::tuple{1, "Delivery", "o1b"}, std::tuple{9, "Ring", "o9"}, std::tuple{5, "Space", "o5"}}) {
    SCOPED_TRACE(level);
    TempDir dir;
    StoreLevel(dir, level);
    const e2e::GameRun run = RunBrawl(dir, {"--frames", "4", "--setting", "BeginScene=2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Scenes(Trace(dir)), (std::vector<std::string>{"Loader", scene}));
    const json state = json::parse(ReadFile(dir / "state.json"));
    EXPECT_EQ(state["fighters"]["opponent"]["object"], opponent);
  }
}

// For each round reset in order: its level and whether it asked for an interstitial.
std::vector<std::pair<int, bool>> ResetAds(const std::vector<json>& trace) {
  std::vector<std::pair<int, bool>> resets;
  for (const json& j : trace) {
    if (j["kind"] == "event" && j["name"] == "RoundReset") resets.emplace_back(j["arg"], false);
    if (j["kind"] == "ad" && j.value("request", "") == "interstitial" && !resets.empty()) resets.back().second = true;
  }
  return resets;
}

std::string Script(int resets) {
  std::string s = R"({"actions": [{"do": "waitEvent", "event": "RoundReset", "timeout": 5})";
  for (int i = 1; i < resets; ++i) s += R"(, {"do": "waitEvent", "event": "RoundReset", "timeout": 60})";
  return s + R"(, {"do": "end", "after": 2}]})";
}

// The bot wins the bonus level 4 and plays on into the second stage: the stage change loads the
// next arena between two resets of level 5, which ask for no interstitial yet. The same seed plays
// the same run again, byte for byte.
TEST(Stages, WinningLevelFourLoadsTheSecondStageAndTheSameSeedReplaysIt) {
  TempDir a, b;
  for (const TempDir* d : {&a, &b}) {
    StoreLevel(*d, 4, 30);
    WriteFile(*d / "s.json", Script(3));
    const e2e::GameRun run = RunBrawl(*d, {"--bot", "--bot-skill", "1", "--script", *d / "s.json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const std::vector<json> trace = Trace(a);
  EXPECT_EQ(Scenes(trace), (std::vector<std::string>{"Loader", "Ring", "Space"}));
  EXPECT_EQ(ResetAds(trace), (std::vector<std::pair<int, bool>>{{4, false}, {5, false}, {5, false}}));
  EXPECT_EQ(ReadFile(a / "t.jsonl"), ReadFile(b / "t.jsonl"));
}

// From level 6 on every reset but the first of the run asks for an interstitial, and a stage
// change's two resets (the old arena's and the new one's) each ask.
TEST(Stages, FromLevelSixEveryResetButTheFirstAsksForAnInterstitial) {
  TempDir dir;
  StoreLevel(dir, 7, 30);
  WriteFile(dir / "s.json", Script(5));
  // Refused advertisements: the bot's claims on the win screens spare no interstitial.
  const e2e::GameRun run = RunBrawl(dir, {"--bot", "--bot-skill", "1", "--script", dir / "s.json", "--ads", "deny"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> trace = Trace(dir);
  EXPECT_EQ(Scenes(trace), (std::vector<std::string>{"Loader", "Space", "Delivery"}));
  EXPECT_EQ(ResetAds(trace),
            (std::vector<std::pair<int, bool>>{{7, false}, {8, true}, {9, true}, {9, true}, {10, true}}));
}

// AdInterval -1 switches interstitials off for the run; a watched "Claim5x" (which asks to skip
// the next interstitial) spares the reset after it, and only that one.
TEST(Stages, InterstitialsOffOrSkippedAfterAWatchedClaim) {
  const std::string script = R"({"actions": [
      {"do": "waitEvent", "event": "RoundReset", "timeout": 5},
      {"do": "waitEvent", "event": "PlayerWin", "timeout": 60},
      {"do": "click", "path": "Canvas/WinScreen/Claim/GetExtraCoinBtn", "afterSeconds": 1.5,
       "comment": "the win screen is up a second of game time after the knock-out: claim before the bot chooses"},
      {"do": "waitEvent", "event": "RoundReset", "timeout": 60},
      {"do": "waitEvent", "event": "RoundReset", "timeout": 60},
      {"do": "end", "after": 2}]})";
  {
    SCOPED_TRACE("AdInterval -1");
    TempDir dir;
    StoreLevel(dir, 6, 30);
    WriteFile(dir / "s.json", script);
    const e2e::GameRun run =
        RunBrawl(dir, {"--bot", "--bot-skill", "1", "--script", dir / "s.json", "--setting", "AdInterval=-1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ResetAds(Trace(dir)), (std::vector<std::pair<int, bool>>{{6, false}, {7, false}, {8, false}}));
  }
  {
    SCOPED_TRACE("Claim5x");
    TempDir dir;
    StoreLevel(dir, 6, 30);
    WriteFile(dir / "s.json", script);
    // The script's claim is watched; the bot's own claims later are refused.
    WriteFile(dir / "ads.txt", "grant\n");
    const e2e::GameRun run =
        RunBrawl(dir, {"--bot", "--bot-skill", "1", "--script", dir / "s.json", "--ads", dir / "ads.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<json> trace = Trace(dir);
    bool claimed = false;
    for (const json& j : trace)
      if (j["kind"] == "ad" && j.value("placement", "") == "Claim5x" && j.value("rewarded", false)) claimed = true;
    EXPECT_TRUE(claimed);
    EXPECT_EQ(ResetAds(trace), (std::vector<std::pair<int, bool>>{{6, false}, {7, false}, {8, true}}))
        << "level 7's reset is spared";
  }
}

}  // namespace
