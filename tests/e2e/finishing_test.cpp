// The finishing phase of the real game, headless, in the arena the game starts in: the blow that
// leaves the opponent below 1 health opens the finish-him panel; a tap timed so that the needle
// halts in a grade's band (allowing for its coasting) gives that grade, its word and its finishing
// attack, which knocks the opponent out; the win follows in its order, and the speed level moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/bar_controller.h"
#include "game/combat/bar_panel.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/presentation/finisher_moment.h"
#include "support/alloc_counter.h"
#include "support/event_recorder.h"

namespace game {
namespace {

float Fraction(float x) { return x - std::floor(x); }
// How far apart two places in the needle's cycle are, across the cycle's end too.
float CycleDistance(float a, float b) {
  const float d = std::fabs(Fraction(a) - Fraction(b));
  return std::min(d, 1.0f - d);
}

class Finishing : public InGame {
 protected:
  void Start(int level) { StartGame(level, 11, {}, 0); }
  // A press and release on a control that is up now, with no frames after.
  void Tap(BotControl c) {
    ASSERT_TRUE(hands->CanReach(c));
    hands->Press(c);
    Frames(2);
    hands->Release(c);
  }
  // Begins the round and lands one blow on an opponent left with half a point of health.
  void IntoTheFinishingPhase() {
    Frames(30);
    Tap(BotControl::Screen);
    ASSERT_TRUE(WaitFor([&] { return hands->CanReach(BotControl::AttackX); }, 2.0f));
    Fighter::Opponent->fighterData->attributes.healthCurrent = 0.5f;
    Tap(BotControl::AttackX);
    ASSERT_TRUE(WaitFor([&] { return events.Count("FinishHim") == 1; }, 3.0f));
  }
  BarPanel& Panel() { return *BarPanel::Current.Get(); }
};

TEST_F(Finishing, ATimedTapHaltsTheNeedleInItsGradesBandAndTheGradeFinishesTheFight) {
  struct Case {
    int level;
    float aim;  // where in its cycle the needle should halt (any of the four mirror places)
    int grade;
    const char* word;
    int input;       // the attack input the grade sends (0: the finishing attack "Hit" 102)
    int speedLevel;  // stored after the fight (from 0)
  };
  const Case cases[] = {
      {3, 0.25f, 5, "PERFECT!", 0, 2},  // the bar's rise and the win's
      {3, 0.155f, 4, "NOT GOOD!", 2, 1}, {3, 0.0925f, 3, "NOT GOOD!", 2, 1},
      {3, 0.025f, 2, "BAD!", 1, 0},     // the bar's fall, the win's rise
      {1, 0.25f, 5, "PERFECT!", 0, 0},  // below level 3 nothing rises
      {2, 0.025f, 2, "BAD!", 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", grade " << c.grade);
    TearDown();
    SetUp();
    events.Clear();
    store.SetInt("BarSpeedLevel", 0);
    Start(c.level);
    IntoTheFinishingPhase();
    if (HasFatalFailure()) return;

    // The panel opens over the fight buttons and waits; the player's inputs are refused meanwhile.
    ASSERT_TRUE(BarPanel::Current);
    EXPECT_TRUE(Panel().isActive);
    EXPECT_TRUE(BarPanel::WaitingForBarTap);
    ASSERT_TRUE(WaitFor([&] { return hands->CanReach(BotControl::FinishBar); }, 1.0f));
    Frames(20);
    EXPECT_NEAR(Panel().GetComponent<engine::CanvasGroup>()->alpha, 1.0f, 1e-3f);
    EXPECT_FALSE(hands->CanReach(BotControl::AttackX)) << "the panel covers the fight buttons";
    // The open panel's frames (the needle, its light points, the bar's coin display) allocate nothing.
    // (once the stunned opponent has settled into its injured sway)
    Frames(30);
    const size_t allocations = testsupport::AllocationCount();
    Frames(30);
    EXPECT_EQ(testsupport::AllocationCount() - allocations, 0u);

    // Tap when the needle, coasting from there, halts on the aim.
    BarController* bar = Panel().barController.Get();
    ASSERT_NE(bar, nullptr);
    const float aims[] = {c.aim, 0.5f - c.aim, 0.5f + c.aim, 1.0f - c.aim};
    bool tapped = false;
    for (int i = 0; i < 240 && !tapped; ++i) {
      const BotView v = ReadBotView();
      ASSERT_GE(v.needlePhase, 0.0f);
      const float stop = v.needlePhase + v.needleCoast;
      for (float aim : aims) {
        if (CycleDistance(stop, aim) <= v.needleSpeed * v.frameSeconds * 0.5f + 1e-4f) tapped = true;
      }
      if (tapped) {
        hands->Press(BotControl::FinishBar);
      } else {
        Frames(1);
      }
    }
    ASSERT_TRUE(tapped);
    const size_t tapAt = events.Entries().size();
    Frames(2);
    hands->Release(BotControl::FinishBar);
    EXPECT_FALSE(BarPanel::WaitingForBarTap);
    ASSERT_TRUE(WaitFor([&] { return !bar->IsSlowingDown(); }, 1.0f));
    EXPECT_EQ(bar->CurrentSpeed(), 0.0f);
    const float halted = bar->NeedlePhase();
    float nearest = 1.0f;
    for (float aim : aims) nearest = std::min(nearest, CycleDistance(halted, aim));
    EXPECT_LT(nearest, 0.01f) << "halted at " << halted;
    EXPECT_EQ(bar->GetCurrentResult(), c.grade);
    engine::Text* word = Panel().perfectionText.Get();
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(word->gameObject().ActiveSelf());
    EXPECT_EQ(word->text, c.word);

    // After the bar's pop the grade becomes the blow that knocks the opponent out.
    bool finisherPlayed = false;
    ASSERT_TRUE(WaitFor(
        [&] {
          const FighterController* p = Fighter::Player.Get();
          if (p && p->animator && p->animator->GetCurrentAnimatorStateInfo(0).IsName("Finisher")) finisherPlayed = true;
          return events.Count("RoundEnd") == 1;
        },
        4.0f));
    EXPECT_EQ(finisherPlayed, c.input == 0);
    std::vector<FinisherMoment*> moments;
    world->FindObjectsOfType(moments);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0]->IsLive(), c.input == 0) << "the finishing attack's own camera";
    EXPECT_EQ(moments[0]->rig->IsLive(), c.input == 0);
    std::vector<std::string> after;
    std::vector<int> inputs;
    for (size_t i = tapAt; i < events.Entries().size(); ++i) {
      const auto& e = events.Entries()[i];
      if (e.name == "PlayerInputDecided") inputs.push_back(e.value);
      if (e.name == "PlayerHitMoment" || e.name == "PlayerWin" || e.name == "OpponentLost" || e.name == "RoundEnd" ||
          e.name == "PlayerHit")
        after.push_back(e.name);
    }
    EXPECT_EQ(inputs, c.input == 0 ? std::vector<int>{} : std::vector<int>{c.input});
    EXPECT_EQ(after,
              (std::vector<std::string>{"PlayerHitMoment", "PlayerWin", "OpponentLost", "RoundEnd", "PlayerHit"}));
    EXPECT_TRUE(Fighter::Opponent->isDead);
    EXPECT_EQ(store.GetInt("ProgressLevel"), c.level + 1);
    EXPECT_EQ(store.GetInt("BarSpeedLevel"), c.speedLevel);
    EXPECT_FALSE(Panel().isActive) << "the blow closes the panel";
  }
}

}  // namespace
}  // namespace game
