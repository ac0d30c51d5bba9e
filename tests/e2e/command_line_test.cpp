// The command line refuses what it cannot honour before anything runs: one line on stderr naming the
// option and what it takes, exit code 2. Runs of the real executable.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "e2e/game_run.h"
#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Passed as --content to the refusal cases that name no folder of their own, so a complaint about
// the content cannot take the place of the refusal under test.
const std::string kContent = std::string(BRIO_TEST_DATA) + "/headless";

// Runs the executable once per table row and checks exit code, message, streams and save folder.
// The checks are EXPECTs, so one failing row doesn't hide the rows after it.
TEST(CommandLine, EveryRefusalIsOneLineNamingTheOptionWithExitCodeTwo) {
  TempDir dir;
  WriteFile(dir / "answers.txt", "grant\nmaybe\n");
  // 1e400 is valid JSON grammar but beyond the range of a double (about 1.8e308). The number
  // starts at the 36th character, which is the column the matching row expects.
  WriteFile(dir / "script.json", R"({"actions": [{"do": "end", "time": 1e400}]})");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The texts are matched as substrings, so a row may give the whole message or just its start.
  // Ranges are probed at their edges: 18446744073709551616 is 2^64, one more than the largest
  // seed. In "--frames --headless" the next option must not be swallowed as the value.
  const Case cases[] = {
      {{"--headless", "--frames", "abc"}, "--frames expects a whole number of frames from 1 to 100000000, got \"abc\""},
      {{"--headless", "--frames", "0"}, "--frames expects a whole number"},
      {{"--headless", "--frames", "99999999999999999999999"}, "--frames expects a whole number"},
      {{"--headless", "--frames", "1e3"}, "--frames expects a whole number"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--frames", "--headless"}, "--frames needs a value"},
      {{"--size", "--headless"}, "--size needs a value"},
      {{"--headless", "--seed", "-1"}, "--seed expects a whole number from 0 to 18446744073709551615, got \"-1\""},
      {{"--headless", "--seed", "18446744073709551616"}, "--seed expects a whole number"},
      {{"--headless", "--bot-skill", "nan"}, "--bot-skill expects a number from 0 to 1, got \"nan\""},
      {{"--headless", "--bot-skill", "1.5"}, "--bot-skill expects a number from 0 to 1"},
      {{"--headless", "--ab", "foo=bar"}, "--ab: no A/B test \"foo\""},
      {{"--headless", "--ab", "use_minions=bar"}, "--ab: use_minions expects a group from 0 to 1, got \"bar\""},
      {{"--headless", "--ab", "use_minions=2"}, "--ab: use_minions expects a group from 0 to 1"},
      {{"--headless", "--ab", "use_minions"}, "--ab expects NAME=GROUP"},
      {{"--headless", "--controls", "left"}, "--controls expects full, autoguard, single or none, got \"left\""},
      {{"--headless", "--controls"}, "--controls needs a value: full, autoguard, single or none"},
      {{"--headless", "--setting", "FightPlayType=5"}, "--setting: FightPlayType expects 1 (full buttons)"},
      {{"--headless", "--setting", "FightPlayType=0"}, "--setting: FightPlayType expects 1 (full buttons)"},
      {{"--headless", "--ads", "/dev/zero"}, "--ads expects grant, deny, player or an answers file: /dev/zero: not a "},
      {{"--headless", "--ads", dir / "answers.txt"}, "answers.txt: line 2: expected grant or deny, found \"maybe\""},
      {{"--headless", "--ads", dir / "none.txt"}, "none.txt: cannot be read"},
      {{"--headless", "--script", "/dev/zero"}, "--script refused: /dev/zero: not a regular file"},
      {{"--headless", "--script", dir / "script.json"},
       "script.json: line 1, column 36: malformed JSON: number overflow"},
      {{"--headless", "--scene", "Nope"}, "--scene expects a scene of the content folder"},
      {{"--headless", "--scene", "../../../etc/passwd"}, "--scene expects a scene of the content folder"},
      {{"--headless", "--content", dir / "missing"}, "--content expects a content folder"},
      {{"--headless", "--size", "540x960"}, "--size works in the window only"},
      {{"--size", "10x10"}, "--size expects WxH in pixels, from 90x160 to 16384x16384"},
      {{"--size", "540x960x2"}, "--size expects WxH"},
      {{"--safe-area", "90"}, "--safe-area expects TOP,BOTTOM in pixels"},
      {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed: give one of them"},
      {{"--trace", dir / "t.jsonl"}, "--trace works in the headless game only"},
      {{"--bogus"}, "--bogus"},
      {{"--simulate", "--seeds", "0"}, "--seeds expects a number of seeds from 1 to 100000, got \"0\""},
      {{"--simulate", "--skills", "0.5,2"}, "--skills expects up to 16 skills from 0 to 1"},
      {{"--simulate", "--skills", "0.5,"}, "--skills expects up to 16 skills from 0 to 1"},
      {{"--simulate", "--until-level", "0"}, "--until-level expects a level from 1 to 10000"},
      {{"--simulate", "--headless"}, "--headless does not go with --simulate"},
      {{"--seeds", "3"}, "--skills, --seeds, --jobs and --out are options of --simulate"},
      {{"--headless", "--until-level", "5"}, "--until-level and --max-rounds end a balancing run"},
      {{"--headless", "--record", dir / "rows.csv"}, "--record records the bot's headless game"},
      {{"--throwaway-save"}, "--throwaway-save is for a headless run's own save folder"},
  };
  // The rows share one temporary folder, so whatever a run left in it would still be there for the
  // rows that follow.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = c.args;
    // Appended after the row's own arguments: a row ending in a bare "--frames" is then followed
    // by "--data-dir", which must not be taken for its value.
    args.insert(args.end(), {"--data-dir", dir / "data"});
    // The row with the missing content folder keeps its own --content; adding the good one would
    // give the option twice.
    if (std::find(args.begin(), args.end(), "--content") == args.end()) {
      args.insert(args.end(), {"--content", kContent});
    }
    // The display variables are listed in the form of env's -u option, to be unset, because rows
    // such as "--size 10x10" ask for a window and must be refused before one is needed.
    const e2e::GameRun run = e2e::RunGame(args, dir.Path(), "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The first newline must be the last character. With empty output both sides would equal npos,
    // so it is the message check above that demands some text.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.out, "") << "nothing ran";
    EXPECT_FALSE(std::filesystem::exists(dir / "data/prefs.db")) << "nothing ran";
  }
}

// Help counts as success: it exits with 0 and its text is looked for on stdout, whereas refusals
// go to stderr with 2.
TEST(CommandLine, HelpListsEveryOptionAndTheExitCodes) {
  TempDir dir;
  const e2e::GameRun run = e2e::RunGame({"--help"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0);
  for (const char* s : {"--frames N", "--size WxH", "player", "Exit codes: 0", "default 20261223"})
    EXPECT_NE(run.out.find(s), std::string::npos) << s << "\n" << run.out;
  EXPECT_EQ(run.out.find("in a window in a window"), std::string::npos);
}

// A save holding values the game could never write (as a damaged file can) plays from the keys'
// defaults: no overflow, no NaN health, and nothing of it is written back until the game writes.
TEST(StoredValues, ADamagedSavePlaysFromTheDefaults) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  {
    // The inner scope destroys this store before the game is started on the same file.
    engine::SqliteStore store(dir / "data/prefs.db");
    // The largest 32-bit int, so any arithmetic that raises the level would overflow if the stored
    // value were used as it is.
    store.SetInt("HealthLevel", 2147483647);
    store.SetInt("PowerLevel", -7);
    store.SetInt("ProgressLevel", -15);
    store.SetInt("SoundEffectSetting", 7);
  }
  const e2e::GameRun run = e2e::RunGame(
      {"--headless", "--frames", "30", "--data-dir", dir / "data", "--dump-state", dir / "state.json"}, dir.Path());
  // Fatal, since the state dump parsed next can't be relied on after a failed run.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json state = nlohmann::json::parse(ReadFile(dir / "state.json"));
  const nlohmann::json& player = state["fighters"]["player"];
  const nlohmann::json& opponent = state["fighters"]["opponent"];
  // Fatal as well: the lookups by key below need both fighters to be JSON objects.
  ASSERT_TRUE(player.is_object() && opponent.is_object()) << state.dump();
  // Too large a value and a negative one both read as level 0, and the capacity of 100 below shows
  // that health was computed from the default.
  EXPECT_EQ(player["healthLevel"], 0);
  EXPECT_EQ(player["powerLevel"], 0);
  EXPECT_EQ(player["healthCapacity"], 100);
  // The JSON library writes NaN and infinity as null, so is_number catches them first and the &&
  // keeps get from throwing on null.
  EXPECT_TRUE(opponent["health"].is_number() && std::isfinite(opponent["health"].get<double>())) << opponent.dump();
  // The stored -15 has to fall back to level 1.
  EXPECT_EQ(opponent["healthCapacity"], 100) << "level 1's opponent";
  // The dump still shows the damaged number while the player's healthLevel above is 0, so the
  // fallback happens on reading and leaves the save as it was.
  EXPECT_EQ(state["store"]["HealthLevel"], 2147483647) << "reading writes nothing";
  const std::string log = ReadFile(dir / "data/brawl.log");
  // The log has to quote both the key and the rejected value, so that a damaged save can be traced
  // from it.
  for (const char* key : {"\"HealthLevel\" holds 2147483647", "\"PowerLevel\" holds -7", "\"ProgressLevel\" holds -15"})
    EXPECT_NE(log.find(key), std::string::npos) << key << "\n" << log;
}

}  // namespace
