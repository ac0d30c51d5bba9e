// The player's bot against a small model of the fight: what it presses, when, and how its skill
// shows. The model follows the combo rules the bot plays by: an input starts an attack a moment later;
// an input given while an attack plays chains the next one (up to three); every attack costs stamina,
// which comes back over time; below 0.3 an input locks the fighter out until the stamina is at 0.9.
#include "game/bot/player_bot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/events.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Touch {
  double t;
  BotControl control;
  bool down;
};

class FakeHands final : public BotHands {
 public:
  bool CanReach(BotControl c) override { return reachable[size_t(c)]; }
  void Press(BotControl c) override {
    log.push_back({now, c, true});
    held[size_t(c)] = true;
    pressed.push_back(c);
  }
  void Release(BotControl c) override {
    log.push_back({now, c, false});
    held[size_t(c)] = false;
  }
  int Presses(BotControl c) const {
    int n = 0;
    for (const Touch& t : log) n += t.down && t.control == c;
    return n;
  }
  double now = 0.0;
  bool reachable[kBotControlCount] = {true, true, true, true, true};
  bool held[kBotControlCount] = {};
  std::vector<Touch> log;
  std::vector<BotControl> pressed;  // presses not yet taken by the model
};

// The fight as far as the player's inputs go.
struct FakeFight {
  BotView view;
  double now = 0.0;
  double attackEndsAt = -1.0;  // the running attack
  double nextStartsAt = -1.0;  // an accepted input's attack starts then
  int queued = 0;              // inputs accepted for the running combo, started or not
  std::vector<int> combos;     // length of every finished combo
  int refused = 0;             // inputs the combo rules refused
  int tiredPresses = 0;        // inputs while locked out

  FakeFight() {
    view.playerPresent = view.opponentPresent = true;
    view.playerReady = true;
  }

  void Input() {
    if (view.playerTired) {
      ++tiredPresses;
      return;
    }
    if (view.playerCondition < 0.3f) {
      view.playerTired = true;
      return;
    }
    const bool started = view.playerInCombo && view.playerStep == queued - 1;
    if (queued == 0) {
      queued = 1;
      nextStartsAt = now + 0.05;
    } else if (started && queued < 3) {
      ++queued;
    } else {
      ++refused;  // a second input before the last one started, or a fourth
    }
  }

  void Step(float dt) {
    now += dt;
    view.playerCondition = std::min(1.0f, view.playerCondition + dt * 0.5f);
    if (view.playerTired && view.playerCondition >= 0.9f) view.playerTired = false;
    if (nextStartsAt >= 0 && now >= nextStartsAt) {
      view.playerStep = view.playerInCombo ? view.playerStep + 1 : 0;
      view.playerInCombo = true;
      view.playerCondition = std::max(0.0f, view.playerCondition - 0.35f);
      attackEndsAt = now + 0.45;
      nextStartsAt = -1.0;
    }
    if (attackEndsAt >= 0 && now >= attackEndsAt) {
      if (queued > view.playerStep + 1) {
        nextStartsAt = now;  // the chained input takes over
      } else {
        combos.push_back(queued);
        queued = 0;
        view.playerInCombo = false;
      }
      attackEndsAt = -1.0;
    }
  }
};

// Runs the bot in the model for `seconds`, feeding its attack presses to the model.
void Play(PlayerBot& bot, FakeFight& fight, FakeHands& hands, double seconds) {
  for (double t = 0; t < seconds; t += kFrame) {
    hands.now = fight.now;
    bot.Tick(fight.view, kFrame, hands);
    for (BotControl c : hands.pressed)
      if (c == BotControl::AttackX || c == BotControl::AttackO ||
          (c == BotControl::Screen && fight.view.scheme == PlayType::NoButtons))
        fight.Input();
    hands.pressed.clear();
    fight.Step(kFrame);
  }
}

class PlayerBotTest : public ::testing::Test {
 protected:
  void TearDown() override { Events::Reset(); }
};

TEST_F(PlayerBotTest, BeginsTheRoundAndGoesOnAfterItWithTapsOnTheOpenScreen) {
  PlayerBot bot(1.0f, 7);
  FakeFight fight;
  fight.view.playerReady = false;
  FakeHands hands;
  Events::RoundReset(1);
  Play(bot, fight, hands, 1.0);
  ASSERT_EQ(hands.Presses(BotControl::Screen), 1);
  EXPECT_EQ(hands.log.size(), 2u) << "a tap: down, then up";
  EXPECT_FALSE(hands.held[size_t(BotControl::Screen)]);
  Play(bot, fight, hands, 1.5);
  EXPECT_EQ(hands.Presses(BotControl::Screen), 2) << "the round did not begin: it taps again";
  fight.view.playerReady = true;
  Events::RoundBegin(0);
  Play(bot, fight, hands, 3.0);
  EXPECT_EQ(hands.Presses(BotControl::Screen), 2) << "once begun, the open screen is not for attacks in this scheme";
  EXPECT_GT(hands.Presses(BotControl::AttackX) + hands.Presses(BotControl::AttackO), 0);

  // The round ends: it reads the result for a couple of seconds, then taps on to the next fight.
  fight.view.playerReady = false;
  Events::RoundEnd(0);
  Play(bot, fight, hands, 1.5);
  EXPECT_EQ(hands.Presses(BotControl::Screen), 2);
  Play(bot, fight, hands, 1.5);
  EXPECT_EQ(hands.Presses(BotControl::Screen), 3);
}

// A sharp bot strings three attacks together, never presses while locked out and opens each combo
// only with its stamina back, so the fight is combos of three with pauses between them.
TEST_F(PlayerBotTest, ASharpBotChainsFullCombosAndWaitsOutItsFatigue) {
  for (const PlayType scheme : {PlayType::FullButtons, PlayType::NoButtons, PlayType::SingleAttackAndGuard}) {
    SCOPED_TRACE(int(scheme));
    PlayerBot bot(1.0f, 11);
    FakeFight fight;
    fight.view.scheme = scheme;
    FakeHands hands;
    Events::RoundBegin(0);
    Play(bot, fight, hands, 20.0);
    ASSERT_GE(fight.combos.size(), 5u);
    for (int n : fight.combos) EXPECT_EQ(n, 3);
    EXPECT_EQ(fight.refused, 0);
    EXPECT_EQ(fight.tiredPresses, 0);
    EXPECT_EQ(bot.Stats().mistakes, 0);
    if (scheme == PlayType::SingleAttackAndGuard) {
      EXPECT_EQ(hands.Presses(BotControl::AttackO), 0);
    }
    if (scheme == PlayType::NoButtons) {
      EXPECT_EQ(hands.Presses(BotControl::AttackX), 0);
    }
    if (scheme == PlayType::FullButtons) {
      EXPECT_GT(hands.Presses(BotControl::AttackX), 3);
      EXPECT_GT(hands.Presses(BotControl::AttackO), 3);
    }
  }
}

// A clumsy bot still plays, but slips: lost combos, refused inputs, presses while locked out.
TEST_F(PlayerBotTest, AClumsyBotSlips) {
  PlayerBot bot(0.0f, 11);
  FakeFight fight;
  FakeHands hands;
  Events::RoundBegin(0);
  Play(bot, fight, hands, 60.0);
  EXPECT_GT(fight.combos.size(), 5u);
  EXPECT_GT(bot.Stats().mistakes, 5);
  EXPECT_GT(fight.refused + fight.tiredPresses, 0);
  int shortCombos = 0;
  for (int n : fight.combos) shortCombos += n < 3;
  EXPECT_GT(shortCombos, 0);
}

// Guarding by hand: the guard goes up a reaction time after the opponent's combo begins, is held
// while it lasts and comes down after; where guarding is automatic the bot never touches it.
TEST_F(PlayerBotTest, GuardsAgainstTheOpponentsComboWhereTheSchemeNeedsIt) {
  struct Case {
    PlayType scheme;
    float skill;
    bool guards;
    double slowest;  // latest the guard may go up after the wind-up
  };
  for (const Case c :
       {Case{PlayType::FullButtons, 1.0f, true, 0.18}, Case{PlayType::SingleAttackAndGuard, 1.0f, true, 0.18},
        Case{PlayType::ButtonsWithAutoGuard, 1.0f, false, 0}, Case{PlayType::NoButtons, 1.0f, false, 0}}) {
    SCOPED_TRACE(int(c.scheme));
    PlayerBot bot(c.skill, 3);
    FakeFight fight;
    fight.view.scheme = c.scheme;
    fight.view.playerCondition = 0.5f;  // resting: no combo of its own in the way
    FakeHands hands;
    Events::RoundBegin(0);
    Play(bot, fight, hands, 0.2);
    fight.view.opponentInCombo = true;
    Events::OpponentComboBegin(0);
    const double windUp = fight.now;
    Play(bot, fight, hands, 1.0);
    if (!c.guards) {
      EXPECT_EQ(hands.Presses(BotControl::Guard), 0);
      continue;
    }
    ASSERT_EQ(hands.Presses(BotControl::Guard), 1);
    double upAt = 0;
    for (const Touch& t : hands.log)
      if (t.down && t.control == BotControl::Guard) upAt = t.t;
    EXPECT_LE(upAt - windUp, c.slowest);
    EXPECT_TRUE(hands.held[size_t(BotControl::Guard)]) << "held while the opponent's combo lasts";
    EXPECT_EQ(hands.Presses(BotControl::AttackX) + hands.Presses(BotControl::AttackO), 0)
        << "no attacks while guarding";
    fight.view.opponentInCombo = false;
    Play(bot, fight, hands, 0.5);
    EXPECT_FALSE(hands.held[size_t(BotControl::Guard)]);
  }
}

// Its reactions slow down with its skill, and the same seed replays the same play.
TEST_F(PlayerBotTest, ReactionTimeFollowsTheSkillAndASeedReplaysThePlay) {
  auto guardDelay = [](float skill, uint64_t seed) {
    PlayerBot bot(skill, seed);
    FakeFight fight;
    fight.view.playerCondition = 0.5f;
    FakeHands hands;
    Events::RoundBegin(0);
    fight.view.opponentInCombo = true;
    Events::OpponentComboBegin(0);
    Play(bot, fight, hands, 2.0);
    Events::Reset();
    for (const Touch& t : hands.log)
      if (t.down && t.control == BotControl::Guard) return t.t;
    return 99.0;  // missed it
  };
  double sharp = 0, clumsy = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    sharp += guardDelay(1.0f, seed);
    clumsy += std::min(guardDelay(0.3f, seed), 2.0);
  }
  EXPECT_LT(sharp / 20, 0.2);
  EXPECT_GT(clumsy / 20, 2 * sharp / 20);

  auto play = [](uint64_t seed) {
    PlayerBot bot(0.5f, seed);
    FakeFight fight;
    FakeHands hands;
    Events::RoundBegin(0);
    Play(bot, fight, hands, 10.0);
    Events::Reset();
    std::string s;
    for (const Touch& t : hands.log)
      s += std::to_string(int(t.t * 60 + 0.5)) + (t.down ? "+" : "-") + std::to_string(int(t.control)) + " ";
    return s;
  };
  EXPECT_EQ(play(5), play(5));
  EXPECT_NE(play(5), play(6));
}

// The finishing bar: a sharp bot taps so the needle halts near a best spot (0.25 or 0.75 of its
// cycle); without a readable needle it taps once it has seen the bar.
TEST_F(PlayerBotTest, TapsTheFinishingBarWhenTheNeedleWillHaltOnABestSpot) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    PlayerBot bot(1.0f, seed);
    FakeFight fight;
    FakeHands hands;
    Events::RoundBegin(0);
    fight.view.finishBarWaiting = true;
    fight.view.needleSpeed = 1.0f;
    fight.view.needleCoast = 0.02f;
    Events::FinishHim(0);
    float haltAt = -1;
    for (int f = 0; f < 600 && haltAt < 0; ++f) {
      fight.view.needlePhase = std::fmod(0.1f + f * kFrame * fight.view.needleSpeed, 1.0f);
      hands.now = f * kFrame;
      bot.Tick(fight.view, kFrame, hands);
      if (hands.Presses(BotControl::FinishBar) > 0)  // the tap counts in the next frame
        haltAt = std::fmod(fight.view.needlePhase + kFrame * fight.view.needleSpeed + fight.view.needleCoast, 1.0f);
    }
    ASSERT_GE(haltAt, 0.0f);
    const float score = 1 - 2 * std::fabs(2 * std::fabs(0.5f - haltAt) - 0.5f);
    EXPECT_GT(score, 0.74f) << "grade 5";
    Events::Reset();
  }
  PlayerBot bot(1.0f, 1);
  FakeFight fight;
  FakeHands hands;
  Events::RoundBegin(0);
  fight.view.finishBarWaiting = true;
  Play(bot, fight, hands, 0.5);
  EXPECT_EQ(hands.Presses(BotControl::FinishBar), 1);
  EXPECT_EQ(hands.Presses(BotControl::AttackX) + hands.Presses(BotControl::AttackO), 0);
}

}  // namespace
}  // namespace game
