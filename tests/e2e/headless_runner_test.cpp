// The headless game as a player of scripts and a writer of traces and state dumps: runs of the real
// executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/game_run.h"
#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kContent = std::string(BRIO_TEST_DATA) + "/headless";

std::vector<std::string> Headless(const TempDir& dir, std::vector<std::string> more, const char* scene = "Quiet") {
  std::vector<std::string> args = {"--headless", "--content", kContent, "--scene", scene, "--data-dir", dir / "data"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Scripts are checked against the hub's real events before the first frame; a keyboard name has
// no event behind it, so waiting on it could never end.
TEST(HeadlessRunner, ScriptsNameTheHubsEventsOrAreRefusedBeforeTheFirstFrame) {
  struct Case {
    const char* event;
    bool accepted;
  };
  for (const Case c : {Case{"PlayerHit", true}, Case{"FinishHim", true}, Case{"PowerBarShown", true},
                       Case{"PlayerHitt", false}, Case{"KeyEventA", false}}) {
    SCOPED_TRACE(c.event);
    TempDir dir;
    WriteFile(dir / "s.json", std::string(R"({"actions": [{"do": "waitEvent", "event": ")") + c.event +
                                  R"(", "timeout": 0.05, "onTimeout": "continue"}, {"do": "end"}]})");
    const e2e::GameRun run =
        e2e::RunGame(Headless(dir, {"--script", dir / "s.json", "--trace", dir / "t.jsonl"}), dir.Path());
    if (c.accepted) {
      EXPECT_EQ(run.exitCode, 0) << run.err;
    } else {
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_NE(run.err.find("/actions/0/event"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.event), std::string::npos) << run.err;
      EXPECT_FALSE(std::ifstream(dir / "t.jsonl").good()) << "nothing may run before the script is accepted";
    }
  }
}

// Keys are named as the engine names them, in any case; anything else is refused.
TEST(HeadlessRunner, ScriptsNameKeysInTheEnginesSpellingOrInLowerCase) {
  for (const auto& [key, accepted] : std::vector<std::pair<std::string, bool>>{
           {"Space", true}, {"space", true}, {"f1", true}, {"LeftShift", true}, {"x", true}, {"banana", false}}) {
    SCOPED_TRACE(key);
    TempDir dir;
    WriteFile(dir / "s.json",
              R"({"actions": [{"do": "keyDown", "key": ")" + key + R"("}, {"do": "end", "after": 1}]})");
    const e2e::GameRun run = e2e::RunGame(Headless(dir, {"--script", dir / "s.json"}), dir.Path());
    EXPECT_EQ(run.exitCode, accepted ? 0 : 2) << run.err;
  }
}

std::vector<nlohmann::json> TraceLines(const std::string& path, const std::string& kind) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["kind"] == kind) lines.push_back(std::move(j));
  }
  return lines;
}

// Buttons by object path reach the operations bound to them, as a finger on them would: the press
// moment of "X", the click of "O"; a switched-off button takes nothing. A touch at a button's place
// on the canvas presses it too.
TEST(HeadlessRunner, AScriptPressesButtonsByPathAndTheirBoundOperationsRun) {
  TempDir dir;
  WriteFile(dir / "s.json", R"({"actions": [
      {"do": "press", "path": "Canvas/Buttons/X", "frame": 2},
      {"do": "release", "path": "Canvas/Buttons/X", "after": 1},
      {"do": "click", "path": "Canvas/Buttons/O", "after": 1},
      {"do": "click", "path": "Canvas/Buttons/Off", "after": 1},
      {"do": "touchBegin", "x": 800, "y": 500, "finger": 3, "after": 1},
      {"do": "touchEnd", "x": 800, "y": 500, "finger": 3, "after": 2},
      {"do": "waitEvent", "event": "PlayerInputDecided", "timeout": 1},
      {"do": "end", "after": 1}]})");
  const std::vector<std::string> args =
      Headless(dir, {"--script", dir / "s.json", "--trace", dir / "t.jsonl"}, "Buttons");
  const e2e::GameRun run = e2e::RunGame(args, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::pair<int64_t, int>> inputs;
  for (const nlohmann::json& e : TraceLines(dir / "t.jsonl", "event"))
    if (e["name"] == "PlayerInputDecided") inputs.emplace_back(e["frame"].get<int64_t>(), e["arg"].get<int>());
  ASSERT_EQ(inputs.size(), 3u) << ReadFile(dir / "t.jsonl");
  EXPECT_EQ(inputs[0].second, 1) << "X on its press";
  EXPECT_EQ(inputs[1].second, 2) << "O on its click";
  EXPECT_EQ(inputs[2].second, 2) << "the finger's touch on O";
  EXPECT_LT(inputs[1].first, inputs[2].first);
  bool refused = false;
  for (const nlohmann::json& l : TraceLines(dir / "t.jsonl", "log"))
    refused |= l["text"].get<std::string>().find("Off") != std::string::npos;
  EXPECT_TRUE(refused) << "the switched-off button is logged, not pressed";
}

// Two runs of the same script from different folders write the same bytes.
TEST(HeadlessRunner, TheSameScriptFromAnotherFolderWritesTheSameTrace) {
  const std::string script = R"({"actions": [
      {"do": "click", "path": "Canvas/Buttons/O", "frame": 3},
      {"do": "click", "path": "Canvas/Buttons/Off", "after": 2},
      {"do": "touchBegin", "x": 800, "y": 200, "after": 1}, {"do": "touchEnd", "x": 800, "y": 200, "after": 3},
      {"do": "end", "after": 5}]})";
  TempDir a, b;
  WriteFile(a / "s.json", script);
  WriteFile(b / "script.json", script);
  ASSERT_EQ(
      e2e::RunGame(Headless(a, {"--script", a / "s.json", "--trace", a / "t.jsonl"}, "Buttons"), a.Path()).exitCode, 0);
  ASSERT_EQ(e2e::RunGame(Headless(b, {"--script", b / "script.json", "--trace", b / "t.jsonl"}, "Buttons"), b.Path())
                .exitCode,
            0);
  const std::string first = ReadFile(a / "t.jsonl");
  EXPECT_GT(TraceLines(a / "t.jsonl", "event").size(), 1u);
  EXPECT_EQ(first, ReadFile(b / "t.jsonl"));
  EXPECT_NE(first.find("<script>"), std::string::npos) << "the script's place is written as a placeholder";
}

// --screenshot draws the last frame offscreen and writes it as a PNG of the window's size.
TEST(HeadlessRunner, AScreenshotOfTheLastFrameIsWrittenAsAPng) {
  TempDir dir;
  const e2e::GameRun run =
      e2e::RunGame(Headless(dir, {"--frames", "3", "--screenshot", dir / "shot.png"}, "Buttons"), dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string png = ReadFile(dir / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 540u);
  EXPECT_EQ(be32(20), 960u);
}

// The window path: SDL's offscreen driver stands in for a display; the game runs in its window, here
// for a few frames, and the last one is saved.
TEST(DesktopRunner, RunsTheGameInAWindowAndSavesItsLastFrame) {
  TempDir dir;
  const e2e::GameRun run =
      e2e::RunGame({"--scene", "RenderDemo", "--frames", "5", "--size", "270x480", "--screenshot", dir / "window.png",
                    "--data-dir", dir / "data"},
                   dir.Path(), "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "window.png").substr(1, 3), "PNG");
  EXPECT_NE(ReadFile(dir / "data/brawl.log").find("Scene loaded: RenderDemo"), std::string::npos);
}

TEST(HeadlessRunner, AWaitThatTimesOutEndsTheRunWithCodeThree) {
  TempDir dir;
  WriteFile(dir / "s.json", R"({"actions": [{"do": "waitEvent", "event": "PlayerWin", "timeout": 0.1}]})");
  const e2e::GameRun run = e2e::RunGame(Headless(dir, {"--script", dir / "s.json"}), dir.Path());
  EXPECT_EQ(run.exitCode, 3);
}

// The dump holds every key of the store as the run left it, and the fighter slots.
TEST(HeadlessRunner, TheStateDumpHoldsEveryStoreKey) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  {
    engine::SqliteStore store(dir / "data/prefs.db");
    store.SetInt("ProgressLevel", 7);
    store.SetInt("CoinAmount", 1234);
    store.SetString("ShopCharacterData", "0:1");
  }
  const e2e::GameRun run =
      e2e::RunGame(Headless(dir, {"--frames", "3", "--dump-state", dir / "state.json"}), dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json state = nlohmann::json::parse(ReadFile(dir / "state.json"));
  EXPECT_EQ(state["store"]["ProgressLevel"], 7);
  EXPECT_EQ(state["store"]["CoinAmount"], 1234);
  EXPECT_EQ(state["store"]["ShopCharacterData"], "0:1");
  EXPECT_TRUE(state["fighters"]["player"].is_null()) << "an empty scene has no fighters";
  EXPECT_TRUE(state["fighters"]["minions"].is_array());
}

}  // namespace
