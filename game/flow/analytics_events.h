// Reports the player's progress to the publisher's analytics: one call per hub event, each with a
// small map of 32-bit integers.
//
//   RoundReset            LogLevelStarted    level id of the event's level   bar_speed_level
//   PlayerWin             LogLevelSucceeded  (seconds 0)                     bar_speed_level
//   RoundRestart          LogLevelFailed     (seconds 0)                     bar_speed_level
//   PlayerResurrected     "player_resurrection"   round_level_id (the event's level)
//   CharacterEquip        "character_equip"       round_level_id (cached level), character_id
//   PlayerHealthUpgraded  "health_upgrade"        round_level_id (cached level), upgraded_to
//   PlayerPowerUpgraded   "power_upgrade"         round_level_id (cached level), upgraded_to
//
// A level's id is level x 1000 + 1 (level 3: 3001), passed as decimal text to the level calls and
// as an integer in the maps. "bar_speed_level" is the stored speed level at the moment of the call.
// The reset that follows a revive is not a new start: LogLevelStarted makes no call while a revive
// is pending. A loss is reported as failed only when the player retries the level.
//
// The one reporter of the run: it fills the game settings when created, survives scene loads, and
// a second one (another scene's) removes itself.
#pragma once

#include <cstdint>

#include "game/core/brio_base.h"

namespace game {

class AnalyticsEvents : public BrioBase {
 public:
  static int32_t GetLevelID(int level);

  // Handlers.
  void LogLevelStarted(int level);
  void LogLevelSucceeded(int level);
  void LogLevelFailed(int level);
  void LogResurrected(int level);
  void LogCharacterEquip(int characterID);
  void LogHealthUpgraded(int upgradedTo);
  void LogPowerUpgraded(int upgradedTo);

  void OnCreate() override;
  void OnEnable() override;

 private:
  bool duplicate_ = false;
};

}  // namespace game
