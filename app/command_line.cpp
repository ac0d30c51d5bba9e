// The command line: CLI11 reads the words, and every value is checked here, so a refusal is one line
// that names the option and what it takes.
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>

#include "engine/core/resources.h"
#include "game/core/game_settings.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"

namespace app {
namespace {

// A whole decimal number, digits only (no sign, no spaces), within [lo, hi].
std::optional<uint64_t> WholeNumber(std::string_view text, uint64_t lo, uint64_t hi) {
  // Twenty digits are the length of the largest 64-bit number, 18446744073709551615. Leading zeros
  // count towards the length.
  if (text.empty() || text.size() > 20) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Twenty digits can still be too many: 99999999999999999999 passes the checks above and is
  // refused here, because `from_chars` reports it as out of range.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// A finite decimal number within [lo, hi].
std::optional<double> RealNumber(const std::string& text, double lo, double hi) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The end pointer must have reached the last character, so "0.5x" is refused. The finite test is
  // needed besides the range, since a NaN compares false with both bounds and would slip through
  // them.
  if (end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
  return v;
}

// "AxB" with A and B whole numbers in their ranges.
bool Pair(std::string_view text, char separator, uint64_t loA, uint64_t hiA, uint64_t loB, uint64_t hiB) {
  // Splits at the first separator, so "1x2x3" leaves "2x3" for the second number, which the digit
  // check refuses. The `npos` test comes first because `at + 1` would otherwise wrap round to 0.
  const size_t at = text.find(separator);
  return at != std::string_view::npos && WholeNumber(text.substr(0, at), loA, hiA) &&
         WholeNumber(text.substr(at + 1), loB, hiB);
}

// One line: what a value may not be is never printed in full (a pasted file, a huge number).
std::string Shown(std::string_view value) {
  // Cuts by bytes: a value of 61 or more shows its first 60 and then "...".
  std::string s(value.substr(0, 60));
  // Line breaks and tabs become question marks, which keeps the refusal on one line. The cast
  // matters where `char` is signed: the bytes of UTF-8 letters would be negative there and be
  // replaced too.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return value.size() > 60 ? s + "..." : s;
}

// Returns the exit code so that a check can print and leave in one statement; the checks return an
// empty optional to let parsing go on.
int Refuse(const std::string& line) {
  std::fprintf(stderr, "brawl: %s\n", line.c_str());
  return kExitRefused;
}

std::string Got(std::string_view value) { return ", got \"" + Shown(value) + "\""; }

struct ValueOption {
  const char* name;
  const char* accepts;  // for "needs a value" refusals
};
// `MissingValue` knows only the options in this table. A new option that takes a value needs a row
// here as well as its `add_option` below, or the word after it is not looked at before CLI11 runs.
constexpr ValueOption kValueOptions[] = {
    {"--bot-skill", "a number from 0 to 1"},
    {"--seed", "a whole number from 0 to 18446744073709551615"},
    {"--scene", "a scene name"},
    {"--frames", "a whole number of frames from 1 to 100000000"},
    {"--script", "a script file"},
    {"--ads", "grant, deny, player or an answers file"},
    {"--ab", "NAME=GROUP"},
    {"--setting", "NAME=VALUE"},
    {"--controls", "full, autoguard, single or none"},
    {"--data-dir", "a folder"},
    {"--trace", "a file to write"},
    {"--dump-state", "a file to write"},
    {"--screenshot", "a PNG file to write"},
    {"--content", "a content folder"},
    {"--size", "WxH in pixels"},
    {"--safe-area", "TOP,BOTTOM in pixels"},
    {"--record", "a file to write"},
    {"--until-level", "a level from 1 to 10000"},
    {"--max-rounds", "a whole number of rounds from 1 to 1000000"},
    {"--skills", "skills from 0 to 1, separated by commas"},
    {"--seeds", "a number of seeds from 1 to 100000"},
    {"--jobs", "a number of processes from 1 to 256"},
    {"--out", "a folder"},
};

// An option that takes a value, given last or followed by another option, would take that option as
// its value: refused before CLI11 sees it.
std::optional<int> MissingValue(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // By convention what follows a bare "--" is no longer an option, so the search stops.
    if (arg == "--") break;
    for (const ValueOption& o : kValueOptions) {
      // Only the exact name matches. The joined form, such as "--seed=5", brings its value along
      // and goes to CLI11 untouched.
      if (arg != o.name) continue;
      // The `rfind` at position 0 is a starts-with test. Two dashes make the next word an option;
      // a single dash does not, so "-1" is not reported as missing here.
      const bool missing = i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0;
      if (missing) return Refuse(std::string(o.name) + " needs a value: " + o.accepts);
      ++i;
      break;
    }
  }
  return std::nullopt;
}

std::optional<int> CheckAb(const std::string& ab) {
  const size_t eq = ab.find('=');
  // Position 0 means an empty name, as in "=1".
  if (eq == std::string::npos || eq == 0)
    return Refuse("--ab expects NAME=GROUP (for example use_minions=1)" + Got(ab));
  const std::string name = ab.substr(0, eq);
  const game::AbTestInfo* test = nullptr;
  std::string names;
  // There is no early exit on a match, because the same pass collects the test names for the
  // refusal below.
  for (const game::AbTestInfo& t : game::kAbTests) {
    if (name == t.name) test = &t;
    names += names.empty() ? t.name : std::string(", ") + t.name;
  }
  if (!test) return Refuse("--ab: no A/B test \"" + Shown(name) + "\" (the tests are " + names + ")");
  // Groups count from 0, so a test with 2 groups takes 0 or 1. "use_minions=" is refused as well,
  // since `WholeNumber` does not accept empty text.
  if (!WholeNumber(std::string_view(ab).substr(eq + 1), 0, uint64_t(test->groups - 1)))
    return Refuse("--ab: " + name + " expects a group from 0 to " + std::to_string(test->groups - 1) +
                  Got(ab.substr(eq + 1)));
  return std::nullopt;
}

std::optional<int> CheckSetting(const std::string& setting) {
  const size_t eq = setting.find('=');
  if (eq == std::string::npos || eq == 0)
    return Refuse("--setting expects NAME=VALUE (for example BeginScene=2)" + Got(setting));
  const std::string name = setting.substr(0, eq);
  if (!game::IsGameSettingName(name)) return Refuse("--setting: no tunable \"" + Shown(name) + "\"");
  const std::string_view value = std::string_view(setting).substr(eq + 1);
  // `WholeNumber` takes digits only, so the sign is split off here and the rest is checked by
  // itself. Both signs share the limit 2147483647, which leaves -2147483648 refused.
  const bool negative = !value.empty() && value[0] == '-';
  if (!WholeNumber(negative ? value.substr(1) : value, 0, uint64_t(std::numeric_limits<int32_t>::max())))
    return Refuse("--setting: " + name + " expects a whole number" + Got(value));
  // This tunable selects a control scheme, so it has a narrower range than the general check
  // above: 0, 5 and -1 all pass there and are refused here.
  if (name == "FightPlayType" && (negative || !WholeNumber(value, 1, 4)))
    return Refuse(
        "--setting: FightPlayType expects 1 (full buttons), 2 (buttons with automatic guard), 3 (one "
        "attack button and the guard) or 4 (no buttons)" +
        Got(value));
  return std::nullopt;
}

// The control schemes by the names --controls takes.
struct ControlsName {
  const char* name;
  game::PlayType type;
};
// The enumerator's numeric value is what `Check` writes into the FightPlayType setting, so a name
// here and a number given to --setting must mean the same scheme.
constexpr ControlsName kControls[] = {{"full", game::PlayType::FullButtons},
                                      {"autoguard", game::PlayType::ButtonsWithAutoGuard},
                                      {"single", game::PlayType::SingleAttackAndGuard},
                                      {"none", game::PlayType::NoButtons}};

// The values CLI11 hands over as text, checked and converted.
struct Raw {
  // Empty text means the option was not given. That keeps the default in `Options` untouched, and
  // lets `CheckBalancing` tell a typed --skills from one left at its default.
  std::string botSkill, seed, frames, controls, untilLevel, maxRounds, skills, seeds, jobs;
};

// "0.1,0.5,0.9": at most 16 skills, each from 0 to 1.
std::optional<std::vector<float>> SkillList(const std::string& text) {
  std::vector<float> skills;
  size_t from = 0;
  // The `<=` is there for a trailing comma: in "0.1," the second piece starts at 4, the length of
  // the text, and being empty it is refused instead of overlooked.
  while (from <= text.size()) {
    // Without a further comma `find` gives `npos`, and the minimum turns that into the end of the
    // text. For "0.1,0.5" the pieces end at 3 and 7, then `from` becomes 8 and the loop stops.
    const size_t comma = std::min(text.find(',', from), text.size());
    const auto v = RealNumber(text.substr(from, comma - from), 0.0, 1.0);
    // The count is tested before the push, so a seventeenth skill refuses the whole list; it is
    // not cut short to 16.
    if (!v || skills.size() >= 16) return std::nullopt;
    skills.push_back(float(*v));
    from = comma + 1;
  }
  return skills;
}

// Runs the number checks first, because the rules on combinations below read the converted values
// in `o`.
std::optional<int> CheckBalancing(const Raw& raw, Options& o) {
  // Each row refers to its text in `raw` and its target in `o`, so the loop writes straight into
  // the options. The upper bound stands twice, as `hi` and inside the wording, and the two must
  // agree.
  const struct {
    const std::string& text;
    const char* name;
    uint64_t hi;
    int& into;
    const char* what;
  } whole[] = {
      {raw.untilLevel, "--until-level", 10000, o.untilLevel, "a level from 1 to 10000"},
      {raw.maxRounds, "--max-rounds", 1000000, o.maxRounds, "a whole number of rounds from 1 to 1000000"},
      {raw.seeds, "--seeds", 100000, o.seeds, "a number of seeds from 1 to 100000"},
      {raw.jobs, "--jobs", 256, o.jobs, "a number of processes from 1 to 256"},
  };
  for (const auto& w : whole) {
    if (w.text.empty()) continue;
    // The lower bound of 1 keeps 0 free to mean "no such end" for the level and the rounds.
    const auto v = WholeNumber(w.text, 1, w.hi);
    if (!v) return Refuse(std::string(w.name) + " expects " + w.what + Got(w.text));
    // The largest bound in the table is 1000000, so the conversion to `int` loses nothing.
    w.into = int(*v);
  }
  if (!raw.skills.empty()) {
    const auto skills = SkillList(raw.skills);
    if (!skills)
      return Refuse("--skills expects up to 16 skills from 0 to 1, separated by commas (for example 0.1,0.5,0.9)" +
                    Got(raw.skills));
    o.skills = *skills;
  }
  const bool balancing = !o.record.empty() || o.simulate;
  if (!balancing && (o.untilLevel || o.maxRounds))
    return Refuse("--until-level and --max-rounds end a balancing run (add --simulate, or --record with --headless)");
  // --out goes directly into `o` and has no text in `Raw`, so it counts as given once it differs
  // from "simulation". That word has to match the default folder in `Options`.
  if (!o.simulate && (!raw.skills.empty() || !raw.seeds.empty() || !raw.jobs.empty() || o.out != "simulation"))
    return Refuse("--skills, --seeds, --jobs and --out are options of --simulate");
  // Only a folder of its own: the player's save is never written without waiting for the disk.
  if (o.throwawaySave && (!o.headless || o.dataDir.empty()))
    return Refuse("--throwaway-save is for a headless run's own save folder (add --headless and --data-dir)");
  if (!o.record.empty() && (!o.headless || !o.bot || o.demo))
    return Refuse("--record records the bot's headless game (add --headless --bot)");
  if (o.simulate) {
    // The list is walked in order and the first option given is the one named, so a command line
    // with several of them gets a single refusal.
    for (const auto& [given, name] :
         {std::pair{o.headless, "--headless"}, std::pair{o.demo, "--demo"}, std::pair{o.bot, "--bot"},
          std::pair{!o.script.empty(), "--script"}, std::pair{!o.trace.empty(), "--trace"},
          std::pair{!o.dumpState.empty(), "--dump-state"}, std::pair{!o.screenshot.empty(), "--screenshot"},
          std::pair{!o.record.empty(), "--record"}, std::pair{!o.dataDir.empty(), "--data-dir"},
          std::pair{o.throwawaySave, "--throwaway-save"}, std::pair{!raw.botSkill.empty(), "--bot-skill"},
          std::pair{!o.scene.empty(), "--scene"}})
      if (given) return Refuse(std::string(name) + " does not go with --simulate (it runs the bot headless itself)");
    // Only when neither end was asked for: --max-rounds 50 alone leaves the level at 0, and the
    // rounds alone decide. It stands after the test of these two options above, which must see
    // only what was typed.
    if (o.untilLevel == 0 && o.maxRounds == 0) o.untilLevel = 20;
  }
  return std::nullopt;
}

// Converts `raw` into `o` and stops at the first refusal, so `o` may be half filled when a code
// comes back. An empty result means the options can be run.
std::optional<int> Check(const Raw& raw, Options& o) {
  if (!raw.botSkill.empty()) {
    const auto v = RealNumber(raw.botSkill, 0.0, 1.0);
    if (!v) return Refuse("--bot-skill expects a number from 0 to 1" + Got(raw.botSkill));
    o.botSkill = float(*v);
  }
  if (!raw.seed.empty()) {
    const auto v = WholeNumber(raw.seed, 0, std::numeric_limits<uint64_t>::max());
    if (!v) return Refuse("--seed expects a whole number from 0 to 18446744073709551615" + Got(raw.seed));
    o.seed = *v;
  }
  if (!raw.frames.empty()) {
    // Starts at 1 because the runners read a frame count of 0 as "not given" and then choose their
    // own limit.
    const auto v = WholeNumber(raw.frames, 1, uint64_t(kMaxFrames));
    if (!v)
      return Refuse("--frames expects a whole number of frames from 1 to " + std::to_string(kMaxFrames) +
                    Got(raw.frames));
    o.frames = int64_t(*v);
  }
  for (const std::string& ab : o.ab)
    if (auto code = CheckAb(ab)) return code;
  // Fills in the numbers and the default level of a balancing run too, besides refusing
  // combinations that do not fit.
  if (auto code = CheckBalancing(raw, o)) return code;
  for (const std::string& setting : o.settings)
    if (auto code = CheckSetting(setting)) return code;
  if (!raw.controls.empty()) {
    const ControlsName* found = nullptr;
    for (const ControlsName& c : kControls)
      if (raw.controls == c.name) found = &c;
    if (!found) return Refuse("--controls expects full, autoguard, single or none" + Got(raw.controls));
    // After the --setting ones, so it decides the scheme.
    o.settings.push_back("FightPlayType=" + std::to_string(int32_t(found->type)));
  }
  // Any other word is taken as the path of an answers file. It is read here only to find errors
  // early: the answers are dropped and `o.ads` keeps the path for the game to use.
  if (o.ads != "grant" && o.ads != "deny" && o.ads != "player") {
    std::vector<bool> answers;
    std::string error;
    if (!game::ReadAdAnswers(o.ads, answers, error))
      return Refuse("--ads expects grant, deny, player or an answers file: " + error);
  }
  // The runner parses this text again with `sscanf`, which would overlook extra characters at the
  // end; the digits-only check here is the stricter of the two.
  if (!o.size.empty() && !Pair(o.size, 'x', 90, 16384, 160, 16384))
    return Refuse("--size expects WxH in pixels, from 90x160 to 16384x16384 (for example 540x960)" + Got(o.size));
  if (!o.safeArea.empty() && !Pair(o.safeArea, ',', 0, 4095, 0, 4095))
    return Refuse("--safe-area expects TOP,BOTTOM in pixels, each 0 to 4095 (for example 90,60)" + Got(o.safeArea));
  if (o.fullscreen && o.windowed) return Refuse("--fullscreen and --windowed: give one of them");

  // With an error code `is_directory` does not throw. A path that cannot be examined gives false
  // and is refused like a plain file.
  std::error_code ec;
  if (!o.contentDir.empty() && !std::filesystem::is_directory(o.contentDir, ec))
    return Refuse("--content expects a content folder" + Got(o.contentDir) + " (not a folder)");
  if (!o.scene.empty()) {
    // Looks in the folder given by --content, or else in the build's own, which is why the folder
    // is checked before the scene.
    const engine::Resources content(o.contentDir.empty() ? std::string(BRIO_CONTENT_DIR) : o.contentDir);
    if (!content.Exists("scenes/" + o.scene + ".json"))
      return Refuse("--scene expects a scene of the content folder (scenes/NAME.json)" + Got(o.scene));
  }

  // What only one of the runners can honour.
  const bool headless = o.headless || o.demo;
  if (!headless) {
    for (const auto& [given, name] : {std::pair{!o.script.empty(), "--script"}, std::pair{!o.trace.empty(), "--trace"},
                                      std::pair{!o.dumpState.empty(), "--dump-state"}})
      if (given) return Refuse(std::string(name) + " works in the headless game only (add --headless)");
  } else {
    // --screenshot is in neither list, as both runners can write one.
    for (const auto& [given, name] : {std::pair{!o.size.empty(), "--size"}, std::pair{o.fullscreen, "--fullscreen"},
                                      std::pair{o.windowed, "--windowed"}})
      if (given) return Refuse(std::string(name) + " works in the window only (the headless game draws 540x960)");
  }
  return std::nullopt;
}

}  // namespace

// Works in three steps: the search for missing values, CLI11's parse into `raw` and `o`, then
// `Check` on the result. The options are bound by reference, so nothing is written to them until
// `parse` runs, and `raw` has to live as long as `cli` uses it.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& o) {
  if (auto code = MissingValue(argc, argv)) return code;
  Raw raw;
  CLI::App cli{"Brio Brawl: a 3D fighting game. Without options it opens the game window."};
  // CLI11 answers this flag by throwing, as it does for its built-in help, and both end in the
  // first `catch` below.
  cli.set_version_flag("--version", std::string("brawl ") + BRIO_VERSION);
  cli.add_flag("--headless", o.headless, "Run the same game without a window (fixed frame time, seeded)");
  cli.add_flag("--demo", o.demo, "Headless demo: the bot fights the computer, with a commentary line per happening");
  cli.add_flag("--bot", o.bot, "Let the bot play the player's side");
  // Values that need a range check go to `raw` as text, so that the refusal is worded here and not
  // by CLI11's own number conversion. Defaults named in the help strings are only text: changing
  // one in `Options` means changing it here as well.
  cli.add_option("--bot-skill", raw.botSkill, "The bot's skill, 0 (clumsy) to 1 (sharp); default 0.8")->type_name("S");
  cli.add_option("--seed", raw.seed, "Random seed, 0 to 18446744073709551615; default 20261223")->type_name("N");
  cli.add_option("--scene", o.scene, std::string("Scene to start in; default ") + game::kFirstScene)->type_name("NAME");
  cli.add_option("--frames", raw.frames,
                 "Run this many frames (1 to 100000000), then end; default: the window until it is closed, "
                 "the headless game until its script ends (a minute without one)")
      ->type_name("N");
  cli.add_option("--script", o.script, "Headless: play a script of touches, buttons and keys (docs/headless.md)")
      ->type_name("FILE");
  cli.add_option("--ads", o.ads,
                 "How rewarded advertisements answer: grant, deny, player (a simulated advertisement to watch or "
                 "close), or a file of scripted answers; default grant (in the window: player)")
      ->type_name("ANSWERS");
  // `o.ab` and `o.settings` hold several strings, so repeated uses are collected, and `Check` goes
  // through them one by one.
  cli.add_option("--ab", o.ab,
                 "Force an A/B group, NAME=GROUP (repeatable): adaptive_difficulty or use_minions, 0 or 1")
      ->type_name("NAME=GROUP");
  cli.add_option("--setting", o.settings,
                 "Set an integer or switch tunable after the filling, NAME=VALUE (repeatable), e.g. BeginScene=2 "
                 "or AdInterval=-1")
      ->type_name("NAME=VALUE");
  // Kept out of `o.settings` until its name has been checked; `Check` then appends it as a
  // FightPlayType setting.
  cli.add_option("--controls", raw.controls,
                 "The control scheme: full (attack and guard buttons, the default), autoguard (attack buttons, "
                 "automatic guard), single (one attack button and the guard) or none (a tap attacks, automatic "
                 "guard); the same as --setting FightPlayType=1 to 4")
      ->type_name("SCHEME");
  cli.add_option("--data-dir", o.dataDir, "Save folder (store, log, analytics); default the per-user data folder")
      ->type_name("DIR");
  // Accepted by the parser in any combination; `CheckBalancing` then insists on --headless and a
  // --data-dir.
  cli.add_flag("--throwaway-save", o.throwawaySave,
               "Headless: the save in --data-dir is thrown away after the run, so the store does not wait for "
               "the disk (the simulator's runs)");
  cli.add_option("--trace", o.trace, "Headless: write a JSON-lines trace of everything that happened")
      ->type_name("FILE");
  cli.add_option("--dump-state", o.dumpState, "Headless: at exit, write the store and the fighters' state as JSON")
      ->type_name("FILE");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame")->type_name("FILE");
  cli.add_option("--content", o.contentDir, "Content folder; default the build's")->type_name("DIR");
  cli.add_flag("--fullscreen", o.fullscreen, "Window: open full screen");
  cli.add_flag("--windowed", o.windowed, "Window: open in a window rather than full screen (the default)");
  cli.add_option("--size", o.size, "Window: size WxH in pixels; default 9:16, about 85% of the display's height")
      ->type_name("WxH");
  cli.add_option("--safe-area", o.safeArea,
                 "Simulate a notch and a home bar, TOP,BOTTOM insets in pixels (headless: of its 540x960 pictures)")
      ->type_name("TOP,BOTTOM");
  cli.add_flag("--simulate", o.simulate,
               "Balancing: the bot plays the headless game at several skills over many seeds, one process per "
               "core, and a report is written (docs/simulator.md)");
  cli.add_option("--skills", raw.skills, "Simulate: the bot's skills; default 0.1,0.5,0.9")->type_name("LIST");
  // The three counts of the simulator stay text until `CheckBalancing`, which must know whether
  // they were typed at all.
  cli.add_option("--seeds", raw.seeds, "Simulate: seeds per skill (from --seed on); default 20")->type_name("N");
  cli.add_option("--jobs", raw.jobs, "Simulate: processes at once; default one per core")->type_name("N");
  cli.add_option("--out", o.out, "Simulate: the report's folder; default simulation")->type_name("DIR");
  cli.add_option("--until-level", raw.untilLevel,
                 "Simulate or record: a run is over once it has won this level; default 20 for --simulate")
      ->type_name("N");
  cli.add_option("--max-rounds", raw.maxRounds, "Simulate or record: a run is over after this many rounds")
      ->type_name("N");
  cli.add_option("--record", o.record, "Headless bot: write a row per round to this file (app/balance_recorder.h)")
      ->type_name("FILE");
  cli.footer("Exit codes: 0 normal end, 1 the game could not start, 2 refused, 3 a script wait timed out.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    // Help and version come here, and `exit` prints their text and returns 0. `Success` derives
    // from `ParseError`, so this clause has to stand before the next one, or asking for help would
    // be reported as a refusal.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11's message may span several lines; its line breaks become spaces so that this refusal,
    // too, is a single line.
    std::string what = e.what();
    for (char& c : what)
      if (c == '\n') c = ' ';
    return Refuse(what);
  }
  return Check(raw, o);
}

}  // namespace app
