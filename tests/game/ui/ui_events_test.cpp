// The attack buttons' handler: what PlayerInputDecided carries under each control scheme.
#include "game/ui/ui_events.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "support/event_recorder.h"

namespace game {
namespace {

// Drives the attack button handler with raw button values and reads back what the
// PlayerInputDecided event carried. The event hub and the game settings are global, so they are
// reset around each test and one test's play scheme cannot reach the next.
class UIEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events::Reset();
    FillGameSettings();
  }
  void TearDown() override {
    Events::Reset();
    ResetGameSettings();
  }
  engine::World world;
  EventRecorder recorder;
  UIEvents& events = world.CreateObject("UI").AddComponent<UIEvents>();
};

TEST_F(UIEventsTest, ButtonsPassTheirValueUnlessTheSchemeHasOneAttackButton) {
  for (PlayType scheme : {PlayType::FullButtons, PlayType::ButtonsWithAutoGuard, PlayType::NoButtons}) {
    GameSettings.FightPlayType = scheme;
    for (int value : {1, 2, -1, 3}) events.Button(value);
    EXPECT_EQ(recorder.Values("PlayerInputDecided"), (std::vector<int>{1, 2, -1, 3})) << int(scheme);
    recorder.Clear();
  }

  GameSettings.FightPlayType = PlayType::SingleAttackAndGuard;
  // 7 and -1 can never pass as a tap (1) or a hold (2). An even choice averages 200 of each with a
  // deviation of 10, so 160 leaves four deviations of room.
  for (int i = 0; i < 400; ++i) events.Button(i % 2 ? -1 : 7);
  int taps = 0, holds = 0;
  for (int v : recorder.Values("PlayerInputDecided")) {
    ASSERT_TRUE(v == 1 || v == 2) << v;
    (v == 1 ? taps : holds) += 1;
  }
  EXPECT_EQ(taps + holds, 400);
  EXPECT_GT(taps, 160);
  EXPECT_GT(holds, 160);
}

}  // namespace
}  // namespace game
