// The control schemes in the real game, headless, through the real buttons: each scheme's buttons
// and the bot winning the first level with them; the first level's button tutorial (its pulses, its
// slow motion, the all-but-stop of a player who waits, the freeze of the combo banner, the guard step
// and the normal speed after it, stored as done); the finger hint of the scheme without buttons; the
// boost flames on the attack buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "e2e/in_game.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/feedback/button_panel.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/ui/ui_controller.h"
#include "platform/headless/headless_clock.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class ControlSchemes : public InGame {
 protected:
  void Start(PlayType scheme, bool tutorial, int level = 1) {
    StartOptions options;
    options.settings = {"FightPlayType=" + std::to_string(int(scheme)),
                        std::string("ShowButtonTutorials=") + (tutorial ? "1" : "0")};
    StartGame(level, 5, options);
    ASSERT_NE(ButtonPanel::Current.Get(), nullptr);
  }
  bool WaitForEvent(const char* name, int count, float seconds) {
    return WaitFor([&] { return events.Count(name) >= count; }, seconds);
  }
  void Tap(BotControl c) { InGame::Tap(c, 5.0f, 2, 1); }
  void BeginRound() {
    Tap(BotControl::Screen);
    ASSERT_TRUE(WaitFor([] { return GameLoop::IsGameStarted; }, 2.0f));
  }
  ButtonPanel& Panel() { return *ButtonPanel::Current; }
  // Inactive objects too.
  engine::GameObject* Find(const std::string& path) {
    engine::Transform* t = Panel().transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  bool Active(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  std::string Lit() {
    engine::GameObject* o = Panel().HighlightedButton();
    return o ? o->Name() : "";
  }
  float TimeScale() { return world->time().timeScale; }
  engine::Vec2 Anchored(const std::string& path) {
    engine::GameObject* o = Find(path);
    return o ? o->GetComponent<engine::RectTransform>()->anchoredPosition : engine::Vec2(-1e6f);
  }
};

// ---- every scheme: its buttons, and the bot wins the first level with them -------------------------

struct Scheme {
  PlayType type;
  bool x, o, guard;  // reachable once the round runs
};

class EveryScheme : public ControlSchemes, public ::testing::WithParamInterface<Scheme> {};

// With the first level's tutorial too: the bot follows its prompts and then plays on by itself.
TEST_P(EveryScheme, ShowsItsButtonsAndTheBotWinsTheFirstLevelWithThem) {
  const Scheme s = GetParam();
  for (bool tutorial : {false, true}) {
    SCOPED_TRACE(tutorial ? "with the tutorial" : "without the tutorial");
    store.DeleteKey(ButtonPanel::kTutorialDoneKey);
    events.Clear();
    Start(s.type, tutorial);
    PlayerBot bot(0.9f, 11);
    bool looked = false;
    for (int i = 0; i < 150 * 60 && events.Count("RoundEnd") == 0; ++i) {
      bot.Tick(ReadBotView(), 1.0f / 60.0f, *hands);
      Frames(1);
      if (!looked && !tutorial && GameLoop::IsGameStarted && Fighter::Player->ready && !Fighter::Player->isDead &&
          Panel().isActive == (s.type != PlayType::NoButtons)) {
        Frames(30);  // the panel has faded in
        looked = true;
        EXPECT_EQ(hands->CanReach(BotControl::AttackX), s.x);
        EXPECT_EQ(hands->CanReach(BotControl::AttackO), s.o);
        EXPECT_EQ(hands->CanReach(BotControl::Guard), s.guard);
      }
    }
    EXPECT_TRUE(looked || tutorial);
    EXPECT_EQ(events.Count("PlayerWin"), 1);
    EXPECT_GE(events.Count("PlayerHit"), 3);
    EXPECT_FALSE(Panel().isActive) << "the panel closes with the win";
    Panel().ShowPanel(0);
    EXPECT_FALSE(Panel().isActive) << "not over a knocked-out opponent";
    // The guard step waits for the opponent's first combo: when the bot wins before the opponent
    // begins one, the tutorial stays at that step for the next round, as designed.
    const bool guardStepWaits = tutorial && s.guard && events.Count("OpponentComboBegin") == 0;
    EXPECT_EQ(Panel().TutorialRunning(), guardStepWaits);
    if (guardStepWaits) {
      EXPECT_EQ(Panel().TutorialPrompt(), ButtonPanel::Prompt::None) << "no prompt up after the win";
    }
    EXPECT_EQ(store.GetInt(ButtonPanel::kTutorialDoneKey, 0), tutorial && !guardStepWaits ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, EveryScheme,
                         ::testing::Values(Scheme{PlayType::FullButtons, true, true, true},
                                           Scheme{PlayType::ButtonsWithAutoGuard, true, true, false},
                                           Scheme{PlayType::SingleAttackAndGuard, true, false, true},
                                           Scheme{PlayType::NoButtons, false, false, false}),
                         [](const auto& p) { return std::string(PlayTypeName(p.param.type)); });

TEST_F(ControlSchemes, TheSingleAttackLayoutMovesTheButtonWithItsFlame) {
  Start(PlayType::SingleAttackAndGuard, false);
  EXPECT_FALSE(Active("O"));
  EXPECT_EQ(Anchored("X"), ButtonPanel::kAlternativeAttackPosition);
  EXPECT_EQ(Anchored("Defence"), ButtonPanel::kAlternativeGuardPosition);
  EXPECT_EQ(Anchored("FlameX") - Anchored("X"), engine::Vec2(0.0f, 95.0f)) << "the flame stays on its button";
  EXPECT_EQ(Find("X/Icon")->GetComponent<engine::Image>()->sprite.str(), "builtin/star");
}

// ---- the flames -------------------------------------------------------------------------------------

TEST_F(ControlSchemes, ThePowerBoostOfferedInTheFightLightsTheFlames) {
  Start(PlayType::FullButtons, false);
  BeginRound();
  UIController::Instance->HideGuardBoostButton(0);
  UIController::Instance->ShowPowerBoostButton(0);  // the offer is drawn at random; this one, here
  engine::GameObject* offer = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        offer = world->Find("Canvas/FightOffers/PowerBoostBtn");
        return offer && UIController::Instance->OfferShown(UIController::Instance->powerBoostButton);
      },
      5.0f));
  Frames(30);
  const engine::Vec2 at = engine::SpaceOf(*offer).ScreenRect().Center();
  auto& input = world->GetSystem<engine::InputSystem>();
  input.FeedTouch(0, engine::TouchPhase::Began, at);
  Frames(2);
  input.FeedTouch(0, engine::TouchPhase::Ended, at);
  ASSERT_TRUE(WaitForEvent("PowerBoostUse", 1, 3.0f)) << "the advertisement is granted";
  Frames(2);
  EXPECT_TRUE(Active("FlameX"));
  EXPECT_TRUE(Active("FlameO"));
}

TEST_F(ControlSchemes, FlamesBurnOverTheAttackButtonsWhileThePowerBoostIsOn) {
  struct Case {
    PlayType type;
    int skill;
    bool x, o;
  };
  for (const Case c :
       {Case{PlayType::FullButtons, 1, true, true}, Case{PlayType::FullButtons, 2, false, false},
        Case{PlayType::FullButtons, 0, false, false}, Case{PlayType::SingleAttackAndGuard, 1, true, false}}) {
    SCOPED_TRACE(std::string(PlayTypeName(c.type)) + ", boost skill " + std::to_string(c.skill));
    Start(c.type, false);
    BeginRound();
    Frames(20);
    EXPECT_FALSE(Active("FlameX"));
    Events::PowerBoostUse(c.skill);
    Frames(10);
    EXPECT_EQ(Active("FlameX"), c.x);
    EXPECT_EQ(Active("FlameO"), c.o);
    Events::PowerBoostEnd(c.skill);
    Frames(1);
    EXPECT_FALSE(Active("FlameX"));
    EXPECT_FALSE(Active("FlameO"));
  }
}

// ---- the button tutorial ----------------------------------------------------------------------------

TEST_F(ControlSchemes, TheButtonTutorialRunsOnlyOnTheFirstLevelWhenSwitchedOnAndNotYetDone) {
  struct Case {
    int level;
    bool setting, done, runs;
  };
  for (const Case c : {Case{1, true, false, true}, Case{1, false, false, false}, Case{2, true, false, false},
                       Case{1, true, true, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.setting ? ", on" : ", off") + (c.done ? ", done" : ""));
    store.DeleteKey(ButtonPanel::kTutorialDoneKey);
    if (c.done) store.SetInt(ButtonPanel::kTutorialDoneKey, 1);
    Start(PlayType::FullButtons, c.setting, c.level);
    EXPECT_EQ(Panel().TutorialRunning(), c.runs);
    BeginRound();
    Frames(90);
    EXPECT_EQ(Lit() == "X", c.runs);
    EXPECT_EQ(Active("Shadow"), c.runs);
  }
}

TEST_F(ControlSchemes, TheButtonTutorialTeachesTheCombosAndTheGuardAtItsOwnPace) {
  store.DeleteKey(ButtonPanel::kTutorialDoneKey);
  Start(PlayType::FullButtons, true);
  BeginRound();
  // "X" pulses on the dimmed panel.
  EXPECT_EQ(Lit(), "X");
  float biggest = 0.0f;
  for (int i = 0; i < 90; ++i, Frames(1)) biggest = std::max(biggest, Find("X")->transform().LocalScale().x);
  EXPECT_GT(biggest, 1.05f);
  EXPECT_FALSE(Panel().comboText->ActiveSelf()) << "the combo text waits for the tutorial";

  // The first blow: slow motion and "O" pulses; a player who waits finds the game all but stopped.
  Tap(BotControl::AttackX);
  ASSERT_TRUE(WaitForEvent("PlayerHit", 1, 3.0f));
  EXPECT_EQ(Lit(), "O");
  EXPECT_FLOAT_EQ(Find("X")->transform().LocalScale().x, 1.0f) << "the last pulse's button is back at rest";
  ASSERT_TRUE(WaitFor([&] { return TimeScale() <= 0.0101f; }, 3.0f)) << TimeScale();
  Frames(5 * 60);
  EXPECT_LE(TimeScale(), 0.00011f) << "after 5 real seconds without an input";
  // The next input runs the game on at normal speed, from almost nothing.
  Tap(BotControl::AttackO);
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 1.0f)) << TimeScale();
  EXPECT_EQ(Lit(), "");

  // The second blow: slow motion and "X" again.
  ASSERT_TRUE(WaitForEvent("PlayerHit", 2, 3.0f));
  EXPECT_EQ(Lit(), "X");
  ASSERT_TRUE(WaitFor([&] { return TimeScale() <= 0.0101f; }, 3.0f)) << TimeScale();
  Tap(BotControl::AttackX);
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 1.0f)) << TimeScale();

  // The third blow freezes the game for the combo banner; then it runs on and the banner goes.
  ASSERT_TRUE(WaitForEvent("PlayerHit", 3, 3.0f));
  ASSERT_TRUE(WaitFor([&] { return Active("ComboBanner"); }, 1.0f));
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 0.0f; }, 1.0f)) << TimeScale();
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 2.0f)) << "the banner runs the game on: " << TimeScale();
  ASSERT_TRUE(WaitFor([&] { return !Active("ComboBanner"); }, 2.0f));
  EXPECT_TRUE(Panel().TutorialRunning()) << "the guard is still to come";

  // The opponent's combo (it held back until the player's first combo was over): slow motion, and
  // the guard button pulses with its call over it.
  ASSERT_TRUE(WaitForEvent("OpponentComboBegin", 1, 15.0f));
  Frames(1);
  EXPECT_EQ(Lit(), "Defence");
  EXPECT_TRUE(Active("Defence/Text"));
  ASSERT_TRUE(WaitFor([&] { return TimeScale() <= 0.00011f; }, 3.0f)) << "a second without the guard";
  hands->Press(BotControl::Guard);
  Frames(2);
  EXPECT_EQ(events.Count("GuardUse"), 1);
  EXPECT_FALSE(Panel().TutorialRunning());
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 1.0f)) << TimeScale();
  hands->Release(BotControl::Guard);
  Frames(30);
  EXPECT_FALSE(Active("Defence/Text"));
  EXPECT_FLOAT_EQ(Find("Defence")->transform().LocalScale().x, 0.7f);
  EXPECT_FALSE(Active("Shadow"));
  EXPECT_TRUE(Panel().comboText->ActiveSelf());
  EXPECT_EQ(store.GetInt(ButtonPanel::kTutorialDoneKey, 0), 1);
}

TEST_F(ControlSchemes, WithAutomaticGuardTheBannersEndCompletesTheTutorial) {
  store.DeleteKey(ButtonPanel::kTutorialDoneKey);
  Start(PlayType::ButtonsWithAutoGuard, true);
  BeginRound();
  for (BotControl c : {BotControl::AttackX, BotControl::AttackO, BotControl::AttackX}) {
    const int hits = events.Count("PlayerHit");
    Tap(c);
    ASSERT_TRUE(WaitForEvent("PlayerHit", hits + 1, 4.0f));
  }
  ASSERT_TRUE(WaitFor([&] { return !Panel().TutorialRunning(); }, 4.0f));
  EXPECT_FALSE(Active("ComboBanner"));
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 1.0f)) << TimeScale();
  EXPECT_EQ(store.GetInt(ButtonPanel::kTutorialDoneKey, 0), 1);
}

TEST_F(ControlSchemes, WithoutButtonsTheFingerShowsAtTheStartAndAfterTheFirstTwoBlows) {
  store.DeleteKey(ButtonPanel::kTutorialDoneKey);
  Start(PlayType::NoButtons, true);
  engine::GameObject* finger = Panel().tutorialFinger.Get();
  ASSERT_NE(finger, nullptr);
  EXPECT_FALSE(finger->ActiveSelf());
  BeginRound();
  Frames(30);  // touches attack from a moment after the begin
  EXPECT_TRUE(finger->ActiveSelf());
  EXPECT_FALSE(Active("Shadow"));
  EXPECT_FALSE(Panel().isActive) << "no buttons";
  Frames(20);  // the tutorial's first fade has run out
  const UIController& ui = *UIController::Instance;
  EXPECT_FALSE(ui.OfferShown(ui.powerBoostButton) || ui.OfferShown(ui.guardBoostButton))
      << "the boost offers wait for the tutorial";
  for (int blow = 1; blow <= 3; ++blow) {
    SCOPED_TRACE("blow " + std::to_string(blow));
    hands->Press(BotControl::Screen);
    Frames(1);
    EXPECT_FALSE(finger->ActiveSelf()) << "a touch of the running fight hides it";
    Frames(1);
    hands->Release(BotControl::Screen);
    ASSERT_TRUE(WaitForEvent("PlayerHit", blow, 4.0f));
    Frames(1);
    EXPECT_EQ(finger->ActiveSelf(), blow < 3);
  }
  EXPECT_FALSE(Panel().TutorialRunning());
  ASSERT_TRUE(WaitFor([&] { return TimeScale() == 1.0f; }, 1.0f)) << "the completion replaces the freeze";
}

}  // namespace
}  // namespace game
