// The bot and the fight's offers, with hands that see a given set of them: it takes the heal-up and
// the equipment whenever they are up, a boost only while it is behind and the opponent keeps a third
// of its health,
// each at most once a round (a refused advertisement leaves the offer up), and never while an
// exchange of blows is on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/bot/player_bot.h"

namespace game {
namespace {

class OfferHands final : public BotHands {
 public:
  std::set<BotControl> up;
  std::vector<BotControl> presses;

  bool CanReach(BotControl c) override { return up.count(c) > 0; }
  void Press(BotControl c) override {
    if (CanReach(c)) presses.push_back(c);
  }
  void Release(BotControl) override {}
};

TEST(BotOffers, TakesTheOffersItsPolicyWantsOnceARound) {
  struct Case {
    const char* what;
    std::set<BotControl> up;
    float playerHealth;
    float opponentHealth;
    bool opponentAttacking;
    std::vector<BotControl> presses;
  };
  const std::vector<Case> cases = {
      {"the heal-up", {BotControl::HealUp}, 0.3f, 1.0f, false, {BotControl::HealUp}},
      {"a boost when behind", {BotControl::PowerBoost}, 0.6f, 1.0f, false, {BotControl::PowerBoost}},
      {"no boost when ahead", {BotControl::PowerBoost}, 0.8f, 0.6f, false, {}},
      {"no boost against an opponent nearly down",
       {BotControl::PowerBoost, BotControl::GuardBoost},
       0.2f,
       0.3f,
       false,
       {}},
      {"the equipment before a boost",
       {BotControl::GuardBoost, BotControl::Equipment},
       0.4f,
       0.5f,
       false,
       {BotControl::Equipment, BotControl::GuardBoost}},
      {"nothing while the opponent attacks", {BotControl::HealUp, BotControl::Equipment}, 0.3f, 1.0f, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerBot bot(0.8f, 11);
    OfferHands hands;
    hands.up = c.up;  // a refused advertisement leaves every offer up
    BotView view;
    view.playerPresent = view.opponentPresent = view.playerReady = true;
    view.playerCondition = 0.5f;  // too tired to open a combo: it only looks at the offers
    view.playerHealth = c.playerHealth;
    view.opponentHealth = c.opponentHealth;
    view.opponentInCombo = c.opponentAttacking;
    bot.RoundBegin(0);
    for (int i = 0; i < 6 * 60; ++i) bot.Tick(view, 1.0f / 60.0f, hands);
    EXPECT_EQ(hands.presses, c.presses);
    EXPECT_EQ(bot.Stats().offers, int(c.presses.size()));

    // The next round offers them again.
    hands.presses.clear();
    bot.RoundReset(0);
    bot.RoundBegin(0);
    for (int i = 0; i < 6 * 60; ++i) bot.Tick(view, 1.0f / 60.0f, hands);
    EXPECT_EQ(hands.presses, c.presses);
  }
}

}  // namespace
}  // namespace game
