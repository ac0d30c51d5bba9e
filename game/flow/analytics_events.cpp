// The analytics reporter (see analytics_events.h).
#include "game/flow/analytics_events.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/power_bar_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/services/publisher_services.h"

namespace game {

namespace {

using Vantor::Analytics::Analytics;

// Builds a fresh map on each call, so the level calls that use it carry the speed level stored at
// that moment and not one read earlier.
AnalyticsParameters BarSpeedParameters() {
  AnalyticsParameters p;
  p["bar_speed_level"] = PowerBarController::BarSpeedLevelReadOnly();
  return p;
}

}  // namespace

// The multiplication is done in 64 bits so that the range checks see the true product before it is
// narrowed to 32.
int32_t AnalyticsEvents::GetLevelID(int level) {
  // A damaged store's huge level saturates instead of overflowing.
  const int64_t id = int64_t(level) * 1000 + 1;
  // Level 2147483 still fits, as 2147483001; level 2147484 would give 2147484001 and is reported
  // as 2147483647.
  if (id > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (id < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(id);
}

void AnalyticsEvents::OnCreate() {
  std::vector<AnalyticsEvents*> all;
  world().FindObjectsOfType(all, true);
  for (AnalyticsEvents* other : all) {
    // A reporter already marked as a duplicate does not count, so one that is on its way out
    // cannot make this one give way too.
    if (other != this && !other->duplicate_) {
      // Set before Destroy because OnEnable tests it: a duplicate must subscribe to nothing, or
      // events would be reported twice.
      duplicate_ = true;
      engine::Log::Debug("AnalyticsEvents on {}: the run has one already; this one goes", gameObject().Name());
      world().Destroy(*this);
      return;
    }
  }
  FillGameSettings();
  world().DontDestroyOnLoad(gameObject());
}

void AnalyticsEvents::OnEnable() {
  if (duplicate_) return;
  // GameLoop::ResetRound raises RoundRestart before RoundReset, so a retry is raised as a failure
  // first and then as a new start, both with the same cached level.
  AddEvent(EventName::RoundReset, IntAction::Of<&AnalyticsEvents::LogLevelStarted>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&AnalyticsEvents::LogLevelSucceeded>(this));
  AddEvent(EventName::RoundRestart, IntAction::Of<&AnalyticsEvents::LogLevelFailed>(this));
  AddEvent(EventName::PlayerResurrected, IntAction::Of<&AnalyticsEvents::LogResurrected>(this));
  AddEvent(EventName::CharacterEquip, IntAction::Of<&AnalyticsEvents::LogCharacterEquip>(this));
  AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&AnalyticsEvents::LogHealthUpgraded>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&AnalyticsEvents::LogPowerUpgraded>(this));
}

void AnalyticsEvents::LogLevelStarted(int level) {
  // The flag stays set until GameLoop::PlayerSetReady clears it, after the reset that belongs to
  // the revive.
  if (Fighter::IsResurrectionEnabled) return;
  Analytics::LogLevelStarted(std::to_string(GetLevelID(level)), BarSpeedParameters());
}

void AnalyticsEvents::LogLevelSucceeded(int level) {
  Analytics::LogLevelSucceeded(std::to_string(GetLevelID(level)), 0, BarSpeedParameters());
}

void AnalyticsEvents::LogLevelFailed(int level) {
  Analytics::LogLevelFailed(std::to_string(GetLevelID(level)), 0, BarSpeedParameters());
}

void AnalyticsEvents::LogResurrected(int level) {
  AnalyticsParameters p;
  p["round_level_id"] = GetLevelID(level);
  Analytics::LogEvent("player_resurrection", p);
}

void AnalyticsEvents::LogCharacterEquip(int characterID) {
  AnalyticsParameters p;
  // The event's argument is the character and not a level, so the level comes from the cache; the
  // two upgrade handlers do the same.
  p["round_level_id"] = GetLevelID(Attributes::ProgressLevelCache());
  p["character_id"] = characterID;
  Analytics::LogEvent("character_equip", p);
}

void AnalyticsEvents::LogHealthUpgraded(int upgradedTo) {
  AnalyticsParameters p;
  p["round_level_id"] = GetLevelID(Attributes::ProgressLevelCache());
  p["upgraded_to"] = upgradedTo;
  Analytics::LogEvent("health_upgrade", p);
}

void AnalyticsEvents::LogPowerUpgraded(int upgradedTo) {
  AnalyticsParameters p;
  p["round_level_id"] = GetLevelID(Attributes::ProgressLevelCache());
  p["upgraded_to"] = upgradedTo;
  Analytics::LogEvent("power_upgrade", p);
}

namespace {
const engine::Registration<AnalyticsEvents> kAnalyticsEvents("AnalyticsEvents",
                                                             [](auto& t) { t.template Base<BrioBase>(); });
}  // namespace

}  // namespace game
