// The first fight, end to end: the test arena loaded as the game starts, fought with fingers on the
// real buttons (through the engine's touch feed and interface) on the headless clock. A script
// that attacks and guards sensibly beats the level-1 opponent; a passive one loses; the round's
// events come in the designed order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/ui/ui_controller.h"
#include "support/event_recorder.h"

namespace game {
namespace {

// What a fighter's health is now (0 when it is gone).
[[maybe_unused]] float Health(const engine::Handle<FighterController>& f) {
  const FighterData* d = f ? f->fighterData.Get() : nullptr;
  return d ? d->attributes.healthCurrent : 0.0f;
}

// A scripted player. Sensible: guards while the opponent attacks and, when fresh and unthreatened,
// answers with a whole combo (X, X, O), each input given once the attack of the one before has
// begun. The others only begin the round and then guard, stand, or throw one combo and stand.
enum class Style { Sensible, GuardsOnly, Passive, OneComboThenPassive };

class SensiblePlayer {
 public:
  explicit SensiblePlayer(Style style = Style::Sensible) : style_(style) {}

  void Tick(const BotView& v, double now, EngineBotHands& hands) {
    LiftTaps(now, hands);
    if (!GameLoop::IsGameStarted) {
      Begin(now, hands);
      return;
    }
    begun_ = false;
    const bool attacks =
        style_ == Style::Sensible || (style_ == Style::OneComboThenPassive && combos == 0) || sent_ > 0;
    const bool guards = style_ == Style::Sensible || style_ == Style::GuardsOnly;
    if (v.playerDead || v.opponentDead || (!attacks && !guards)) {
      Release(hands, BotControl::Guard, guarding_);
      return;
    }
    // The finishing phase: the bar waits for its tap, whatever the needle shows.
    if (v.finishBarWaiting) {
      Release(hands, BotControl::Guard, guarding_);
      if (!barTapped_ && hands.CanReach(BotControl::FinishBar)) {
        Tap(hands, BotControl::FinishBar, now);
        barTapped_ = true;
      }
      return;
    }
    // Guard while the opponent's combo runs (a stunned opponent attacks no more); let go a moment
    // after it.
    const FighterController* opponent = Fighter::Opponent.Get();
    const bool stunned = opponent && opponent->finishHimModeEnabled;
    if (guards && v.opponentInCombo && !stunned && sent_ == 0) {
      quietSince_ = -1.0;
      if (!guarding_) {
        hands.Press(BotControl::Guard);
        guarding_ = true;
      }
      return;
    }
    if (guarding_) {
      if (quietSince_ < 0.0) quietSince_ = now;
      if (now - quietSince_ < 0.25) return;
      Release(hands, BotControl::Guard, guarding_);
    }
    if (attacks) Attack(v, now, hands);
  }

  int combos = 0;

 private:
  void Begin(double now, EngineBotHands& hands) {
    sent_ = 0;
    Release(hands, BotControl::Guard, guarding_);
    if (begun_) return;
    if (beginAt_ < 0.0) beginAt_ = now + 0.5;
    if (now < beginAt_ || !hands.CanReach(BotControl::Screen)) return;
    Tap(hands, BotControl::Screen, now);
    begun_ = true;
    beginAt_ = -1.0;
  }
  void Attack(const BotView& v, double now, EngineBotHands& hands) {
    static constexpr BotControl kCombo[] = {BotControl::AttackX, BotControl::AttackX, BotControl::AttackO};
    if (sent_ == 0) {
      if (!v.playerReady || v.playerInCombo || v.playerTired || v.playerCondition < 0.9f) return;
      if (!hands.CanReach(BotControl::AttackX)) return;
      Tap(hands, kCombo[0], now);
      sent_ = 1;
      stepSeenAt_ = -1.0;
      sentAt_ = now;
      ++combos;
      return;
    }
    if (v.playerInCombo && v.playerStep == sent_ - 1) {
      if (stepSeenAt_ < 0.0) stepSeenAt_ = now;
      if (sent_ < 3 && now - stepSeenAt_ >= 0.12) {
        Tap(hands, kCombo[sent_], now);
        ++sent_;
        stepSeenAt_ = -1.0;
        sentAt_ = now;
      }
    }
    // The combo is over (or broke off) once no attack has played for a while.
    if (!v.playerInCombo && now - sentAt_ > 0.6) sent_ = 0;
  }
  void Tap(EngineBotHands& hands, BotControl c, double now) {
    hands.Press(c);
    taps_.push_back({c, now + 0.05});
  }
  void LiftTaps(double now, EngineBotHands& hands) {
    for (size_t i = 0; i < taps_.size();) {
      if (now >= taps_[i].second) {
        hands.Release(taps_[i].first);
        taps_.erase(taps_.begin() + long(i));
      } else {
        ++i;
      }
    }
  }
  static void Release(EngineBotHands& hands, BotControl c, bool& down) {
    if (!down) return;
    hands.Release(c);
    down = false;
  }

  Style style_;
  bool begun_ = false;
  double beginAt_ = -1.0;
  bool guarding_ = false;
  bool barTapped_ = false;
  double quietSince_ = -1.0;
  int sent_ = 0;
  double sentAt_ = 0.0;
  double stepSeenAt_ = -1.0;
  std::vector<std::pair<BotControl, double>> taps_;
};

class ArenaFight : public InGame {
 protected:
  void SetUp() override {
    InGame::SetUp();
    store.SetInt("ProgressLevel", 1);
  }
  void Start(int level = 1, uint64_t seed = 7) { StartGame(level, seed, {}, 0); }
  // Plays frames with the player at the controls until the round is decided or `seconds` of
  // real time have passed. True when it was decided.
  bool Fight(SensiblePlayer& player, float seconds) {
    for (int i = 0; i < int(seconds * 60.0f); ++i) {
      player.Tick(ReadBotView(), Now(), *hands);
      Frames(1);
      if (events.Count("RoundEnd") > 0) return true;
    }
    return false;
  }
  double Now() const { return world->time().realtimeSinceStartup; }
  void TapScreen() {
    ASSERT_TRUE(hands->CanReach(BotControl::Screen));
    hands->Press(BotControl::Screen);
    Frames(3);
    hands->Release(BotControl::Screen);
    Frames(3);
  }

  // Presses a screen button once it is up (within `seconds` of game frames).
  void TapButton(BotControl c, float seconds = 8.0f) {
    for (int i = 0; i < int(seconds * 60.0f) && !hands->CanReach(c); ++i) Frames(1);
    ASSERT_TRUE(hands->CanReach(c)) << EngineBotHands::NameOf(c) << " is not up";
    hands->Press(c);
    Frames(3);
    hands->Release(c);
    Frames(3);
  }
  const UIController& Screens() const { return *UIController::Instance; }

  // The HUD's one caption.
  std::string Caption() const {
    const engine::GameObject* o = world->Find("Canvas/HUD/Caption");
    const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no caption>";
  }
  // Where the camera that draws the arena stands, seen from the middle of the two fighters.
  engine::Vec3 CameraFromFighters() const {
    const engine::GameObject* cam = world->Find("Main Camera");
    const engine::Vec3 middle =
        (Fighter::Player->transform().Position() + Fighter::Opponent->transform().Position()) * 0.5f;
    return cam ? cam->transform().Position() - middle : engine::Vec3(0.0f);
  }
  float FightersApart() const {
    return glm::distance(Fighter::Player->transform().Position(), Fighter::Opponent->transform().Position());
  }
};

TEST_F(ArenaFight, TheGameStartsInTheArenaAndATapBeginsTheRound) {
  engine::LogCapture log;
  Start();
  Frames(30);
  EXPECT_FALSE(log.Contains("refused")) << log.All();
  EXPECT_FALSE(log.Contains("Load failed")) << log.All();
  ASSERT_TRUE(Fighter::Player);
  ASSERT_TRUE(Fighter::Opponent);
  EXPECT_EQ(events.Names({"RoundReset", "RoundBegin"}), (std::vector<std::string>{"RoundReset"}));
  // On the path, facing each other, a step and a bit apart.
  const engine::Vec3 p = Fighter::Player->transform().Position();
  const engine::Vec3 o = Fighter::Opponent->transform().Position();
  EXPECT_NEAR(glm::distance(p, o), 1.25f, 0.3f);
  EXPECT_GT(glm::dot(Fighter::Player->transform().Forward(), o - p), 0.0f);
  EXPECT_GT(glm::dot(Fighter::Opponent->transform().Forward(), p - o), 0.0f);
  EXPECT_FALSE(hands->CanReach(BotControl::AttackX)) << "the buttons come with the round";

  TapScreen();
  Frames(30);
  EXPECT_TRUE(GameLoop::IsGameStarted);
  EXPECT_EQ(events.Names({"RoundReset", "PlayerReady", "RoundBegin"}),
            (std::vector<std::string>{"RoundReset", "PlayerReady", "RoundBegin"}));
  EXPECT_TRUE(hands->CanReach(BotControl::AttackX));
  EXPECT_TRUE(hands->CanReach(BotControl::Guard));
}

// The fighters are bodies of the physics: they stand on the mat through a whole fight, a body
// thrown upwards is held down at 0.1, and a knocked-out fighter's body keeps its rotation.
TEST_F(ArenaFight, TheFightersAreBodiesThatStayOnTheGround) {
  // Level 1: both fighters come from their templates (the next levels' opponents walk in from
  // the arena's background, their bodies carried by their placer until they stand).
  Start(1);
  Frames(3);  // the start-up scene hands over to the arena, whose first reset places the opponent
  for (const engine::Handle<FighterController>* f : {&Fighter::Player, &Fighter::Opponent}) {
    const engine::Rigidbody* body = (*f)->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body) << "from the template";
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(body->freezeRotation);
  }
  SensiblePlayer player;
  float lowest = 1.0f, highest = -1.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    player.Tick(ReadBotView(), Now(), *hands);
    Frames(1);
    for (const engine::Handle<FighterController>* f : {&Fighter::Player, &Fighter::Opponent}) {
      const float y = (*f)->transform().Position().y;
      lowest = std::min(lowest, y);
      highest = std::max(highest, y);
    }
  }
  EXPECT_GT(events.Count("PlayerHit") + events.Count("OpponentHit"), 3) << "a real fight";
  EXPECT_GT(lowest, -0.02f) << "nobody sinks into the mat";
  EXPECT_LT(highest, 0.1f);

  // Thrown up: the height guard of the physics steps holds the body down.
  engine::Rigidbody* body = Fighter::Opponent->GetComponent<engine::Rigidbody>();
  body->SetPosition(body->Position() + engine::Vec3(0.0f, 2.0f, 0.0f));
  // Within a few physics steps (a hit-stop may hold them back a frame or two); falling alone would
  // take the body half a second to come down.
  Frames(10);
  EXPECT_LE(Fighter::Opponent->transform().Position().y, 0.1f + 1e-4f);

  // Knocked out: the body's rotation is frozen where it fell.
  Fighter::Opponent->GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
  Fighter::Opponent->Die(true);
  Frames(2);
  EXPECT_TRUE(body->freezeRotation);
}

// The guard button is an input like the attack buttons: a press decides the guard (-1), which a
// tired player's attack gate hears, so a tired player pressing guard gets the tired shake and text.
TEST_F(ArenaFight, PressingGuardDecidesTheGuardInput) {
  Start(1);
  Frames(30);
  TapScreen();
  Frames(30);
  FighterController& player = *Fighter::Player;
  events.Clear();
  hands->Press(BotControl::Guard);
  Frames(3);
  EXPECT_EQ(events.Values("PlayerInputDecided"), (std::vector<int>{-1}));
  EXPECT_TRUE(player.isDefencing);
  EXPECT_EQ(events.Count("PlayerTiredAlert"), 0) << "a fresh player is not tired";
  hands->Release(BotControl::Guard);
  Frames(3);

  // Tired: the lock holds until the condition is back at 0.9.
  player.attackLock = true;
  player.moveCondition = 0.4f;
  events.Clear();
  hands->Press(BotControl::Guard);
  Frames(3);
  EXPECT_EQ(events.Values("PlayerInputDecided"), (std::vector<int>{-1}));
  EXPECT_GE(events.Count("PlayerTiredAlert"), 1);
  EXPECT_EQ(events.Count("PlayerComboBegin"), 0) << "the guard input starts no attack";
  hands->Release(BotControl::Guard);
}

// The hub events that tell how a round went, in the order they were raised.
std::vector<std::string> Outcome(const EventRecorder& events) {
  return events.Names(
      {"PlayerHit", "OpponentHit", "FinishHim", "PlayerWin", "OpponentWin", "PlayerLost", "OpponentLost", "RoundEnd"});
}

TEST_F(ArenaFight, ASensibleFighterBeatsTheFirstOpponentAndTheRoundEndsInOrder) {
  Start(1);
  SensiblePlayer player;
  ASSERT_TRUE(Fight(player, 180.0f)) << "undecided; player " << Health(Fighter::Player) << ", opponent "
                                     << Health(Fighter::Opponent);
  Frames(300);  // nothing more after the end, and the knock-out plays out
  EXPECT_EQ(store.GetInt("ProgressLevel"), 2) << "a win advances the level";
  std::printf("[ fight    ] won in %.1f s: %d combos, %d blows; the opponent %d combos, %d blows; health left %.1f\n",
              Now(), player.combos, events.Count("PlayerHit"), events.Count("OpponentComboBegin"),
              events.Count("OpponentHit"), Health(Fighter::Player));

  // Blows, then the blow below 1 opens the finishing phase (FinishHim inside its blow, before that
  // blow's PlayerHit), and the next blow knocks the opponent out: its death raises the win, the
  // loss and the round's end inside the blow, before the blow's own PlayerHit.
  std::vector<std::string> seq = Outcome(events);
  ASSERT_GE(seq.size(), 8u);
  const std::vector<std::string> tail(seq.end() - 6, seq.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"FinishHim", "PlayerHit", "PlayerWin", "OpponentLost", "RoundEnd", "PlayerHit"}));
  for (size_t i = 0; i + 6 < seq.size(); ++i)
    EXPECT_TRUE(seq[i] == "PlayerHit" || seq[i] == "OpponentHit") << i << ": " << seq[i];
  // The blows carry their attack's step within its combo.
  for (int step : events.Values("PlayerHit")) EXPECT_TRUE(step >= 0 && step <= 2) << step;
  // The round had begun before the first blow.
  const auto names = events.Names({"RoundBegin", "PlayerHit"});
  EXPECT_EQ(names.front(), "RoundBegin");

  // The win screen's plain reward, then the unlock screen's continue, go on to the next level against
  // a tougher opponent, and a tap begins the fight.
  events.Clear();
  TapButton(BotControl::NoThanks);
  TapButton(BotControl::Continue);
  EXPECT_EQ(events.Names({"RoundRestart", "RoundReset", "RoundBegin"}), (std::vector<std::string>{"RoundReset"}));
  EXPECT_EQ(events.Values("RoundReset"), (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(Health(Fighter::Opponent), 125.0f);
  TapScreen();
  EXPECT_EQ(events.Count("RoundBegin"), 1);
  EXPECT_TRUE(GameLoop::IsGameStarted);
}

TEST_F(ArenaFight, AFighterWhoStandsAfterItsFirstComboLoses) {
  Start(1);
  SensiblePlayer player(Style::OneComboThenPassive);
  ASSERT_TRUE(Fight(player, 180.0f)) << "undecided; player " << Health(Fighter::Player);
  EXPECT_EQ(player.combos, 1);
  EXPECT_EQ(events.Count("PlayerLost"), 1);
  EXPECT_EQ(events.Count("PlayerWin"), 0);
  EXPECT_EQ(store.GetInt("ProgressLevel"), 1);
  std::vector<std::string> seq = Outcome(events);
  ASSERT_GE(seq.size(), 4u);
  const std::vector<std::string> tail(seq.end() - 4, seq.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"OpponentWin", "PlayerLost", "RoundEnd", "OpponentHit"}));
  EXPECT_EQ(events.Count("FinishHim"), 0);

  // The loss screen's retry retries the level.
  events.Clear();
  TapButton(BotControl::Retry);
  EXPECT_EQ(events.Names({"RoundRestart", "RoundReset"}), (std::vector<std::string>{"RoundRestart", "RoundReset"}));
  EXPECT_EQ(events.Values("RoundReset"), (std::vector<int>{1}));
  EXPECT_FLOAT_EQ(Health(Fighter::Player), 100.0f);
}

// The result screen comes a second of game time after the knock-out (the slow motion stretches it),
// and taps on the arena in the meantime lead nowhere. Then its button leads on to the next fight.
TEST_F(ArenaFight, TheResultScreenWaitsForTheKnockOut) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "a win" : "a loss");
    if (!won) {
      world.reset();
      ResetStaticState();
      events.Clear();
    }
    Start(1);
    Frames(30);
    TapScreen();
    Frames(30);
    FighterController& fallen = won ? *Fighter::Opponent : *Fighter::Player;
    fallen.GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
    const int coinsBefore = Attributes::CoinAmount();
    fallen.Die(true);
    EXPECT_EQ(Attributes::CoinAmount() - coinsBefore, won ? 100 : 25) << "the round pays at the knock-out";
    const double koAt = Now();
    const double koGameAt = world->time().time;
    auto shown = [&] { return won ? Screens().WinShown() : Screens().LostShown(); };
    while (!shown()) {
      ASSERT_LT(Now() - koAt, 8.0) << "no result screen";
      EXPECT_EQ(events.Count("RoundReset"), 1) << "a tap during the knock-out led on";
      if (hands->CanReach(BotControl::Screen)) TapScreen();
      Frames(1);
    }
    EXPECT_GE(world->time().time - koGameAt, 0.95) << "a second of game time";
    EXPECT_GT(Now() - koAt, 1.0) << "the slow motion stretched it";
    EXPECT_FALSE(hands->CanReach(BotControl::Screen)) << "the screen covers the arena";
    EXPECT_EQ(Caption(), "");
    std::printf("[ result   ] %s screen shown %.2f s after the knock-out\n", won ? "win" : "loss", Now() - koAt);

    // Its button: the next fight is on after one tap.
    events.Clear();
    if (won) {
      TapButton(BotControl::NoThanks);
      TapButton(BotControl::Continue);
    } else {
      TapButton(BotControl::Retry);
    }
    TapScreen();
    EXPECT_EQ(events.Names({"RoundRestart", "RoundReset", "PlayerReady", "RoundBegin"}),
              won ? (std::vector<std::string>{"RoundReset", "PlayerReady", "RoundBegin"})
                  : (std::vector<std::string>{"RoundRestart", "RoundReset", "PlayerReady", "RoundBegin"}));
    EXPECT_TRUE(GameLoop::IsGameStarted);
    EXPECT_FALSE(Screens().WinShown() || Screens().LostShown() || Screens().UnlockShown());
    EXPECT_TRUE(hands->CanReach(BotControl::AttackX) || (Frames(30), hands->CanReach(BotControl::AttackX)));
  }
}

// After a knock-out the fallen fighter lies further back; the next round still opens with the
// fighters a step and a bit apart, and the fight camera frames them as it did in the first round.
TEST_F(ArenaFight, ARetryFramesTheFightersAsTheFirstRoundDid) {
  Start(1);
  Frames(30);
  TapScreen();
  Frames(120);
  const float firstApart = FightersApart();
  const engine::Vec3 firstCamera = CameraFromFighters();
  ASSERT_NEAR(firstApart, 1.25f, 0.1f);

  Fighter::Player->GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
  Fighter::Player->Die(true);
  Frames(400);
  ASSERT_TRUE(Screens().LostShown());
  EXPECT_GT(FightersApart(), firstApart + 0.5f) << "the fall threw the player back";
  TapButton(BotControl::Retry);
  TapScreen();
  Frames(120);
  ASSERT_TRUE(GameLoop::IsGameStarted);
  EXPECT_NEAR(FightersApart(), firstApart, 0.05f);
  const engine::Vec3 camera = CameraFromFighters();
  EXPECT_NEAR(glm::length(camera), glm::length(firstCamera), 0.1f) << "as far from the fighters";
  EXPECT_NEAR(camera.x, firstCamera.x, 0.1f);
  EXPECT_NEAR(camera.y, firstCamera.y, 0.1f);
  EXPECT_NEAR(camera.z, firstCamera.z, 0.1f);
}

TEST_F(ArenaFight, GuardingTheOpponentsCombosTakesAThirdOfTheirDamage) {
  // Per blow taken, over a whole fight at level 2, by a player who only guards and one who only
  // stands.
  float perBlow[2] = {0.0f, 0.0f};
  for (int guarded = 0; guarded < 2; ++guarded) {
    if (guarded) {
      world.reset();
      ResetStaticState();
      events.Clear();
    }
    Start(2);
    SensiblePlayer player(guarded ? Style::GuardsOnly : Style::Passive);
    Fight(player, 45.0f);
    const int blows = events.Count("OpponentHit");
    ASSERT_GT(blows, 3);
    perBlow[guarded] = (100.0f - Health(Fighter::Player)) / float(blows);
  }
  std::printf("[ guard    ] damage per blow: standing %.2f, guarding %.2f\n", perBlow[0], perBlow[1]);
  EXPECT_LT(perBlow[1], perBlow[0] * 0.45f);
  EXPECT_GT(perBlow[1], 0.0f);
}

}  // namespace
}  // namespace game
