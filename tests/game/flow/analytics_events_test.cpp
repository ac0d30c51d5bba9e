// The analytics reporter: level ids, the calls each hub event makes with their parameters, the
// revive that is not a new start, and one reporter per run.
#include "game/flow/analytics_events.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/combat/fighter.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/player_prefs.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"

namespace game {
namespace {

// Checks what the analytics reporter sends by driving it the way the game does, through hub events
// and GameLoop::ResetRound, and never calling its reporting directly. An observer on an offline
// publisher turns each analytics call into one line of text in calls, so a test compares the whole
// sequence, including order and absence of extra calls. The level comes from AtLevel and the speed
// level from the in-memory store, so both must be set before the event that reports them.
class AnalyticsEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStaticState();
    SetPlayerPrefs(&store);
    auto publisher = std::make_unique<OfflinePublisher>(OfflinePublisherOptions{});
    publisher->SetObserver([this](std::string_view kind, const nlohmann::json& fields) {
      if (kind != "analytics") return;
      // A line reads as call, then level id or event name, then name=value pairs. The JSON object
      // iterates its keys in sorted order, which is why character_id comes before round_level_id
      // in the expected text.
      std::string line = fields["call"].get<std::string>() + " " +
                         (fields.contains("levelID") ? fields["levelID"] : fields["eventName"]).get<std::string>();
      for (const auto& [name, value] : fields["parameters"].items()) line += " " + name + "=" + value.dump();
      calls.push_back(line);
    });
    SetPublisher(std::move(publisher));
    world.CreateObject("Analytics").AddComponent<AnalyticsEvents>();
  }
  void TearDown() override { ResetStaticState(); }
  void AtLevel(int level) {
    // The value read back is dropped; the read is made for its effect on the cached level, which
    // upgrade and equip reports use.
    Attributes::SetProgressLevel(level);
    Attributes::ProgressLevel();
  }

  engine::MemoryStore store;
  engine::World world;
  std::vector<std::string> calls;
};

TEST_F(AnalyticsEventsTest, ALevelsIdIsItsNumberTimesAThousandAndOne) {
  EXPECT_EQ(AnalyticsEvents::GetLevelID(1), 1001);
  EXPECT_EQ(AnalyticsEvents::GetLevelID(12), 12001);
  // 3000000 x 1000 + 1 is 3000000001, above the 32-bit limit of 2147483647, so the id is held at
  // that limit.
  EXPECT_EQ(AnalyticsEvents::GetLevelID(3000000), std::numeric_limits<int32_t>::max()) << "never wraps round";
}

TEST_F(AnalyticsEventsTest, LevelCallsCarryTheEventsLevelAndTheStoredSpeedLevel) {
  store.SetInt("BarSpeedLevel", 4);
  AtLevel(3);
  GameLoop::ResetRound(false);
  Events::PlayerWin(3);
  AtLevel(4);
  GameLoop::ResetRound(false);
  // Lowered between a start and its failure: the failure reports 3, not the 4 its start carried,
  // so the value is read at each call.
  store.SetInt("BarSpeedLevel", 3);
  GameLoop::ResetRound(true);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "LogLevelStarted 3001 bar_speed_level=4", "LogLevelSucceeded 3001 bar_speed_level=4",
                       "LogLevelStarted 4001 bar_speed_level=4", "LogLevelFailed 4001 bar_speed_level=3",
                       "LogLevelStarted 4001 bar_speed_level=3"}));
}

// The revive itself (its advertisement and button) is not built yet; this is its road through the
// hub: the revive event, then the round reset with the revive pending.
TEST_F(AnalyticsEventsTest, ARevivedRoundIsNoNewStartAndItsWinSucceedsTheSameLevel) {
  AtLevel(7);
  Events::PlayerResurrected(7);
  Fighter::IsResurrectionEnabled = true;
  GameLoop::ResetRound(false);
  Fighter::IsResurrectionEnabled = false;
  // The store holds no speed level here, hence the 0 in the expected line.
  Events::PlayerWin(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"LogEvent player_resurrection round_level_id=7001",
                                             "LogLevelSucceeded 7001 bar_speed_level=0"}));
}

TEST_F(AnalyticsEventsTest, UpgradesAndEquipsReportTheCachedLevelAndTheEventsValue) {
  AtLevel(9);
  Events::PlayerHealthUpgraded(2);
  Events::PlayerPowerUpgraded(5);
  Events::CharacterEquip(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"LogEvent health_upgrade round_level_id=9001 upgraded_to=2",
                                             "LogEvent power_upgrade round_level_id=9001 upgraded_to=5",
                                             "LogEvent character_equip character_id=3 round_level_id=9001"}));
}

TEST_F(AnalyticsEventsTest, TheRunHasOneReporterWhateverScenesBringAnother) {
  world.CreateObject("AnotherScenesAnalytics").AddComponent<AnalyticsEvents>();
  // The frame lets the surplus reporter go before the reset; two live ones would log the start
  // twice.
  world.Frame(1.0f / 60.0f);
  AtLevel(2);
  GameLoop::ResetRound(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"LogLevelStarted 2001 bar_speed_level=0"}));
  std::vector<AnalyticsEvents*> all;
  world.FindObjectsOfType(all, true);
  EXPECT_EQ(all.size(), 1u);
}

}  // namespace
}  // namespace game
