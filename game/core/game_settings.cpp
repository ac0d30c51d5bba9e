// The tunables record, its filling, and the performance settings derived from the device.
#include "game/core/game_settings.h"

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "game/services/publisher_services.h"

namespace game {

GameSetting GameSettings;

namespace {
// A function-local static is built on first use, so overrides can be stored even before this
// file's other dynamic initializers would have run.
std::vector<std::pair<std::string, int32_t>>& Overrides() {
  static std::vector<std::pair<std::string, int32_t>> overrides;
  return overrides;
}
}  // namespace

void SetGameSettingOverrides(std::vector<std::pair<std::string, int32_t>> overrides) {
  Overrides() = std::move(overrides);
}

// Only edits the stored list; GameSettings itself changes at the next FillGameSettings. A known
// name keeps its position and takes the new value. The name is moved only after the comparisons
// that still need it.
void AddGameSettingOverride(std::string name, int32_t value) {
  auto& list = Overrides();
  for (auto& [n, v] : list)
    if (n == name) v = value;
  bool found = false;
  for (const auto& entry : list) found = found || entry.first == name;
  if (!found) list.emplace_back(std::move(name), value);
}

// Assigns field by field instead of starting from a fresh record, so fields not listed here, such
// as BeginOpponent, keep their current value.
void FillGameSettings() {
  GameSetting& s = GameSettings;
  s.AdInterval = 1;
  s.AdBegin = 5;
  s.HitPowerMultiply = 0.35f;
  s.OpponentPowerMultiply = 3.1f;
  s.CutLastCombo = true;
  s.UseEntryAnim = false;
  s.ShowUpgradeTutorial = false;
  s.BeginScene = 0;
  s.FightPlayType = PlayType::FullButtons;
  s.UseEquipmentChangeInStages = true;
  s.ShowButtonTutorials = false;
  s.OpponentDifficulty = 1;
  s.ShowAltUI = false;
  s.FightSpeed = 1.0f;
  // Only group 1 switches this on; any other answer, the control group 0 included, leaves it
  // false.
  s.SetEasierOnLost = Vantor::Analytics::Analytics::GetGroupForABTest("adaptive_difficulty") == 1;
  s.EvenEasier = true;
  s.EnableNewSoundEffects = true;
  s.FinishHimBeforeDie = true;
  s.UseMinions = Vantor::Analytics::Analytics::GetGroupForABTest("use_minions") == 1;
  // Must stay last so that overrides win: UseMinions overridden with 0 ends up false even in group
  // 1. The result is ignored, so an entry with an unknown name or an invalid scheme has no effect.
  for (const auto& [name, value] : Overrides()) SetGameSetting(name, value);
}

// Looks the name up in tables of member pointers and writes through the match. A new integer or
// switch tunable needs a row here to be settable; float fields such as FightSpeed have none and
// return false. Integers are stored without a range check.
bool SetGameSetting(std::string_view name, int32_t value) {
  GameSetting& s = GameSettings;
  struct Int {
    const char* name;
    int32_t GameSetting::*field;
  };
  struct Switch {
    const char* name;
    bool GameSetting::*field;
  };
  static const Int ints[] = {{"AdInterval", &GameSetting::AdInterval},
                             {"AdBegin", &GameSetting::AdBegin},
                             {"BeginScene", &GameSetting::BeginScene},
                             {"OpponentDifficulty", &GameSetting::OpponentDifficulty}};
  static const Switch switches[] = {{"UseEquipmentChangeInStages", &GameSetting::UseEquipmentChangeInStages},
                                    {"EnableNewSoundEffects", &GameSetting::EnableNewSoundEffects},
                                    {"ShowUpgradeTutorial", &GameSetting::ShowUpgradeTutorial},
                                    {"UseMinions", &GameSetting::UseMinions},
                                    {"UseEntryAnim", &GameSetting::UseEntryAnim},
                                    {"SetEasierOnLost", &GameSetting::SetEasierOnLost},
                                    {"ShowButtonTutorials", &GameSetting::ShowButtonTutorials}};
  if (name == "FightPlayType") {
    if (!IsPlayType(value)) return false;
    s.FightPlayType = PlayType(value);
    return true;
  }
  for (const Int& i : ints)
    if (name == i.name) {
      s.*(i.field) = value;
      return true;
    }
  for (const Switch& b : switches)
    if (name == b.name) {
      // Any nonzero value switches on, so 2 and -1 act like 1.
      s.*(b.field) = value != 0;
      return true;
    }
  return false;
}

// Tries a real write and then restores the saved record, so the accepted names cannot drift from
// SetGameSetting's. FightPlayType needs a valid scheme for the trial, since 0 would be refused and
// the name reported as unknown.
bool IsGameSettingName(std::string_view name) {
  GameSetting probe = GameSettings;
  const bool known = SetGameSetting(name, name == "FightPlayType" ? int32_t(PlayType::FullButtons) : 0);
  GameSettings = probe;
  return known;
}

// Relies on the schemes being consecutive, with FullButtons lowest and NoButtons highest; a scheme
// added outside that range needs these bounds changed.
bool IsPlayType(int32_t value) {
  return value >= int32_t(PlayType::FullButtons) && value <= int32_t(PlayType::NoButtons);
}

const char* PlayTypeName(PlayType type) {
  switch (type) {
    case PlayType::FullButtons:
      return "FullButtons";
    case PlayType::ButtonsWithAutoGuard:
      return "ButtonsWithAutoGuard";
    case PlayType::SingleAttackAndGuard:
      return "SingleAttackAndGuard";
    case PlayType::NoButtons:
      return "NoButtons";
  }
  // Reached for values that are no scheme, such as the 0 held before the first filling.
  return "none";
}

// Clears the overrides as well, so the next filling yields its own values only.
void ResetGameSettings() {
  GameSettings = GameSetting{};
  Overrides().clear();
}

bool IsAutoGuardActive() {
  return GameSettings.FightPlayType == PlayType::ButtonsWithAutoGuard ||
         GameSettings.FightPlayType == PlayType::NoButtons;
}

void SetFPSCap() {
  engine::World* world = engine::World::CurrentOrNull();
  // Without a current world nothing is stored, so the call must be repeated once one exists.
  if (!world) return;
  const bool good = IsPerformanceGoodEnough();
  world->time().targetFrameRate = good ? 60 : 30;
  world->time().antiAliasing = good ? 4 : 0;
}

bool IsPerformanceGoodEnough() {
  const engine::DeviceInfo& device = engine::Device();
  const float battery = device.BatteryLevel();
  // A reading of exactly 0 does not count as low: 0.05 fails here, while 0 and 0.1 go on to the
  // next tests.
  if (battery > 0.0f && battery < 0.1f) return false;
  // 0 is "unknown": a machine that cannot say is not taken for a small one.
  const int memory = device.SystemMemoryMB();
  if (memory > 0 && memory < 2048) return false;
  // Level 23 is refused and 24 passes, provided the battery and memory tests did not already
  // decide.
  return GetSDKLevel() > 23;
}

int32_t GetSDKLevel() { return engine::Device().ApiLevel(); }

}  // namespace game
