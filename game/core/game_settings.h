// The game's tunables: one static record, filled at start-up with fixed values and the two A/B
// groups of the publisher's services, then only read. Not persisted. Before the filling every field
// reads zero or false (a PlayType of 0 is no scheme at all); the game's start-up fills it before the
// first scene loads, and the analytics component fills it again (with the same values) when created.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

// The A/B tests the game asks the publisher's services about, each with its groups (0 is the
// control group). The command line's --ab accepts these only.
struct AbTestInfo {
  const char* name;
  int32_t groups;
};
inline constexpr AbTestInfo kAbTests[] = {{"adaptive_difficulty", 2}, {"use_minions", 2}};

// The control scheme.
enum class PlayType : int32_t {
  FullButtons = 1,           // attack and guard buttons; the player guards by hand
  ButtonsWithAutoGuard = 2,  // attack buttons; guarding is automatic
  SingleAttackAndGuard = 3,  // one attack button (a random attack) and a guard button
  NoButtons = 4,             // no buttons; a touch's end makes a random attack; guarding is automatic
};

struct GameSetting {
  int32_t AdInterval = 0;  // rounds between interstitials; -1 switches them off for the run
  int32_t AdBegin = 0;     // interstitials only above this progress level
  float HitPowerMultiply = 0.0f;
  float OpponentPowerMultiply = 0.0f;
  bool UseEntryAnim = false;
  bool ShowUpgradeTutorial = false;
  bool UseFastTurn = false;  // never set
  bool CutLastCombo = false;
  int32_t BeginScene = 0;
  int32_t BeginOpponent = 0;  // never set, never read
  bool UseEquipmentChangeInStages = false;
  bool ShowButtonTutorials = false;
  bool ShowAltUI = false;
  int32_t OpponentDifficulty = 0;
  PlayType FightPlayType = PlayType(0);
  float FightSpeed = 0.0f;
  bool SetEasierOnLost = false;  // A/B test "adaptive_difficulty", group 1
  bool EvenEasier = false;
  bool EnableNewSoundEffects = false;
  bool FinishHimBeforeDie = false;
  bool UseMinions = false;  // A/B test "use_minions", group 1
};

// The one record.
extern GameSetting GameSettings;

// Stores the start-up values and the two A/B groups (asked of the publisher's services). Every run
// stores the same values.
void FillGameSettings();
// Test fixtures: every field back to zero or false, as before the filling.
void ResetGameSettings();

// True when guarding is automatic: ButtonsWithAutoGuard or NoButtons.
bool IsAutoGuardActive();
// 60 frames per second with 4x anti-aliasing on a capable device, else 30 without.
void SetFPSCap();
// Sets one integer or switch tunable by its name ("BeginScene", "AdInterval", "UseMinions" with
// 0 or 1, "FightPlayType" with a PlayType value, ...) after the filling: the developer's way to try a
// variant (the runners' --setting, --controls). False, changing nothing, for a name that is no such
// tunable or a FightPlayType that is no scheme.
bool SetGameSetting(std::string_view name, int32_t value);
// Whether SetGameSetting knows the name.
bool IsGameSettingName(std::string_view name);
// Whether the value is a control scheme (1 to 4).
bool IsPlayType(int32_t value);
// "FullButtons", "ButtonsWithAutoGuard", "SingleAttackAndGuard", "NoButtons" ("none" for another value).
const char* PlayTypeName(PlayType type);
// Settings that every later filling applies again after its own values (the runners' --setting):
// the filling may run more than once a run (the analytics component fills too).
void SetGameSettingOverrides(std::vector<std::pair<std::string, int32_t>> overrides);
// One more such setting (replacing an earlier one of the same name): the debug overlay's choice.
void AddGameSettingOverride(std::string name, int32_t value);
// False on a known low battery (strictly between 0 and 0.1) or under 2048 MB of memory; otherwise
// whether the OS API level is above 23.
bool IsPerformanceGoodEnough();
// The device's Android API level (on desktop a setting of the device queries).
int32_t GetSDKLevel();

}  // namespace game
