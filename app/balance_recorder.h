// What one balancing run of the headless game records: a row per round, from the touch that begins it
// to the touch that begins the next one (the fight, the result screen's coins, the upgrades bought
// before the next fight), and when the run is over (a level cleared, a number of rounds played).
// The simulator (app/simulator.h) runs many of these side by side and reads their rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/core/event_registry.h"

namespace engine {
class World;
}

namespace app {

// The columns of a row, in order. The simulator's CSV adds the run's own columns in front.
inline constexpr const char* kRoundColumns =
    "round,level,result,fight_seconds,play_seconds,coins,coins_earned,coins_spent,health_level,power_level,"
    "player_capacity,player_power,opponent_capacity,opponent_power,opponent_kind,minions,loss_streak,revived,"
    "rewarded_ads,rewarded_granted,claims_paid";

struct BalanceGoal {
  int untilLevel = 0;  // the run is over once this level is won (0: no such end)
  int maxRounds = 0;   // or once this many rounds are played (0: no such end)
};

class BalanceRecorder {
 public:
  // Rows go to `rows` (one line each, flushed); a progress line ("level L frame F") to `progress`
  // at each round's begin, when given.
  BalanceRecorder(engine::World& world, BalanceGoal goal, std::FILE* rows, std::FILE* progress);
  ~BalanceRecorder();
  BalanceRecorder(const BalanceRecorder&) = delete;
  BalanceRecorder& operator=(const BalanceRecorder&) = delete;

  // The publisher's report of an advertisement request or answer.
  void Advertisement(const std::string& placement, bool isAnswer, bool rewarded, bool isRewardedKind);
  // The run has reached its goal.
  bool Done() const { return done_; }
  int Rounds() const { return rounds_; }

  // Hub handlers.
  void RoundBegin(int);
  void RoundReset(int);
  void PlayerWin(int);
  void PlayerLost(int);
  void CoinsChanged(int);
  void PlayerResurrected(int);

 private:
  void WriteRow();

  engine::World& world_;
  BalanceGoal goal_;
  std::FILE* rows_;
  std::FILE* progress_;
  game::EventRegistrations hub_;
  bool done_ = false;
  int rounds_ = 0;
  int lastCoins_ = 0;

  // The round being recorded (open between its begin and the next begin).
  bool open_ = false;
  int level_ = 0;
  char result_ = '-';  // 'W' won, 'L' lost, '-' not over when the row closed
  double beganAt_ = 0.0;
  double fightSeconds_ = 0.0;
  double playSeconds_ = 0.0;
  int coins_ = 0;
  int earned_ = 0;
  int spent_ = 0;
  int healthLevel_ = 0;
  int powerLevel_ = 0;
  int playerCapacity_ = 0;
  int playerPower_ = 0;
  int opponentCapacity_ = 0;
  int opponentPower_ = 0;
  const char* opponentKind_ = "none";
  int minions_ = 0;
  int lossStreak_ = 0;
  bool revived_ = false;  // this round began with a revival
  bool revivalPending_ = false;
  int rewardedAds_ = 0;
  int rewardedGranted_ = 0;
  int claimsPaid_ = 0;
};

}  // namespace app
