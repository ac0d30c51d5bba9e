/*
 * Turns the hub's round, fight and coin events into one comma-separated row per round.
 * `RoundBegin` first writes the row still open, then takes a fresh snapshot of level, coins and
 * fighters. The win, loss, coin and advertisement handlers add to that open round, and do nothing
 * to a row while `open_` is false. `RoundReset` tests the goal: once it is met it writes the last
 * row itself and sets `done_`, after which `RoundBegin` opens no more rounds.
 */
#include "app/balance_recorder.h"

#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"

namespace app {

BalanceRecorder::BalanceRecorder(engine::World& world, BalanceGoal goal, std::FILE* rows, std::FILE* progress)
    : world_(world), goal_(goal), rows_(rows), progress_(progress) {
  using game::EventName;
  using game::IntAction;
  hub_.AddEvent(EventName::RoundBegin, IntAction::Of<&BalanceRecorder::RoundBegin>(this));
  hub_.AddEvent(EventName::RoundReset, IntAction::Of<&BalanceRecorder::RoundReset>(this));
  hub_.AddEvent(EventName::PlayerWin, IntAction::Of<&BalanceRecorder::PlayerWin>(this));
  hub_.AddEvent(EventName::PlayerLost, IntAction::Of<&BalanceRecorder::PlayerLost>(this));
  hub_.AddEvent(EventName::CoinEarned, IntAction::Of<&BalanceRecorder::CoinsChanged>(this));
  hub_.AddEvent(EventName::CoinSpent, IntAction::Of<&BalanceRecorder::CoinsChanged>(this));
  hub_.AddEvent(EventName::PlayerResurrected, IntAction::Of<&BalanceRecorder::PlayerResurrected>(this));
  lastCoins_ = game::Attributes::CoinAmount();
}

// The registered handlers carry `this`, so they are taken off the hub before the object goes.
BalanceRecorder::~BalanceRecorder() { hub_.RemoveAllEvents(); }

void BalanceRecorder::Advertisement(const std::string& placement, bool isAnswer, bool rewarded, bool isRewardedKind) {
  if (!open_ || !isRewardedKind) return;
  if (!isAnswer) {
    ++rewardedAds_;
  } else if (rewarded) {
    ++rewardedGranted_;
    // A paid claim is also in `rewardedGranted_`, so this count is a part of that one.
    if (placement == "Claim5x") ++claimsPaid_;
  }
}

void BalanceRecorder::RoundBegin(int) {
  if (done_) return;
  // Has to come before the resets below, which overwrite what the old row still holds.
  if (open_) WriteRow();
  open_ = true;
  level_ = game::Attributes::ProgressLevelCache();
  result_ = '-';
  beganAt_ = world_.time().time;
  fightSeconds_ = 0.0;
  // Taken from the frame count at 60 frames a second: frame 5400 gives 90.0.
  playSeconds_ = double(world_.time().frameCount) / 60.0;
  coins_ = game::Attributes::CoinAmountCache();
  lastCoins_ = coins_;
  earned_ = spent_ = 0;
  healthLevel_ = powerLevel_ = playerCapacity_ = playerPower_ = opponentCapacity_ = opponentPower_ = 0;
  if (const game::FighterController* p = game::Fighter::Player.Get()) {
    if (const game::FighterData* d = p->fighterData.Get()) {
      healthLevel_ = d->attributes.healthLevel;
      powerLevel_ = d->attributes.powerLevel;
      playerCapacity_ = d->attributes.healthCapacity;
      playerPower_ = d->attributes.powerCurrent;
    }
  }
  opponentKind_ = "none";
  if (const game::FighterController* o = game::Fighter::Opponent.Get()) {
    opponentKind_ = o->isNotHumanoid ? "target" : o->isBoss ? "boss" : "fighter";
    if (const game::FighterData* d = o->fighterData.Get()) {
      opponentCapacity_ = d->attributes.healthCapacity;
      opponentPower_ = d->attributes.powerCurrent;
    }
  }
  minions_ = 0;
  for (const auto& m : game::Fighter::Minions)
    if (m.Get()) ++minions_;
  lossStreak_ = game::FighterController::PlayerLoseLevel();
  // The revival is raised before the round it belongs to, so the pending flag moves into this
  // round and is cleared for the next.
  revived_ = revivalPending_;
  revivalPending_ = false;
  rewardedAds_ = rewardedGranted_ = claimsPaid_ = 0;
  if (progress_) {
    std::fprintf(progress_, "level %d frame %lld\n", level_, static_cast<long long>(world_.time().frameCount));
    std::fflush(progress_);
  }
}

void BalanceRecorder::RoundReset(int) {
  if (done_ || !open_) return;
  // With `untilLevel` 20 this needs a progress level of 21, that is, level 20 already behind the
  // player.
  const bool levelReached = goal_.untilLevel > 0 && game::Attributes::ProgressLevelCache() > goal_.untilLevel;
  // `WriteRow` has not counted the open round yet, hence the 1: with `maxRounds` 3 the goal is met
  // while `rounds_` is 2.
  const bool roundsPlayed = goal_.maxRounds > 0 && rounds_ + 1 >= goal_.maxRounds;
  if (!levelReached && !roundsPlayed) return;
  WriteRow();
  done_ = true;
}

void BalanceRecorder::PlayerWin(int) {
  // The first outcome stands; a later win or loss in the same round changes neither the letter nor
  // the time.
  if (!open_ || result_ != '-') return;
  result_ = 'W';
  fightSeconds_ = world_.time().time - beganAt_;
}

void BalanceRecorder::PlayerLost(int) {
  if (!open_ || result_ != '-') return;
  result_ = 'L';
  fightSeconds_ = world_.time().time - beganAt_;
}

void BalanceRecorder::CoinsChanged(int) {
  const int now = game::Attributes::CoinAmountCache();
  if (open_) {
    // Earning and spending share this handler, and the sign of the change decides: 100 to 130
    // earns 30, then 130 to 80 spends 50.
    if (now > lastCoins_) earned_ += now - lastCoins_;
    if (now < lastCoins_) spent_ += lastCoins_ - now;
  }
  lastCoins_ = now;
}

void BalanceRecorder::PlayerResurrected(int) { revivalPending_ = true; }

void BalanceRecorder::WriteRow() {
  open_ = false;
  ++rounds_;
  // A round without an outcome is timed up to the moment its row closes.
  if (result_ == '-') fightSeconds_ = world_.time().time - beganAt_;
  // The order must stay that of `kRoundColumns` in the header, 21 values in all.
  std::fprintf(rows_, "%d,%d,%c,%.3f,%.3f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s,%d,%d,%d,%d,%d,%d\n", rounds_, level_, result_,
               fightSeconds_, playSeconds_, coins_, earned_, spent_, healthLevel_, powerLevel_, playerCapacity_,
               playerPower_, opponentCapacity_, opponentPower_, opponentKind_, minions_, lossStreak_, revived_ ? 1 : 0,
               rewardedAds_, rewardedGranted_, claimsPaid_);
  std::fflush(rows_);
}

}  // namespace app
