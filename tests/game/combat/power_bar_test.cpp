// The power gauge beside the player: when it opens and when it does not, its life from growing to
// shrinking away, a frozen time scale, its success rate, and the stored speed level it keeps.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_data.h"
#include "game/combat/power_bar_controller.h"
#include "game/core/player_prefs.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::SetProgressLevel;

// Opens, stops and hides the power gauge through touch events, and checks its scale, needle speed
// and logged events over a counted number of frames. SetUp leaves the player able to open the
// gauge, so a test closes a gate only where it means to. Once shown, the gauge does not open again
// until ResetPrevHitCount is called. The last test goes through the stored "BarSpeedLevel", which
// win, loss and revive events change and the needle speed follows.
class PowerBarTest : public CombatTest {
 protected:
  void SetUp() override {
    MakeFight();
    // The gauge's turn: the player ready, the opponent not yet.
    opponent->ready = false;
    engine::GameObject& root = world.CreateObject("PowerBar");
    // The root stays inactive while the parts are put together, so the controller first becomes
    // active with its gauge animator already assigned.
    root.SetActive(false);
    engine::GameObject& gauge = world.CreateObject("Gauge", &root.transform());
    gaugeAnimator = &gauge.AddComponent<engine::Animator>();
    gaugeAnimator->controller = "PowerGauge";
    bar = &root.AddComponent<PowerBarController>();
    bar->verticalBarAnimator = {gaugeAnimator};
    root.SetActive(true);
    log.Take();
  }
  // The gauge's own scale, not the root's: 0 while shut, 1 when fully grown.
  float Scale() { return gaugeAnimator->transform().LocalScale().x; }

  engine::Animator* gaugeAnimator = nullptr;
  PowerBarController* bar = nullptr;
};

TEST_F(PowerBarTest, ATouchOutsideThePlayersTurnOpensNothing) {
  struct Case {
    const char* what;
    // Called with true to close one gate and with false to open it again, so that each case tests
    // its gate alone.
    void (*set)(FighterController& player, FighterController& opponent, bool on);
  };
  const Case cases[] = {
      {"opponent ready", [](FighterController&, FighterController& o, bool on) { o.ready = on; }},
      {"player not ready", [](FighterController& p, FighterController&, bool on) { p.ready = !on; }},
      {"player dead", [](FighterController& p, FighterController&, bool on) { p.isDead = on; }},
      {"opponent dead", [](FighterController&, FighterController& o, bool on) { o.isDead = on; }},
      {"power boost", [](FighterController& p, FighterController&, bool on) { p.fighterData->usingPowerBoost = on; }},
      {"a blow given", [](FighterController& p, FighterController&, bool on) { p.hitCount = on ? 1 : 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*player, *opponent, true);
    // A whole touch is played, hold and release included, since a stop or hide event without an
    // opened gauge would be wrong too.
    Events::TouchBegin(0);
    Events::TouchHold(0);
    Frames(5);
    Events::TouchEnd(0);
    Frames(30);
    EXPECT_EQ(log.Count("PowerBarShown"), 0);
    EXPECT_EQ(log.Count("PowerBarStopped") + log.Count("PowerBarHid"), 0) << "nothing opened, nothing stops";
    EXPECT_EQ(Scale(), 0.0f);
    c.set(*player, *opponent, false);
  }
  // Every case has undone its change, so this touch opening the gauge shows that the gates were
  // what held it back before.
  Events::TouchBegin(0);
  EXPECT_EQ(log.Count("PowerBarShown"), 1) << "and with every gate open it does";
}

TEST_F(PowerBarTest, TheGaugeGrowsSwingsSlowsToAStopAndShrinksAwayOncePerReset) {
  Events::TouchBegin(0);
  EXPECT_EQ(log.Only({"PowerBarShown"}), (std::vector<std::string>{"PowerBarShown:0"}));
  EXPECT_FLOAT_EQ(bar->NeedleSpeed(), 0.95f);
  // Frozen time: it does not grow.
  world.time().timeScale = 0.0f;
  Frames(30);
  EXPECT_EQ(Scale(), 0.0f);
  world.time().timeScale = 1.0f;
  // A sixteenth of a second is just under 4 frames at 60 per second, so 6 are enough.
  Frames(6);  // 16 full scales per second: a sixteenth of a second to grow
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_TRUE(bar->IsShowing());
  EXPECT_TRUE(gaugeAnimator->GetCurrentAnimatorStateInfo(0).IsName("VerticalShort"));

  Events::TouchEnd(0);
  // 12 per second: 0.95 stops within five frames, then 0.35 s later it shrinks away.
  Frames(5);
  EXPECT_EQ(bar->NeedleSpeed(), 0.0f);
  EXPECT_EQ(log.Count("PowerBarStopped"), 1);
  // 18 frames are 0.3 s, still inside the 0.35 s wait, so the gauge stands at full size; the 12
  // after them pass the wait and leave time to shrink.
  Frames(18);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  EXPECT_EQ(log.Count("PowerBarHid"), 0);
  Frames(12);
  EXPECT_EQ(Scale(), 0.0f);
  EXPECT_EQ(log.Count("PowerBarHid"), 1);
  EXPECT_FALSE(bar->IsShowing());

  // A second touch opens nothing until the reset.
  Events::TouchBegin(0);
  EXPECT_EQ(log.Count("PowerBarShown"), 1);
  bar->ResetPrevHitCount(0);
  Events::TouchBegin(0);
  EXPECT_EQ(log.Count("PowerBarShown"), 2);
}

TEST_F(PowerBarTest, TheSuccessRateIsReadOffTheNeedleOutsideTheOpponentsTurn) {
  for (const auto& [t, rate] : std::vector<std::pair<float, int>>{{2.5f, 1000}, {3.0f, 75}}) {
    // With no speed the needle stays where Play puts it while the frame runs, so the rate read is
    // the one for exactly that time.
    gaugeAnimator->SetFloat("Speed", 0.0f);
    gaugeAnimator->Play("VerticalShort", 0, t);
    Frames(1);
    log.Take();
    bar->CheckRate(0);
    EXPECT_EQ(log.Only({"HitPowerSuccessRateDecided"}),
              (std::vector<std::string>{"HitPowerSuccessRateDecided:" + std::to_string(rate)}));
  }
  // The needle has not moved since the last reading, so the opponent's readiness is what silences
  // the check.
  opponent->ready = true;
  log.Take();
  bar->CheckRate(0);
  EXPECT_EQ(log.Count("HitPowerSuccessRateDecided"), 0);
}

TEST_F(PowerBarTest, WinsFromLevelThreeOnRaiseTheSpeedLevelLossesLowerItWithinItsRange) {
  struct Case {
    int level;
    int stored;
    const char* event;
    int after;
  };
  // The rows mark the edges: wins count from level 3 and stop at 50, losses count even at level 1
  // and stop at -10, and a revival adds one step back.
  for (const Case& c : {Case{1, 0, "win", 0}, Case{2, 0, "win", 0}, Case{3, 0, "win", 1}, Case{3, 50, "win", 50},
                        Case{1, 0, "loss", -1}, Case{7, -10, "loss", -10}, Case{4, 3, "revive", 4}}) {
    SCOPED_TRACE(::testing::Message() << c.event << " at level " << c.level << " from " << c.stored);
    // The stored progress and the event's argument carry the same level, so these cases do not
    // tell which of them is read.
    SetProgressLevel(c.level);
    PlayerPrefs().SetInt("BarSpeedLevel", c.stored);
    // The name is a const char*, so it is made a string first; a bare == would compare addresses.
    if (std::string(c.event) == "win") Events::PlayerWin(c.level);
    if (std::string(c.event) == "loss") Events::PlayerLost(c.level);
    if (std::string(c.event) == "revive") Events::PlayerResurrected(c.level);
    EXPECT_EQ(PlayerPrefs().GetInt("BarSpeedLevel"), c.after);
  }
  // Ten wins from 0 make the needle 1.4 times as fast (times 0.95 at the turn's first blow).
  SetProgressLevel(3);
  PlayerPrefs().SetInt("BarSpeedLevel", 0);
  for (int i = 0; i < 10; ++i) Events::PlayerWin(3);
  EXPECT_EQ(bar->BarSpeedLevel(), 10);
  Events::TouchBegin(0);
  // 1.4 times 0.95 gives 1.33, against 0.95 at level 0.
  EXPECT_FLOAT_EQ(bar->NeedleSpeed(), 1.4f * 0.95f);
}

}  // namespace
}  // namespace game
