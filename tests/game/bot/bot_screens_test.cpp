// The bot on the screens between rounds, with hands that see a given set of buttons: it reads a
// screen before it presses, claims some wins and takes the plain reward after a refused claim, tries
// a revival once and then retries, and buys the cheaper upgrade while its coins last.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/bot/player_bot.h"
#include "game/core/event_registry.h"

namespace game {
namespace {

class ScreenHands final : public BotHands {
 public:
  std::set<BotControl> up;
  std::vector<BotControl> presses;
  std::vector<double> pressedAt;
  double now = 0.0;
  BotView* view = nullptr;

  bool CanReach(BotControl c) override { return up.count(c) > 0; }
  void Press(BotControl c) override {
    if (!CanReach(c)) return;
    presses.push_back(c);
    pressedAt.push_back(now);
    // The upgrade panel sells: the price is spent and the next level costs more.
    if (view && c == BotControl::UpgradeHealth) {
      view->coins -= view->healthPrice;
      view->healthPrice += 50;
    }
    if (view && c == BotControl::UpgradePower) {
      view->coins -= view->powerPrice;
      view->powerPrice += 50;
    }
  }
  void Release(BotControl) override {}
};

BotView Between() {
  BotView v;
  v.playerPresent = true;
  v.playerReady = false;
  return v;
}

void Play(PlayerBot& bot, BotView& view, ScreenHands& hands, float seconds) {
  for (int i = 0; i < int(seconds * 60.0f); ++i) {
    hands.now += 1.0 / 60.0;
    bot.Tick(view, 1.0f / 60.0f, hands);
  }
}

TEST(BotScreens, ClaimsSomeWinsAndTakesThePlainRewardAfterARefusedClaim) {
  int claimedFirst = 0;
  constexpr int kWins = 60;
  for (int seed = 1; seed <= kWins; ++seed) {
    PlayerBot bot(0.8f, uint64_t(seed));
    ScreenHands hands;
    BotView view = Between();
    bot.RoundEnd(0);
    hands.up = {BotControl::ClaimMore, BotControl::NoThanks};  // a refused claim leaves both up
    Play(bot, view, hands, 6.0f);
    ASSERT_FALSE(hands.presses.empty()) << seed;
    EXPECT_GE(hands.pressedAt.front(), 0.8) << "it reads the screen first";
    if (hands.presses.front() == BotControl::ClaimMore) {
      ++claimedFirst;
      ASSERT_GE(hands.presses.size(), 2u) << seed;
      EXPECT_EQ(hands.presses[1], BotControl::NoThanks) << "no second claim after a refused one";
    }
    EXPECT_LE(std::count(hands.presses.begin(), hands.presses.end(), BotControl::ClaimMore), 1);
  }
  EXPECT_GT(claimedFirst, kWins / 2);
  EXPECT_LT(claimedFirst, kWins * 9 / 10);
}

TEST(BotScreens, TriesTheRevivalOnceThenRetries) {
  PlayerBot bot(0.8f, 7);
  ScreenHands hands;
  BotView view = Between();
  bot.RoundEnd(0);
  hands.up = {BotControl::Revive, BotControl::Retry};  // a refused revival leaves the screen up
  Play(bot, view, hands, 6.0f);
  ASSERT_GE(hands.presses.size(), 2u);
  EXPECT_EQ(hands.presses[0], BotControl::Revive);
  EXPECT_EQ(hands.presses[1], BotControl::Retry);

  // After the next loss it offers the revival again.
  hands.presses.clear();
  bot.RoundEnd(0);
  Play(bot, view, hands, 3.0f);
  ASSERT_FALSE(hands.presses.empty());
  EXPECT_EQ(hands.presses[0], BotControl::Revive);
}

TEST(BotScreens, BuysTheCheaperUpgradeWhileItCanPayThenBeginsTheRound) {
  PlayerBot bot(0.8f, 3);
  ScreenHands hands;
  BotView view = Between();
  view.coins = 250;
  view.healthPrice = 100;
  view.powerPrice = 150;
  hands.view = &view;
  bot.RoundReset(0);
  hands.up = {BotControl::UpgradeHealth, BotControl::UpgradePower, BotControl::Screen};
  Play(bot, view, hands, 10.0f);
  // 100 for health, then 150 each: a tie goes to health; 0 coins left, then the round's tap.
  ASSERT_GE(hands.presses.size(), 3u);
  EXPECT_EQ(hands.presses[0], BotControl::UpgradeHealth);
  EXPECT_EQ(hands.presses[1], BotControl::UpgradeHealth);
  EXPECT_EQ(hands.presses[2], BotControl::Screen);
  EXPECT_EQ(view.coins, 0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(BotScreens, NowAndThenLooksIntoThePanelsBeforeTheRoundAndClosesThem) {
  int looks = 0;
  constexpr int kResets = 80;
  for (int seed = 1; seed <= kResets; ++seed) {
    PlayerBot bot(0.8f, uint64_t(seed));
    ScreenHands hands;
    BotView view = Between();
    bot.RoundReset(0);
    hands.up = {BotControl::OpenSettings, BotControl::OpenShop, BotControl::Screen};
    Play(bot, view, hands, 4.0f);
    ASSERT_FALSE(hands.presses.empty());
    if (hands.presses.front() == BotControl::OpenShop || hands.presses.front() == BotControl::OpenSettings) ++looks;
  }
  EXPECT_GT(looks, 0);
  EXPECT_LT(looks, kResets / 3);

  // An open panel is closed first.
  PlayerBot bot(0.8f, 1);
  ScreenHands hands;
  BotView view = Between();
  bot.RoundReset(0);
  hands.up = {BotControl::CloseShop, BotControl::Screen};
  Play(bot, view, hands, 3.0f);
  ASSERT_FALSE(hands.presses.empty());
  EXPECT_EQ(hands.presses.front(), BotControl::CloseShop);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The new fighter at a stage's end: claimed about three times in four, drawn once; otherwise, and
// after a refused advertisement, declined once the decline shows.
TEST(BotScreens, ClaimsMostNewFightersAndDeclinesTheRest) {
  int claimed = 0;
  constexpr int kStages = 60;
  for (int seed = 1; seed <= kStages; ++seed) {
    PlayerBot bot(0.8f, uint64_t(seed));
    ScreenHands hands;
    BotView view = Between();
    bot.RoundEnd(0);
    hands.up = {BotControl::GetCharacter};
    Play(bot, view, hands, 3.0f);
    const bool claims = !hands.presses.empty();
    if (claims) {
      ++claimed;
      EXPECT_EQ(hands.presses.front(), BotControl::GetCharacter) << seed;
    }
    // The decline shows (and a refused advertisement left the claim up).
    hands.up.insert(BotControl::DeclineCharacter);
    Play(bot, view, hands, 3.0f);
    ASSERT_FALSE(hands.presses.empty()) << seed;
    EXPECT_EQ(hands.presses.back(), BotControl::DeclineCharacter) << seed;
    EXPECT_EQ(std::count(hands.presses.begin(), hands.presses.end(), BotControl::GetCharacter), claims ? 1 : 0);
  }
  EXPECT_GT(claimed, kStages / 2);
  EXPECT_LT(claimed, kStages * 95 / 100);
}

// In the shop it presses one cell: the claimable character when there is one, else now and then the
// owned one it is not fighting as; then it closes the shop.
TEST(BotScreens, PressesOneShopCellThenClosesTheShop) {
  class ShopHands final : public BotHands {
   public:
    std::vector<int> cells;  // the characters pressed
    std::vector<BotControl> presses;
    bool CanReach(BotControl c) override {
      return c == BotControl::CloseShop || (c == BotControl::ShopCharacter && character >= 0);
    }
    void Press(BotControl c) override {
      presses.push_back(c);
      if (c == BotControl::ShopCharacter) cells.push_back(character);
    }
    void Release(BotControl) override {}
  };
  int equips = 0;
  constexpr int kLooks = 40;
  for (int seed = 1; seed <= kLooks; ++seed) {
    for (const bool claimable : {true, false}) {
      PlayerBot bot(0.8f, uint64_t(seed));
      ShopHands hands;
      BotView view = Between();
      view.shopClaimable = claimable ? 3 : -1;
      view.shopOwnedOther = 1;
      bot.RoundReset(0);
      for (int i = 0; i < 6 * 60; ++i) bot.Tick(view, 1.0f / 60.0f, hands);
      ASSERT_FALSE(hands.presses.empty());
      EXPECT_EQ(hands.presses.back(), BotControl::CloseShop);
      ASSERT_LE(hands.cells.size(), 1u) << "one cell a look";
      if (claimable) {
        EXPECT_EQ(hands.cells, std::vector<int>{3}) << "a claimable character first";
      } else if (!hands.cells.empty()) {
        EXPECT_EQ(hands.cells.front(), 1);
        ++equips;
      }
    }
  }
  EXPECT_GT(equips, kLooks / 4);
  EXPECT_LT(equips, kLooks * 3 / 4);
}

}  // namespace
}  // namespace game
