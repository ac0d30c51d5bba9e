// The screens between rounds in the real game, headless, through their real buttons: the win screen's
// reward and its claim (an advertisement watched or refused), the unlock-progress screen and the next
// level; the upgrade panel's purchases for coins and for advertisements; the loss screen's revival and
// retry; the top bar's settings and shop panels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/in_game.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/game_settings.h"
#include "game/core/settings_controller.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"
#include "game/services/publisher_services.h"
#include "game/ui/ui_animation_item.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_events.h"
#include "support/event_recorder.h"

namespace game {
namespace {

class Screens : public InGame {
 protected:
  void Start(int level, int coins, const char* ads = "grant") {
    store.SetInt("CoinAmount", coins);
    StartOptions options;
    options.ads = ads;
    StartGame(level, 3, options);
  }
  void Ads(AdPolicy policy) {
    auto* offline = dynamic_cast<OfflinePublisher*>(&Publisher());
    ASSERT_NE(offline, nullptr);
    offline->SetPolicy(policy);
  }
  UIController& Ui() { return *UIController::Instance; }
  std::string TextAt(const char* path) {
    const engine::GameObject* o = world->Find(path);
    const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? std::string(t->text) : "<no text at " + std::string(path) + ">";
  }
  bool Active(const char* path) {
    const engine::GameObject* o = world->Find(path);
    return o && o->ActiveInHierarchy();
  }
  // A finger on the button at `path`, where it shows (a panel over it would take the touch).
  void TapPath(const char* path) {
    engine::GameObject* o = world->Find(path);
    ASSERT_NE(o, nullptr) << path;
    const engine::Vec2 at = engine::SpaceOf(*o).ScreenRect().Center();
    const engine::Graphic* hit = world->GetSystem<engine::EventSystem>().Raycast(at);
    ASSERT_TRUE(hit && engine::EventSystem::ButtonFor(*hit) == o->GetComponent<engine::Button>())
        << path << " is covered or not up";
    auto& input = world->GetSystem<engine::InputSystem>();
    input.FeedTouch(0, engine::TouchPhase::Began, at);
    Frames(2);
    input.FeedTouch(0, engine::TouchPhase::Ended, at);
    Frames(2);
  }
  // The round begins and ends at once with the opponent's knock-out (won) or the player's.
  void FightAndEnd(bool won) {
    Tap(BotControl::Screen);
    Frames(20);
    ASSERT_TRUE(GameLoop::IsGameStarted);
    FighterController& fallen = won ? *Fighter::Opponent : *Fighter::Player;
    fallen.GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
    fallen.Die(true);
    Frames(2);
  }
  FighterData& PlayerData() { return *Fighter::Player->fighterData; }
};

// Winning level 3 pays 300 at once (the top bar keeps the old total); the claim bar settles on a
// multiplier, a watched advertisement pays (m - 1) x 300 more and the unlock screen shows m x 300;
// its continue goes to level 4, and the top bar catches up.
TEST_F(Screens, AWatchedClaimMultipliesTheWinAndContinueLeadsToTheNextLevel) {
  Start(3, 40);
  EXPECT_EQ(TextAt("Canvas/TopBar/Level/Text"), "LEVEL 3");
  EXPECT_EQ(TextAt("Canvas/TopBar/Coins/Text"), "40");
  FightAndEnd(true);
  EXPECT_EQ(store.GetInt("CoinAmount"), 340) << "the reward is paid at the knock-out";
  ASSERT_TRUE(WaitFor([&] { return Ui().WinShown(); }));
  EXPECT_EQ(Ui().coinText->text, "40") << "the counter waits for the next round";
  EXPECT_FALSE(Active("Canvas/TopBar")) << "the win screen stands alone";
  EXPECT_EQ(TextAt("Canvas/WinScreen/Claim/NoThanksBtn/NoThanksText"), "300");
  EXPECT_EQ(TextAt("Canvas/WinScreen/Reward/Amount"), "+300");

  events.Clear();
  Tap(BotControl::ClaimMore);
  EXPECT_FALSE(hands->CanReach(BotControl::ClaimMore)) << "one claim at a time";
  ASSERT_TRUE(WaitFor([&] { return Ui().UnlockShown(); }));
  const int m = Ui().multiplier;
  ASSERT_GE(m, 2);
  ASSERT_LE(m, 5);
  EXPECT_EQ(store.GetInt("CoinAmount"), 40 + m * 300);
  EXPECT_EQ(events.Values("CoinEarned").size(), 1u);
  EXPECT_EQ(events.Count("RewardedAdSucceeed"), 1);
  EXPECT_EQ(TextAt("Canvas/UnlockScreen/UX/GetCurrent/GainedReward/CoinAmountText"), std::to_string(m * 300));
  EXPECT_FALSE(Ui().WinShown());
  // Level 3 won: the next character is three quarters of the way.
  EXPECT_EQ(TextAt("Canvas/UnlockScreen/UX/Progress/Percent"), "75%");

  events.Clear();
  Tap(BotControl::Continue);
  EXPECT_EQ(events.Values("RoundReset"), (std::vector<int>{4}));
  EXPECT_EQ(store.GetInt("ProgressLevel"), 4);
  EXPECT_EQ(events.Count("OpponentHealthUpgraded"), 1);
  EXPECT_EQ(events.Count("OpponentPowerUpgraded"), 1);
  EXPECT_EQ(TextAt("Canvas/TopBar/Level/Text"), "LEVEL 4");
  EXPECT_EQ(TextAt("Canvas/TopBar/Coins/Text"), std::to_string(40 + m * 300));
  EXPECT_FALSE(Ui().UnlockShown());
  Tap(BotControl::Screen);
  EXPECT_TRUE(GameLoop::IsGameStarted);
}

// A claim whose advertisement is refused pays nothing and leaves the win screen up, its claim open
// again; the plain reward then leads on with R alone.
TEST_F(Screens, ARefusedClaimLeavesTheWinScreenAndPaysNothingMore) {
  Start(3, 0, "deny");
  FightAndEnd(true);
  ASSERT_TRUE(WaitFor([&] { return Ui().WinShown(); }));
  events.Clear();
  Tap(BotControl::ClaimMore);
  Frames(120);
  EXPECT_TRUE(Ui().WinShown());
  EXPECT_FALSE(Ui().UnlockShown());
  EXPECT_EQ(store.GetInt("CoinAmount"), 300);
  EXPECT_EQ(events.Count("CoinEarned"), 0);
  EXPECT_EQ(events.Count("RewardedAdSucceeed"), 0);
  EXPECT_TRUE(hands->CanReach(BotControl::ClaimMore)) << "the claim may be tried again";

  Tap(BotControl::NoThanks);
  ASSERT_TRUE(WaitFor([&] { return Ui().UnlockShown(); }));
  EXPECT_EQ(TextAt("Canvas/UnlockScreen/UX/GetCurrent/GainedReward/CoinAmountText"), "300");
  Tap(BotControl::Continue);
  EXPECT_EQ(store.GetInt("ProgressLevel"), 4);
  EXPECT_EQ(store.GetInt("CoinAmount"), 300);
}

// The layout of the win screen: a stage's last level (or the default layout) shows "Extra" and hides
// the top bar; with the alternative layout another level keeps the top bar and shows "BGAlt".
TEST_F(Screens, TheWinScreenLayoutFollowsTheStageAndTheAlternativeSetting) {
  struct Case {
    int level;
    bool alt;
    bool extra;
  };
  for (const Case c : {Case{4, true, true}, Case{3, true, false}, Case{3, false, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.alt ? " alt" : ""));
    world.reset();
    ResetStaticState();
    Start(c.level, 0);
    GameSettings.ShowAltUI = c.alt;
    FightAndEnd(true);
    ASSERT_TRUE(WaitFor([&] { return Ui().WinShown(); }));
    EXPECT_EQ(Active("Canvas/WinScreen/Extra"), c.extra);
    EXPECT_EQ(Active("Canvas/WinScreen/BGAlt"), !c.extra);
    EXPECT_EQ(Active("Canvas/TopBar"), !c.extra);
  }
}

// The upgrade panel at level 2: a health level for coins (the price spent, the level stored, the
// button relabelled); a price above the coins greys its button out with a note, and no press goes
// through, so the balance never goes below zero.
TEST_F(Screens, TheUpgradePanelSellsWhatThePlayerCanPayForAndRefusesTheRest) {
  Start(2, 0);
  const int healthPrice = PlayerData().GetRequiredCoinUpgradeHealth();
  const int powerPrice = PlayerData().GetRequiredCoinUpgradePower();
  world.reset();
  ResetStaticState();
  // Enough for the health upgrade only.
  const int coins = healthPrice;
  ASSERT_LT(coins, powerPrice + healthPrice);
  Start(2, coins);
  ASSERT_TRUE(WaitFor([&] { return hands->CanReach(BotControl::UpgradeHealth); }));
  EXPECT_EQ(TextAt("Canvas/UpgradePanel/Buttons/HealthUpgradeBtn/Title"), "(0) HEALTH");
  EXPECT_EQ(TextAt("Canvas/UpgradePanel/Buttons/HealthUpgradeBtn/CoinPanel/GetWithCoin/Price"),
            std::to_string(healthPrice));
  events.Clear();
  Tap(BotControl::UpgradeHealth);
  EXPECT_EQ(store.GetInt("HealthLevel"), 1);
  EXPECT_EQ(store.GetInt("CoinAmount"), coins - healthPrice);
  EXPECT_EQ(events.Count("CoinSpent"), 1);
  EXPECT_EQ(events.Values("PlayerHealthUpgraded"), (std::vector<int>{1}));
  EXPECT_EQ(TextAt("Canvas/UpgradePanel/Buttons/HealthUpgradeBtn/Title"), "(1) HEALTH");
  EXPECT_EQ(TextAt("Canvas/TopBar/Coins/Text"), std::to_string(coins - healthPrice));

  // Nothing left for either: both refuse, and say why.
  EXPECT_FALSE(hands->CanReach(BotControl::UpgradeHealth));
  EXPECT_FALSE(hands->CanReach(BotControl::UpgradePower));
  EXPECT_TRUE(Active("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/NotEnough"));
  EXPECT_FALSE(Active("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/UpIcon"));
  // A finger on the greyed-out button buys nothing.
  events.Clear();
  const engine::Vec2 at =
      engine::SpaceOf(*world->Find("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn")).ScreenRect().Center();
  auto& input = world->GetSystem<engine::InputSystem>();
  input.FeedTouch(0, engine::TouchPhase::Began, at);
  Frames(2);
  input.FeedTouch(0, engine::TouchPhase::Ended, at);
  Frames(2);
  EXPECT_EQ(store.GetInt("CoinAmount"), coins - healthPrice);
  EXPECT_EQ(store.GetInt("PowerLevel"), 0);
  EXPECT_EQ(events.Count("CoinSpent"), 0);
  EXPECT_EQ(events.Count("PlayerPowerUpgraded"), 0);

  // The panel goes with the round's begin.
  Tap(BotControl::Screen);
  Frames(30);
  EXPECT_FALSE(hands->CanReach(BotControl::UpgradeHealth));
}

// From level 5 a button the coins cannot pay for buys its level for a rewarded advertisement: a
// refused one changes nothing, a watched one raises the level and leaves the coins as they were.
TEST_F(Screens, FromLevelFiveAnUpgradeTheCoinsCannotPayComesForAnAdvertisement) {
  Start(5, 10, "deny");
  ASSERT_TRUE(WaitFor([&] { return hands->CanReach(BotControl::UpgradePower); }));
  EXPECT_TRUE(Active("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/CoinPanel/GetWithAd"));
  EXPECT_FALSE(Active("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/CoinPanel/GetWithCoin"));
  Tap(BotControl::UpgradePower);
  Frames(30);
  EXPECT_EQ(store.GetInt("PowerLevel"), 0);
  EXPECT_EQ(store.GetInt("CoinAmount"), 10);

  Ads(AdPolicy::Grant);
  events.Clear();
  Tap(BotControl::UpgradePower);
  Frames(30);
  EXPECT_EQ(store.GetInt("PowerLevel"), 1);
  EXPECT_EQ(store.GetInt("CoinAmount"), 10);
  EXPECT_EQ(events.Values("PlayerPowerUpgraded"), (std::vector<int>{1}));
  EXPECT_EQ(TextAt("Canvas/UpgradePanel/Buttons/PowerUpgradeBtn/Title"), "POWER (1)");
}

// A loss pays 25 x the level; the revival for a watched advertisement takes it back and resets the
// round with the revival pending (no upgrade panel); a revived round lost again offers the retry
// alone, which plays the same level again. A refused revival changes nothing.
TEST_F(Screens, ALossOffersOneRevivalAndTheRetryKeepsTheLevel) {
  Start(3, 100, "deny");
  FightAndEnd(false);
  EXPECT_EQ(store.GetInt("CoinAmount"), 175);
  ASSERT_TRUE(WaitFor([&] { return Ui().LostShown(); }));
  EXPECT_EQ(TextAt("Canvas/LoseScreen/GainedReward/CoinAmountText"), "75");
  EXPECT_FALSE(Active("Canvas/TopBar"));

  events.Clear();
  Tap(BotControl::Revive);
  Frames(60);
  EXPECT_EQ(events.Count("PlayerResurrected"), 0);
  EXPECT_TRUE(Ui().LostShown());
  EXPECT_EQ(store.GetInt("CoinAmount"), 175);

  Ads(AdPolicy::Grant);
  Tap(BotControl::Revive);
  Frames(30);
  EXPECT_EQ(events.Values("PlayerResurrected"), (std::vector<int>{3}));
  EXPECT_EQ(events.Values("RoundReset"), (std::vector<int>{3}));
  EXPECT_EQ(store.GetInt("CoinAmount"), 100) << "the loss's coins went back";
  EXPECT_FALSE(Ui().LostShown());
  EXPECT_FALSE(hands->CanReach(BotControl::UpgradeHealth)) << "no upgrade panel with a revival pending";
  EXPECT_TRUE(Fighter::IsResurrectionEnabled);

  // The revived round: it begins, and is lost again.
  events.Clear();
  FightAndEnd(false);
  EXPECT_EQ(events.Count("PlayerResurrectionCompleted"), 1);
  ASSERT_TRUE(WaitFor([&] { return Ui().LostShown(); }));
  EXPECT_FALSE(hands->CanReach(BotControl::Revive)) << "one revival a level";
  events.Clear();
  Tap(BotControl::Retry);
  EXPECT_EQ(events.Names({"RoundRestart", "RoundReset"}), (std::vector<std::string>{"RoundRestart", "RoundReset"}));
  EXPECT_EQ(events.Values("RoundReset"), (std::vector<int>{3}));
  EXPECT_EQ(store.GetInt("ProgressLevel"), 3);
  EXPECT_FALSE(Ui().LostShown());
  EXPECT_TRUE(Active("Canvas/TopBar"));
}

// The settings panel opens from the top bar; its three options are stored and applied, and it closes.
TEST_F(Screens, TheSettingsPanelStoresAndAppliesItsOptions) {
  Start(1, 0);
  TapPath("Canvas/TopBar/Settings");
  Frames(30);
  ASSERT_TRUE(Ui().settingsPanel->isShown);
  SettingsController& settings = *world->Find("Canvas/SettingsPanel")->GetComponent<SettingsController>();
  ASSERT_TRUE(settings.IsSoundEffectEnabled());
  TapPath("Canvas/SettingsPanel/Box/Sound");
  TapPath("Canvas/SettingsPanel/Box/Music");
  TapPath("Canvas/SettingsPanel/Box/Vibration");
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 0);
  EXPECT_EQ(store.GetInt("MusicSetting"), 0);
  EXPECT_EQ(store.GetInt("HapticSetting"), 0);
  EXPECT_FALSE(settings.IsSoundEffectEnabled());
  EXPECT_FALSE(settings.IsMusicEnabled());
  EXPECT_FALSE(SettingsController::IsHapticEnabled());
  EXPECT_TRUE(Active("Canvas/SettingsPanel/Box/Sound/Off"));
  EXPECT_FALSE(Active("Canvas/SettingsPanel/Box/Sound/On"));
  TapPath("Canvas/SettingsPanel/Box/Sound");
  EXPECT_EQ(store.GetInt("SoundEffectSetting"), 1);
  EXPECT_TRUE(settings.IsSoundEffectEnabled());
  TapPath("Canvas/SettingsPanel/Box/CloseSettingsBtn");
  Frames(30);
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));
}

// The shop button is there from level 2, between rounds; it opens the shop panel, which closes again.
TEST_F(Screens, TheShopButtonComesFromLevelTwoAndOpensTheShop) {
  Start(1, 0);
  EXPECT_FALSE(Active("Canvas/TopBar/ShopButton"));
  EXPECT_FALSE(Active("Canvas/UpgradePanel"));
  world.reset();
  ResetStaticState();
  Start(2, 0);
  EXPECT_TRUE(Active("Canvas/UpgradePanel"));
  TapPath("Canvas/TopBar/ShopButton");
  Frames(30);
  EXPECT_TRUE(Ui().shopPanel->isShown);
  TapPath("Canvas/ShopPanel/Box/CloseShopBtn");
  Frames(30);
  EXPECT_FALSE(Active("Canvas/ShopPanel"));
  Tap(BotControl::Screen);
  Frames(30);
  EXPECT_FALSE(Active("Canvas/TopBar/ShopButton")) << "the button goes with the round's begin";
}

}  // namespace
}  // namespace game
