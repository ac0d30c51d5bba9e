// The arena's intro in the real game: it opens the level with the fighters performing under the
// intro's camera, a tap hands over to the round at once (the intro ends inside the round's begin),
// left alone it ends by itself and the fight camera takes over, and a bonus level opens without it.
// And the portrait cameras: the real renderer draws each fighter's head into its HUD portrait.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <memory>

#include "e2e/game_run.h"
#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/camera_rig/camera_brain.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class ArenaIntro : public InGame {
 protected:
  void Start(int level) { StartGame(level, 7, {}, 0); }
  void TapScreen() {
    ASSERT_TRUE(hands->CanReach(BotControl::Screen));
    hands->Press(BotControl::Screen);
    Frames(3);
    hands->Release(BotControl::Screen);
    Frames(3);
  }
  std::string LiveCamera() const {
    const engine::GameObject* main = world->Find("Main Camera");
    const engine::CameraBrain* brain = main ? main->GetComponent<engine::CameraBrain>() : nullptr;
    const engine::CameraRig* rig = brain ? brain->LiveRig() : nullptr;
    return rig ? rig->gameObject().Name() : "<none>";
  }
  bool IntroActive() const {
    const engine::GameObject* intro = world->Find("Intro");
    return intro && intro->ActiveSelf();
  }
  bool WearsPlayer() const {
    const engine::GameObject* actor = world->Find("Intro/IntroPlayer");
    return actor && Fighter::Player && Fighter::Player->transform().ChildCount() == 0 &&
           actor->transform().ChildCount() > 0;
  }
};

TEST_F(ArenaIntro, TheIntroOpensTheLevelAndATapHandsOverToTheRound) {
  engine::LogCapture log;
  Start(1);
  Frames(30);
  EXPECT_FALSE(log.Contains("refused")) << log.All();
  EXPECT_FALSE(log.Contains("Load failed")) << log.All();
  EXPECT_EQ(events.Count("TimeLineBegin"), 1);
  EXPECT_TRUE(IntroActive());
  EXPECT_TRUE(WearsPlayer());
  EXPECT_FALSE(Fighter::Player->animator->Enabled());
  EXPECT_EQ(LiveCamera(), "IntroCam");
  EXPECT_NEAR(world->time().timeScale, 0.9f, 1e-4f);

  TapScreen();
  EXPECT_EQ(events.Names({"RoundBegin", "TimeLineEnded"}), (std::vector<std::string>{"RoundBegin", "TimeLineEnded"}));
  EXPECT_FALSE(IntroActive());
  EXPECT_FALSE(WearsPlayer());
  EXPECT_TRUE(Fighter::Player->animator->Enabled());
  EXPECT_TRUE(Fighter::Opponent->animator->Enabled());
  EXPECT_FLOAT_EQ(world->time().timeScale, 1.0f);
  Frames(60);
  EXPECT_EQ(LiveCamera(), "FightCam");
  EXPECT_TRUE(GameLoop::IsGameStarted);
}

TEST_F(ArenaIntro, LeftAloneTheIntroEndsByItselfAndTheFightCameraFramesThePlayer) {
  Start(1);
  Frames(60 * 7);
  EXPECT_EQ(events.Count("TimeLineEnded"), 1);
  EXPECT_EQ(events.Count("RoundBegin"), 0) << "the round waits for its tap";
  EXPECT_FALSE(IntroActive());
  EXPECT_FALSE(WearsPlayer());
  EXPECT_EQ(LiveCamera(), "FightCam");
  const engine::GameObject* fightCam = world->Find("FightCam");
  ASSERT_TRUE(fightCam);
  EXPECT_EQ(fightCam->GetComponent<engine::CameraRig>()->follow.Get(), &Fighter::Player->gameObject());
  TapScreen();
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_EQ(events.Count("TimeLineEnded"), 1) << "nothing more to end";
}

TEST_F(ArenaIntro, ABonusLevelOpensWithoutTheIntro) {
  Start(4);
  Frames(30);
  EXPECT_EQ(events.Count("TimeLineBegin"), 0);
  EXPECT_FALSE(IntroActive());
  EXPECT_FALSE(WearsPlayer());
  EXPECT_EQ(LiveCamera(), "FightCam");
}

// The portraits sit at the health bars' outer ends (canvas 52-144 across, 97-189 down from the top,
// half that in the 540 x 960 screenshot). Each must show its camera's clear colour round a head:
// the camera drew into the render target the HUD's image shows.
TEST(Portraits, TheRealRendererDrawsEachFightersHeadIntoItsHudPortrait) {
  testsupport::TempDir dir;
  const std::string shot = dir / "shot.png";
  const e2e::GameRun run =
      e2e::RunGame({"--headless", "--frames", "30", "--data-dir", dir / "data", "--screenshot", shot}, dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 3);
  ASSERT_TRUE(pixels);
  ASSERT_EQ(w, 540);
  struct Share {
    float clear = 0.0f, figure = 0.0f;
  };
  auto share = [&](int x0) {
    Share s;
    int n = 0;
    for (int y = 50; y < 92; ++y)
      for (int x = x0; x < x0 + 42; ++x, ++n) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        const auto near = [&](int r, int g, int b) {
          return std::abs(p[0] - r) < 14 && std::abs(p[1] - g) < 14 && std::abs(p[2] - b) < 14;
        };
        if (near(0x3a, 0x2f, 0x5c)) s.clear += 1.0f;
        else if (!near(0x1b, 0x16, 0x26)) s.figure += 1.0f;
      }
    s.clear /= float(n);
    s.figure /= float(n);
    return s;
  };
  const Share player = share(28), opponent = share(w - 70);
  stbi_image_free(pixels);
  EXPECT_GT(player.clear, 0.1f);
  EXPECT_GT(player.figure, 0.3f) << "the player's head";
  EXPECT_GT(opponent.clear, 0.1f);
  EXPECT_GT(opponent.figure, 0.3f) << "the opponent's head";
}

}  // namespace
}  // namespace game
