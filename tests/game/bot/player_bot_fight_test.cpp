// The bot and the commentary on the real fighters: their state machine, attack states, fatigue gate
// and damage rule. Two stand-ins for pieces of the round: the combo scoring's route of a decided input
// into the predictor, and the round loop's stamina recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bot/fight_commentary.h"
#include "game/bot/player_bot.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/int_action.h"

namespace game {
namespace {

using testing::CombatTest;

// Attack buttons as the button handler has them: a press decides the input.
class ButtonHands final : public BotHands {
 public:
  bool CanReach(BotControl c) override { return c == BotControl::AttackX || c == BotControl::AttackO; }
  void Press(BotControl c) override { Events::PlayerInputDecided(c == BotControl::AttackX ? 1 : 2); }
  void Release(BotControl) override {}
};

class BotFightTest : public CombatTest {
 protected:
  void SetUp() override {
    // Subscribed first, as the scene's combo scoring is: the gate, then the predictor, retried once
    // to open a new combo.
    route_.AddEvent(EventName::PlayerInputDecided, IntAction::Of<&BotFightTest::Route>(this));
    MakeFight();
  }
  void TearDown() override { route_.RemoveAllEvents(); }
  void Route(int input) {
    if (!Fighter::Player->CanSetAttackMove() || input < 1) return;
    if (!ComboPredictor::PlayerGoFor(input)) ComboPredictor::PlayerGoFor(input);
  }
  // A frame of the bot and the world, with the round loop's recovery of the player's stamina.
  void Play(PlayerBot& bot, BotHands& hands, float seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      bot.Tick(ReadBotView(), 1.0f / 60.0f, hands);
      Frames(1);
      player->moveCondition = std::min(1.0f, player->moveCondition + world.time().deltaTime * 0.5f);
      if (player->attackLock && player->moveCondition >= 0.9f) player->attackLock = false;
      if (player->isDead || opponent->isDead) break;
    }
  }
  float OpponentHealth() { return opponent->GetComponent<FighterData>()->attributes.healthCurrent; }

  EventRegistrations route_;
};

// A sharp bot plays whole combos through the real attack states, never runs into the tired lock,
// and beats a passive opponent: the finishing phase, then the knock-out.
TEST_F(BotFightTest, ASharpBotPlaysWholeCombosAndKnocksOutAStandingOpponent) {
  PlayerBot bot(1.0f, 3);
  ButtonHands hands;
  Events::RoundBegin(0);
  log.Take();
  Play(bot, hands, 8.0f);
  const std::vector<std::string> hits = log.Only({"PlayerHit"});
  ASSERT_GE(hits.size(), 6u);
  // Blows come in combos of three: steps 0, 1, 2, then 0 again.
  for (size_t i = 0; i + 3 <= hits.size(); i += 3) {
    EXPECT_EQ(hits[i], "PlayerHit:0") << i;
    EXPECT_EQ(hits[i + 1], "PlayerHit:1") << i;
    EXPECT_EQ(hits[i + 2], "PlayerHit:2") << i;
  }
  EXPECT_EQ(log.Count("PlayerTiredAlert"), 0) << "it waits for its stamina instead of pressing into the lock";
  EXPECT_LT(OpponentHealth(), 60.0f);

  Play(bot, hands, 60.0f);
  EXPECT_TRUE(opponent->isDead) << "health left " << OpponentHealth();
  EXPECT_EQ(log.Count("FinishHim"), 1);
  EXPECT_EQ(log.Count("PlayerWin"), 1);
}

TEST_F(BotFightTest, TheCommentaryNamesEachBlowWithItsDamageAndBothHealthValues) {
  std::vector<std::string> lines;
  FightCommentary commentary(world, [&](const std::string& l) { lines.push_back(l); });
  PlayerBot bot(1.0f, 3);
  ButtonHands hands;
  Events::RoundBegin(0);
  Play(bot, hands, 3.0f);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Round begins, level 1: you 100/100, the opponent 100/100."), std::string::npos) << lines[0];
  // The opening blow of the worked example: 9.68 on a fresh, guarding opponent, which keeps 90.32.
  EXPECT_NE(lines[1].find("You land an opening blow for 9.7: you 100.0, the opponent 90.3."), std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[1].substr(0, 6), " 0:00.") << "stamped with the game clock";
  // The end of a won round, as the fighters raise it; the player's data moves the stored level on.
  const size_t before = lines.size();
  Events::FinishHim(0);
  Events::PlayerWin(1);
  Events::RoundEnd(0);
  EXPECT_EQ(lines.size(), before) << "held for the blow that caused them";
  commentary.Flush();
  ASSERT_EQ(lines.size(), before + 3);
  EXPECT_NE(lines[before].find("FINISH HIM!"), std::string::npos);
  EXPECT_NE(lines[before + 1].find("KNOCK-OUT! You win level 1."), std::string::npos);
  EXPECT_NE(lines[before + 2].find("Next level: 2."), std::string::npos) << lines[before + 2];
}

}  // namespace
}  // namespace game
