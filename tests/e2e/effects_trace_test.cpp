// The fight's effects in the real game, headless, as its trace records them: the bot plays the first
// level, and each effect starts and stops on the frame of the event that fires it.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

struct Line {
  int64_t frame;
  std::string what;  // "event PlayerHit" or "effect PlayerHitSpark play"
};

std::vector<Line> ReadTrace(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) {
    const nlohmann::json j = nlohmann::json::parse(row, nullptr, false);
    if (j.is_discarded()) continue;
    const std::string kind = j.value("kind", "");
    if (kind == "event") lines.push_back({j["frame"], "event " + j["name"].get<std::string>()});
    if (kind == "effect")
      lines.push_back({j["frame"], "effect " + j["object"].get<std::string>() + " " + j["action"].get<std::string>()});
  }
  return lines;
}

// The frames of every line that reads `what`.
std::vector<int64_t> Frames(const std::vector<Line>& lines, const std::string& what) {
  std::vector<int64_t> out;
  for (const Line& l : lines)
    if (l.what == what) out.push_back(l.frame);
  return out;
}

TEST(EffectsTrace, EachEffectStartsAndStopsOnTheFrameOfItsEvent) {
  testsupport::TempDir dir;
  const e2e::GameRun run = e2e::RunGame(
      {"--headless", "--bot", "--frames", "1000", "--data-dir", dir / "data", "--trace", dir / "t.jsonl"}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Line> lines = ReadTrace(testsupport::ReadFile(dir / "t.jsonl"));

  struct Case {
    const char* event;
    const char* effect;
    bool certain;  // the bot's first level always has it (the opponent's blows depend on its luck)
  };
  const Case cases[] = {
      {"event PlayerHit", "effect PlayerHitSpark play", true},
      {"event OpponentHit", "effect OpponentHitSpark play", false},
      {"event FinishHim", "effect OpponentStun play", true},
      {"event OpponentLost", "effect OpponentStun stop", true},
      {"event PlayerWin", "effect KOSign play", true},
      {"event PlayerWin", "effect KnockOutBurst play", true},
      {"event RoundReset", "effect KOSign stop", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " on " + c.event);
    const std::vector<int64_t> effect = Frames(lines, c.effect);
    const std::vector<int64_t> event = Frames(lines, c.event);
    if (c.certain) {
      ASSERT_FALSE(event.empty()) << "the bot's first level has it";
    }
    EXPECT_EQ(effect.empty(), event.empty()) << "the effect shows when (and only when) its event comes";
    for (int64_t f : effect)
      EXPECT_NE(std::find(event.begin(), event.end(), f), event.end()) << "at frame " << f << " without its event";
  }
  // Every blow of the body the player lands throws its spark (the first level's fighters hold no items).
  EXPECT_EQ(Frames(lines, "effect PlayerHitSpark play").size(), Frames(lines, "event PlayerHit").size());
}

}  // namespace
