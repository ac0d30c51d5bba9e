// The balancing simulator, run for real on a tiny batch: two seeds of the sharp bot through the first
// two levels. Its rows agree with the fighters' formulas, the same seed gives the same rows whatever
// the number of processes, and the report is written.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/game_run.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  return cells;
}

// The rows of a CSV as column name -> value.
std::vector<std::map<std::string, std::string>> Rows(const std::string& text) {
  std::stringstream in(text);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = Split(line);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = Split(line);
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// The fighters' attributes as the design fixes them (float arithmetic, truncation toward zero).
float OpponentHealth(int level) { return 20.0f * (std::pow(float(level), 1.2f) - 1.0f) + 100.0f; }
int OpponentCapacity(int level) { return int(OpponentHealth(level)); }
int OpponentPower(int level) {
  const float p = float(level);
  const float difficulty = 0.98f + 0.015f * p - 0.005f * (p / 5.6f) * (p / 5.6f);
  return int(float(OpponentCapacity(level)) / 3.1f * difficulty);
}
int PlayerPower(int powerLevel, int level) {
  const float m = level <= 2 ? 0.35f + 0.075f * 0.35f : 0.35f;
  return int(m * OpponentHealth(powerLevel + 1));
}

e2e::GameRun Simulate(const std::string& out, const std::string& seeds, const std::string& jobs) {
  return e2e::RunGame({"--simulate", "--skills", "1", "--seeds", seeds, "--seed", "11", "--jobs", jobs, "--until-level",
                       "2", "--frames", "2400", "--ab", "adaptive_difficulty=0", "--out", out},
                      out.substr(0, out.rfind('/')));
}

TEST(Simulator, ATinyBatchRecordsRoundsThatFollowTheFormulasAndRepeatsExactly) {
  TempDir dir;
  const e2e::GameRun both = Simulate(dir / "both", "2", "2");
  ASSERT_EQ(both.exitCode, 0) << both.out << both.err;
  EXPECT_NE(both.out.find("2 runs finished"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find("game seconds per wall second"), std::string::npos) << both.out;

  const std::string csv = ReadFile(dir / "both/rounds.csv");
  const auto rows = Rows(csv);
  ASSERT_GE(rows.size(), 4u) << csv;
  bool sawLevel2 = false;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.at("seed") + " round " + r.at("round"));
    const int level = std::stoi(r.at("level"));
    sawLevel2 |= level == 2;
    ASSERT_EQ(r.at("opponent_kind"), "fighter");
    EXPECT_EQ(std::stoi(r.at("opponent_capacity")), OpponentCapacity(level));
    EXPECT_EQ(std::stoi(r.at("opponent_power")), OpponentPower(level));
    EXPECT_EQ(std::stoi(r.at("player_capacity")), 25 * std::stoi(r.at("health_level")) + 100);
    EXPECT_EQ(std::stoi(r.at("player_power")), PlayerPower(std::stoi(r.at("power_level")), level));
    // A won level pays 100 coins a level (a claim multiplies it); buying spends what was there.
    if (r.at("result") == "W") {
      EXPECT_GE(std::stoi(r.at("coins_earned")), 100 * level);
      EXPECT_EQ(std::stoi(r.at("coins_earned")) % (100 * level), 0);
    }
    EXPECT_LE(std::stoi(r.at("coins_spent")), std::stoi(r.at("coins")) + std::stoi(r.at("coins_earned")));
  }
  EXPECT_TRUE(sawLevel2) << csv;
  for (const auto& run : Rows(ReadFile(dir / "both/runs.csv"))) {
    EXPECT_EQ(run.at("end"), "done");
    EXPECT_EQ(run.at("levels_won"), "2");
  }
  const std::string html = ReadFile(dir / "both/report.html");
  for (const char* s : {"<svg", "Win rate per level", "Level reached over play time", "Rounds to clear each level",
                        "Coins against the next upgrade", "Player and opponent power per level"})
    EXPECT_NE(html.find(s), std::string::npos) << s;
  EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg")) << "no link leaves the page";
  EXPECT_NE(ReadFile(dir / "both/levels.csv").find("skill,adaptive_difficulty,level,runs,rounds,wins"),
            std::string::npos);

  // The first seed alone, on one process: the same rows.
  const e2e::GameRun one = Simulate(dir / "one", "1", "1");
  ASSERT_EQ(one.exitCode, 0) << one.out << one.err;
  std::string first;
  std::stringstream in(csv);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("skill", 0) == 0 || line.rfind("1.00,0,11,", 0) == 0) first += line + "\n";
  EXPECT_EQ(ReadFile(dir / "one/rounds.csv"), first);
}

}  // namespace
