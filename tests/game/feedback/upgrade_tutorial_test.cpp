// The upgrade tutorial: on which levels and with which coins it shows, which glow it lights, how a
// purchase moves the glow on or ends it, the first touch ending it with the prompt back, the shadow's
// fade in real time, and switching itself off for good.
#include "engine/ui/canvas.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/game_settings.h"
#include "game/feedback/text_trigger.h"
#include "game/feedback/tutorials.h"

namespace game {
namespace {

using testing::CombatTest;

class UpgradeTutorialTest : public CombatTest {
 protected:
  void SetUp() override { MakeFight(); }
  void TearDown() override { GameLoop::ResetStatics(); }

  // The purchased levels and the coins, then a fresh tutorial enabled (with the tunable on) and a
  // round of `level` reset.
  void Start(int level, int health, int power, int coins, bool setting = true) {
    if (root) {
      root->SetActive(false);  // its subscriptions go at once
      world.Destroy(*root);
    }
    GameSettings.ShowUpgradeTutorial = setting;
    Attributes::SetHealthLevel(health);
    Attributes::SetPowerLevel(power);
    player->fighterData->attributes.healthLevel = health;  // the fighter took the stored levels when made
    player->fighterData->attributes.powerLevel = power;
    testing::SetCoins(coins);
    testing::SetProgressLevel(level);
    root = &world.CreateObject("Tutorial");
    root->SetActive(false);
    shadow = &world.CreateObject("Shadow", &root->transform());
    shadow->AddComponent<engine::CanvasGroup>().alpha = 0.0f;
    shadow->SetActive(false);
    healthGlow = &world.CreateObject("HealthGlow", &root->transform());
    healthGlow->SetActive(false);
    powerGlow = &world.CreateObject("PowerGlow", &root->transform());
    powerGlow->SetActive(false);
    prompt = &world.CreateObject("TapToFight", &root->transform());
    prompt->transform().SetLocalScale(engine::Vec3(0.0f));
    prompt->AddComponent<TextTrigger>();
    tutorial = &root->AddComponent<Tutorials>();
    tutorial->bottomShadow = shadow;
    tutorial->healthUpgradeGlow = healthGlow;
    tutorial->powerUpgradeGlow = powerGlow;
    tutorial->tapToFight = prompt;
    root->SetActive(true);
    Events::RoundReset(level);  // the fighter data takes the levels, then the tutorial looks
  }
  // "H" the health glow, "P" the power glow, "-" none; "+" when the tutorial is shown.
  std::string Glows() const {
    std::string s = healthGlow->ActiveSelf() ? "H" : "";
    if (powerGlow->ActiveSelf()) s += "P";
    if (s.empty()) s = "-";
    return s + (tutorial->isShown ? "+" : "");
  }
  float ShadowAlpha() const { return shadow->GetComponent<engine::CanvasGroup>()->alpha; }

  engine::GameObject* root = nullptr;
  engine::GameObject* shadow = nullptr;
  engine::GameObject* healthGlow = nullptr;
  engine::GameObject* powerGlow = nullptr;
  engine::GameObject* prompt = nullptr;
  Tutorials* tutorial = nullptr;
};

// Prices: 50 x the level bought so far + 50, for each kind.
TEST_F(UpgradeTutorialTest, ItPointsAtAnAffordableUpgradeOnLevelsTwoToFourHealthFirst) {
  struct Case {
    const char* what;
    int level, health, power, coins;
    const char* glows;
    bool prompt;  // the tap-to-fight prompt still up
  };
  const Case cases[] = {
      {"level 1", 1, 0, 0, 1000, "-", true},
      {"nothing affordable", 2, 0, 0, 49, "-", true},
      {"a first health upgrade", 2, 0, 0, 50, "H+", false},
      {"health never bought, power already", 3, 0, 1, 50, "H+", false},
      {"health bought, dearer than the coins", 3, 1, 0, 60, "H+", false},
      {"health bought and affordable: power next", 4, 1, 0, 100, "P+", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.level, c.health, c.power, c.coins);
    EXPECT_EQ(Glows(), c.glows);
    EXPECT_EQ(prompt->ActiveSelf(), c.prompt);
    EXPECT_EQ(shadow->ActiveSelf(), !c.prompt);
  }
}

TEST_F(UpgradeTutorialTest, APurchaseMovesTheGlowOnOrEndsTheTutorialWithThePromptBack) {
  Start(2, 0, 0, 200);
  ASSERT_EQ(Glows(), "H+");
  Frames(20);
  EXPECT_EQ(ShadowAlpha(), 1.0f);

  player->fighterData->UpgradeHealth();  // 50 paid, power (50) still affordable
  EXPECT_EQ(Glows(), "P+");
  player->fighterData->UpgradePower();  // both bought once: the tutorial ends
  EXPECT_EQ(Glows(), "-");
  EXPECT_TRUE(prompt->ActiveSelf());
  Frames(30);
  EXPECT_EQ(ShadowAlpha(), 0.0f);
  EXPECT_FALSE(shadow->ActiveSelf());
  EXPECT_GT(prompt->transform().LocalScale().x, 0.9f) << "the prompt plays its appearance again";

  // The next round's reset switches it off for good.
  EXPECT_TRUE(tutorial->Armed());
  Events::RoundReset(2);
  EXPECT_FALSE(tutorial->Armed());
}

TEST_F(UpgradeTutorialTest, BuyingPowerFirstKeepsTheHealthGlowWhileHealthIsAffordable) {
  Start(3, 0, 0, 100);
  player->fighterData->UpgradePower();  // 50 left: health still affordable
  EXPECT_EQ(Glows(), "H+");
  Start(3, 0, 0, 50);
  player->fighterData->UpgradePower();  // nothing left for health: the tutorial ends
  EXPECT_EQ(Glows(), "-");
}

TEST_F(UpgradeTutorialTest, TheFirstTouchEndsItAndTheShadowFadesInRealTime) {
  world.time().timeScale = 0.0f;  // the round waits for its first touch
  Start(2, 0, 0, 100);
  Frames(5);
  EXPECT_GT(ShadowAlpha(), 0.2f);
  EXPECT_LT(ShadowAlpha(), 0.5f);
  Frames(15);
  EXPECT_EQ(ShadowAlpha(), 1.0f);

  GameLoop::IsGameStarted = true;
  Events::RoundBegin(0);
  EXPECT_EQ(Glows(), "-");
  EXPECT_TRUE(prompt->ActiveSelf()) << "back for the next round";
  EXPECT_EQ(prompt->transform().LocalScale().x, 0.0f) << "but not shown once the fight is on";
  Frames(20);
  EXPECT_FALSE(shadow->ActiveSelf());

  // A begin while it is not shown changes nothing.
  healthGlow->SetActive(true);
  Events::RoundBegin(0);
  EXPECT_TRUE(healthGlow->ActiveSelf());
}

TEST_F(UpgradeTutorialTest, ItStaysOffWithoutTheTunableOnceBothAreBoughtAndPastLevelFour) {
  Start(2, 0, 0, 100, false);
  EXPECT_EQ(Glows(), "-");
  EXPECT_FALSE(tutorial->Armed());

  Start(2, 1, 1, 1000);
  EXPECT_EQ(Glows(), "-");
  EXPECT_FALSE(tutorial->Armed()) << "both bought when enabled";

  Start(5, 0, 0, 1000);
  EXPECT_EQ(Glows(), "-");
  EXPECT_FALSE(tutorial->Armed()) << "level 5: off for good";
  Events::RoundReset(2);
  EXPECT_EQ(Glows(), "-");
}

}  // namespace
}  // namespace game
