// What the combat tests share: a world, the run-long statics of the game reset before and after
// each test (game::ResetStaticState), and a log of every hub event raised ("PlayerHit:1").
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/combat/bar_panel.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/power_bar_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/time_control.h"
#include "game/feedback/combo_count_ui.h"
#include "game/flow/game_loop.h"

namespace game::testing {

class EventLog {
 public:
  EventLog() { IntEvent::SetObserver(&EventLog::Note, this); }
  ~EventLog() { IntEvent::SetObserver(nullptr, nullptr); }
  std::vector<std::string> Take() { return std::exchange(lines_, {}); }
  // The lines naming one of the given events, in order.
  std::vector<std::string> Only(std::initializer_list<const char*> names) const {
    std::vector<std::string> out;
    for (const std::string& l : lines_)
      for (const char* n : names)
        if (l.rfind(std::string(n) + ":", 0) == 0) out.push_back(l);
    return out;
  }
  int Count(const char* name) const { return int(Only({name}).size()); }

 private:
  static void Note(void* self, const IntEvent& e, int32_t v) {
    static_cast<EventLog*>(self)->lines_.push_back(std::string(e.Name()) + ":" + std::to_string(v));
  }
  std::vector<std::string> lines_;
};

// The settings the analytics component fills at start-up (both A/B tests in the control group).
void UseDefaultSettings();
// The round loop's reset: RoundRestart on a level restart, then RoundReset.
void ResetRound(bool levelRestart);
// Stores the level and fills the progress-level cache, as the round loop does when created.
void SetProgressLevel(int level);
int Coins();
void SetCoins(int coins);

enum class Role { Player, Opponent, Minion };

class CombatTest : public ::testing::Test {
 protected:
  CombatTest();
  ~CombatTest() override;

  // A fighter built the way the templates build one: an animator running the fighters' state
  // machine, its data and its controller, enabled together.
  FighterController& AddFighter(const std::string& name, Role role, const engine::Vec3& at = engine::Vec3(0.0f));
  // An arena path: a loop of radius 10 round the origin, on the object tagged "Path".
  void AddPath();
  // Both fighters on the path, each knowing the other, with the round reset and the fighters ready:
  // built in code, or from the real templates "PlayerPrefab/p0" and "OpponentPrefab/o1".
  void MakeFight(bool fromTemplates = false);
  void Frames(int n);
  // Runs frames until the condition holds or `seconds` of real time have passed.
  bool RunUntil(const std::function<bool()>& done, float seconds);

  engine::MemoryStore store_;
  engine::World world;
  EventLog log;
  FighterController* player = nullptr;
  FighterController* opponent = nullptr;
};

}  // namespace game::testing
