// The real game inside the test's process, for end-to-end suites that play it through its own
// buttons: the start-up scene on a memory store, a headless clock, the bot's fingers and a record of
// the hub's events. A suite derives from InGame and adds what it looks at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"

namespace game {

class InGame : public ::testing::Test {
 protected:
  void SetUp() override { ResetStaticState(); }
  void TearDown() override { StopGame(); }

  // Starts the game (again, if one runs) at `level` with the world's seed `seed`; `options` gives
  // everything but the store and the save folder. Then lets `settleFrames` frames pass.
  void StartGame(int level, uint64_t seed, StartOptions options = {}, int settleFrames = 30) {
    StopGame();
    store.SetInt("ProgressLevel", level);
    world = std::make_unique<engine::World>(engine::WorldOptions{"", seed});
    options.store = &store;
    options.saveFolder = dir.Path();
    ASSERT_TRUE(game::Start(*world, options));
    hands = std::make_unique<EngineBotHands>(*world);
    Frames(settleFrames);
  }
  void StopGame() {
    hands.reset();
    world.reset();
    ResetStaticState();
  }

  void Frames(int n) { clock.Run(*world, n); }
  // Runs frames until `done` holds, for at most `seconds` of game time; whether it came to hold.
  bool WaitFor(const std::function<bool()>& done, float seconds = 8.0f) {
    for (int i = 0; i < int(seconds * 60.0f) && !done(); ++i) Frames(1);
    return done();
  }
  // A finger's tap on the control once it is up (within `seconds`), held `held` frames and followed
  // by `after` more.
  void Tap(BotControl c, float seconds = 8.0f, int held = 2, int after = 2) {
    ASSERT_TRUE(WaitFor([&] { return hands->CanReach(c); }, seconds)) << EngineBotHands::NameOf(c) << " is not up";
    hands->Press(c);
    Frames(held);
    hands->Release(c);
    Frames(after);
  }

  testsupport::TempDir dir;
  engine::MemoryStore store;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<EngineBotHands> hands;
  platform::headless::HeadlessClock clock;
  EventRecorder events;
};

}  // namespace game
