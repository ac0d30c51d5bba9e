// The character shop in the real game, headless, through the start-up scene: claiming a character
// for a rewarded advertisement that is watched or skipped (what its cell's click calls), the equipped
// character standing in the arena after a restart, and a damaged stored owned set.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/game_run.h"
#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Claims character 1 once the first round is set up, then plays a second.
constexpr const char* kClaim = R"({"actions": [
  {"do": "waitEvent", "event": "RoundReset", "timeout": 20},
  {"do": "call", "path": "LevelSelector", "operation": "ShowRewardedToUnlock", "argument": 1, "after": 5},
  {"do": "end", "afterSeconds": 3}]})";
constexpr const char* kOneRoundSetUp = R"({"actions": [
  {"do": "waitEvent", "event": "RoundReset", "timeout": 20}, {"do": "end", "after": 30}]})";

nlohmann::json Play(const TempDir& d, const std::string& script, const std::string& ads) {
  WriteFile(d / "s.json", script);
  const e2e::GameRun run = e2e::RunGame({"--headless", "--ads", ads, "--script", d / "s.json", "--data-dir", d / "data",
                                         "--trace", d / "t.jsonl", "--dump-state", d / "state.json"},
                                        d.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return nlohmann::json::parse(ReadFile(d / "state.json"));
}

int Count(const std::string& trace, const std::string& what) {
  int n = 0;
  for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
  return n;
}

TEST(ShopGame, AWatchedAdvertisementEquipsTheCharacterWhoStandsInTheArenaAfterARestart) {
  TempDir d;
  nlohmann::json state = Play(d, kClaim, "grant");
  const std::string trace = ReadFile(d / "t.jsonl");
  EXPECT_EQ(Count(trace, R"("placement":"CharacterShopItem")"), 2) << "the request and its answer";
  EXPECT_EQ(Count(trace, R"("name":"CharacterEquip")"), 1);
  EXPECT_EQ(state["store"]["PlayerEquiptCharacterID"], 1);
  EXPECT_EQ(state["store"]["ShopCharacterData"], "0|1|");
  EXPECT_EQ(state["fighters"]["player"]["object"], "p1");

  // The next start: the stored character is the player's fighter in the stage's arena.
  state = Play(d, kOneRoundSetUp, "deny");
  EXPECT_EQ(state["store"]["PlayerEquiptCharacterID"], 1);
  EXPECT_EQ(state["fighters"]["player"]["object"], "p1");
  EXPECT_NE(ReadFile(d / "t.jsonl").find(R"("kind":"scene","name":"Ring")"), std::string::npos);
}

TEST(ShopGame, ASkippedAdvertisementLeavesTheCharacterUnownedAndUnequipped) {
  TempDir d;
  const nlohmann::json state = Play(d, kClaim, "deny");
  EXPECT_EQ(Count(ReadFile(d / "t.jsonl"), R"("name":"CharacterEquip")"), 0);
  EXPECT_FALSE(state["store"].contains("PlayerEquiptCharacterID"));
  EXPECT_EQ(state["store"]["ShopCharacterData"], "0|");
  EXPECT_EQ(state["fighters"]["player"]["object"], "p0");
}

TEST(ShopGame, ADamagedStoredOwnedSetStillLoadsTheShopAndTheEquippedFighter) {
  TempDir d;
  {
    std::filesystem::create_directories(d / "data");
    engine::SqliteStore store(d / (std::string("data/") + engine::kStoreFileName));
    store.SetString("ShopCharacterData", "0|\x01zz|3|");
    store.SetInt("PlayerEquiptCharacterID", 3);
  }
  const nlohmann::json state = Play(d, kOneRoundSetUp, "deny");
  EXPECT_EQ(state["fighters"]["player"]["object"], "p3");
  EXPECT_NE(ReadFile(d / "t.jsonl").find("not character ids"), std::string::npos) << "logged";
}

}  // namespace
