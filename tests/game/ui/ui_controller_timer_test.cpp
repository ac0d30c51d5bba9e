// The fight hint's timer routine: it counts real seconds, so slow motion (or a freeze) does not hold
// it back; it runs its action once, and a stopped one never runs it.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/ui/ui_controller.h"

namespace game {
namespace {

TEST(UIControllerTimer, RunsItsActionOnceAfterTheDelayInRealTimeWhateverTheTimeScale) {
  Events::Reset();
  for (const float scale : {1.0f, 0.1f, 0.0f}) {
    SCOPED_TRACE(scale);
    engine::World world;
    UIController& ui = world.CreateObject("UI").AddComponent<UIController>();
    world.time().timeScale = scale;
    int runs = 0;
    ui.prevTimerCo = ui.StartRoutine(ui.TimerCo(0.5f, [&] { ++runs; }));
    for (int i = 0; i < 28; ++i) world.Frame(1.0f / 60.0f);  // 0.47 s
    EXPECT_EQ(runs, 0);
    for (int i = 0; i < 4; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ui.prevTimerCo) << "a routine that has run is no longer pending";
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 1);

    // A zero delay runs at once, at the start; a hidden hint's routine never runs.
    ui.StartRoutine(ui.TimerCo(0.0f, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
    ui.prevTimerCo = ui.StartRoutine(ui.TimerCo(0.2f, [&] { ++runs; }));
    ui.HideTutorial(0);
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_EQ(runs, 2);
  }
  Events::Reset();
}

}  // namespace
}  // namespace game
