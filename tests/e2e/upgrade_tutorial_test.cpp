// The fight's prompt and the upgrade tutorial in the real game, headless, through the real buttons:
// the tap-to-fight prompt pops in at the reset and goes with the first touch; on level 2 with coins
// to spend (and the tunable on) the tutorial hides it, dims the bottom and points at the health and
// then the power button, which a finger (the bot's) can press, and gives the prompt back at the end.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/in_game.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "game/bot/player_bot.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class UpgradeTutorialRun : public InGame {
 protected:
  void Start(int level, int coins) {
    store.SetInt("CoinAmount", coins);
    StartOptions options;
    options.settings = {"ShowUpgradeTutorial=1"};
    StartGame(level, 3, options, 60);
  }
  bool Active(const char* path) {
    const engine::GameObject* o = world->Find(path);
    return o && o->ActiveInHierarchy();
  }
  float PromptScale() {
    const engine::GameObject* o = world->Find(kPrompt);
    return o ? o->transform().LocalScale().x : -1.0f;
  }
  void Tap(BotControl c) { InGame::Tap(c, 8.0f, 2, 30); }

  static constexpr const char* kPrompt = "Canvas/FightTexts/Fitted/TapToFight";
  static constexpr const char* kHealthGlow = "Canvas/UpgradePanel/Buttons/HealthGlow";
  static constexpr const char* kPowerGlow = "Canvas/UpgradePanel/Buttons/PowerGlow";
  static constexpr const char* kShadow = "Canvas/UpgradeTutorial/BottomShadow";
};

TEST_F(UpgradeTutorialRun, OnLevelOneThePromptAsksForTheTapAndGoesWithIt) {
  Start(1, 1000);
  EXPECT_GT(PromptScale(), 0.9f);
  EXPECT_FALSE(Active(kHealthGlow) || Active(kPowerGlow) || Active(kShadow));
  Tap(BotControl::Screen);
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_EQ(PromptScale(), 0.0f);
}

TEST_F(UpgradeTutorialRun, OnLevelTwoItPointsAtTheButtonsTheBotCanPressAndGivesThePromptBack) {
  Start(2, 100);
  EXPECT_TRUE(Active(kHealthGlow));
  EXPECT_FALSE(Active(kPowerGlow));
  EXPECT_TRUE(Active(kShadow));
  EXPECT_FALSE(Active(kPrompt));

  Tap(BotControl::UpgradeHealth);  // the glow and the shadow leave the button to the finger
  EXPECT_EQ(store.GetInt("HealthLevel"), 1);
  EXPECT_FALSE(Active(kHealthGlow));
  EXPECT_TRUE(Active(kPowerGlow));
  Tap(BotControl::UpgradePower);
  EXPECT_EQ(store.GetInt("PowerLevel"), 1);
  EXPECT_FALSE(Active(kPowerGlow));
  EXPECT_FALSE(Active(kShadow)) << "faded out";
  EXPECT_TRUE(Active(kPrompt));
  EXPECT_GT(PromptScale(), 0.9f);

  Tap(BotControl::Screen);
  EXPECT_TRUE(GameLoop::IsGameStarted);
}

}  // namespace
}  // namespace game
