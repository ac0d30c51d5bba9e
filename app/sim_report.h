// The simulator's tables and its HTML report, from the rows of its runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// One run of the simulation: who played, with which group, and how it ended.
struct SimRun {
  float skill = 0.0f;
  int adaptive = 0;  // the group of "adaptive_difficulty"
  uint64_t seed = 0;
  std::string end;  // "done" (goal reached), "out-of-time" (frame cap), "stopped" (Ctrl-C), "failed"
  int64_t frames = 0;
};

// One round of a run (app/balance_recorder.h has the columns).
struct SimRound {
  int run = 0;  // index into the runs
  int round = 0;
  int level = 0;
  char result = '-';
  double fightSeconds = 0.0;
  double playSeconds = 0.0;
  int coins = 0, earned = 0, spent = 0;
  int healthLevel = 0, powerLevel = 0;
  int playerCapacity = 0, playerPower = 0, opponentCapacity = 0, opponentPower = 0;
  std::string opponentKind;
  int minions = 0, lossStreak = 0, revived = 0, rewardedAds = 0, rewardedGranted = 0, claimsPaid = 0;
};

// Parses one row of a run's record; false when it is not a whole row.
bool ParseRound(const std::string& line, SimRound& out);

struct SimData {
  std::vector<SimRun> runs;
  std::vector<SimRound> rounds;  // in run order, then round order
  int untilLevel = 0;
  int maxRounds = 0;
  std::string ads;
  std::string options;  // the command line, shown in the report
  double wallSeconds = 0.0;
  int jobs = 1;
};

// Writes rounds.csv, levels.csv, runs.csv and report.html into `folder`. False when a file could not
// be written.
bool WriteSimulationFiles(const SimData& data, const std::string& folder);

}  // namespace app
