// The demo's commentary: one readable line per happening a player cares about (the round begins, a
// blow with its damage and both health values, a tired fighter, the finishing phase, the knock-out,
// coins, the next level), stamped with the game clock. It listens to the hub and reads the fighters
// when a line is due; it changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/event_registry.h"

namespace engine {
class World;
}

namespace game {

class FightCommentary {
 public:
  using Output = std::function<void(const std::string& line)>;

  FightCommentary(engine::World& world, Output output);
  ~FightCommentary();
  FightCommentary(const FightCommentary&) = delete;
  FightCommentary& operator=(const FightCommentary&) = delete;

  int RoundsEnded() const { return roundsEnded_; }
  int Lines() const { return lines_; }
  // Says what waited for the blow that caused it (see Hold); the runner calls it after every frame.
  void Flush();

  // Hub handlers.
  void RoundBegin(int);
  void PlayerHit(int step);
  void OpponentHit(int step);
  void PlayerTired(int);
  void OpponentTired(int);
  void FinishHim(int);
  void PlayerWin(int level);
  void OpponentWin(int level);
  void RoundEnd(int);
  void CoinEarned(int);
  void UnlockScreenShown(int);
  void CharacterEquip(int id);

 private:
  std::string arena_;  // the arena last announced
  // A line now, or after the held ones when some are held.
  void Say(const std::string& text);
  // A blow's line: before whatever its damage caused.
  void SayNow(const std::string& text);
  // The blow that stuns or knocks out is reported after the stun or the knock-out it causes (they
  // happen inside its damage); such lines wait for that blow's line.
  void Hold(const std::string& text);
  // Hands a finished line to the output and counts it.
  void Emit(const std::string& line);
  std::string Stamp() const;
  std::string Health() const;

  engine::World& world_;
  Output output_;
  EventRegistrations hub_;
  int32_t coins_ = -1;
  int32_t level_ = -1;
  std::vector<std::string> held_;
  int roundsEnded_ = 0;
  int lines_ = 0;
  bool barSlowing_ = false;  // the finishing bar's needle was slowing at the last look
};

}  // namespace game
