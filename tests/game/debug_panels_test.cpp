// The game's overlay panels and hook: the time-scale slider stops the running time changes and sets
// the scale through the time control, and the hub panel lists the raises it saw, newest first.
#include "engine/debug/debug_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/time_control.h"
#include "game/game.h"

namespace game {
namespace {

struct TextUi final : engine::DebugUi {
  std::vector<std::string> lines;
  void Text(std::string_view line) override { lines.emplace_back(line); }
  void Separator() override {}
  std::string click;  // the button that is clicked in this draw
  bool Button(std::string_view label) override {
    lines.emplace_back(label);
    return label == click;
  }
  bool Checkbox(std::string_view, bool&) override { return false; }
  bool Slider(std::string_view, float&, float, float) override { return false; }
};

class GameDebugPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStaticState();
    InstallDebugPanels();
  }
  void TearDown() override {
    RemoveDebugPanels();
    ResetStaticState();
  }
  std::vector<std::string> Draw(const std::string& title, const std::string& click = "") {
    TextUi ui;
    ui.click = click;
    engine::DebugPanels::ForEach([&](const std::string& t, const engine::DebugPanels::Draw& draw) {
      if (t == title) draw(ui);
    });
    return ui.lines;
  }
  engine::World world;
};

TEST_F(GameDebugPanels, TheSliderStopsRunningChangesAndSetsTheScaleThroughTheTimeControl) {
  world.CreateObject("Time").AddComponent<TimeController>();
  world.Frame(1.0f / 60.0f);
  TimeControl::SmoothChangeTimeScale(0.1f, 0.5f, TimeControl::ControlType::Immediate, false, 0.0f);
  world.Frame(1.0f / 60.0f);
  ASSERT_TRUE(TimeControl::instance->working);
  ASSERT_TRUE(engine::DebugPanels::RequestTimeScale(0.5f));
  EXPECT_FALSE(TimeControl::instance->working);
  for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(world.time().timeScale, 0.5f);  // no change routine moved it on
  EXPECT_FLOAT_EQ(world.time().fixedDeltaTime, 0.5f * TimeController::kFixedStepAtScaleOne);
}

TEST_F(GameDebugPanels, TheHubPanelListsTheLastRaisesNewestFirst) {
  EXPECT_EQ(Draw("Hub events").back(), "no event raised yet");
  world.Frame(1.0f / 60.0f);
  Events::PlayerHit(2);
  Events::RoundBegin(0);
  const std::vector<std::string> lines = Draw("Hub events");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("RoundBegin 0"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("PlayerHit 2"), std::string::npos) << lines[1];
  EXPECT_FALSE(Draw("Advertisements").empty());
  EXPECT_FALSE(Draw("A/B tests").empty());
}

TEST_F(GameDebugPanels, TheControlsPanelStartsTheGameAfreshWithTheSchemeChosen) {
  FillGameSettings();
  EXPECT_EQ(Draw("Controls").front(), "scheme: FullButtons");
  Draw("Controls", "play NoButtons");
  EXPECT_EQ(GameSettings.FightPlayType, PlayType::NoButtons);
  EXPECT_TRUE(world.SceneLoadPending()) << "the start-up scene again";
  FillGameSettings();  // as the analytics component of the new start does
  EXPECT_EQ(GameSettings.FightPlayType, PlayType::NoButtons);
  EXPECT_EQ(Draw("Controls").front(), "scheme: NoButtons");
}

}  // namespace
}  // namespace game
