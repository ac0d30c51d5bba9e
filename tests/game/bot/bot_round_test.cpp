// The bot in a whole round of the real game, in-process: the round loop, the opponent's play, the
// touch controller, the combo scoring, the button handler and the guard button, with the bot's
// fingers on the touch feed. A sharp bot beats the first level's opponent; a player who lands one
// blow (which, on the first level, lets the opponent start fighting) and then stands still loses.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/bot/player_bot.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/touch_controller.h"
#include "game/feedback/combo_status_controller.h"
#include "game/flow/game_loop.h"
#include "game/ui/button_effect.h"
#include "game/ui/ui_events.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;

class BotRoundTest : public CombatTest {
 protected:
  void SetUp() override {
    AddPath();
    world.CreateObject("TimeController").AddComponent<TimeController>();
    engine::GameObject& loop = world.CreateObject("Loop");
    loop.AddComponent<TouchController>();
    loop.AddComponent<GameLoop>();
    world.CreateObject("Signs").AddComponent<ComboStatusController>();
    UIEvents& ui = world.CreateObject("Controller").AddComponent<UIEvents>();

    canvas_ = &world.CreateObject("Canvas");
    canvas_->AddComponent<engine::RectTransform>();
    canvas_->AddComponent<engine::Canvas>();
    AddButton("X", {640, 120, 180, 180}).AddListener(engine::ButtonMoment::Press, [&ui] { ui.Button(1); });
    AddButton("O", {860, 300, 180, 180}).AddListener(engine::ButtonMoment::Press, [&ui] { ui.Button(2); });
    engine::Button& defence = AddButton("Defence", {60, 120, 200, 200});
    auto& guard = defence.gameObject().AddComponent<ButtonEffect>();
    guard.isGuardButton = true;
    defence.AddListener(engine::ButtonMoment::Press, [&guard] { guard.GuardBegin(); });
    defence.AddListener(engine::ButtonMoment::Release, [&guard] { guard.GuardEnd(); });

    player = &AddFighter("Player", Role::Player);
    opponent = &AddFighter("Opponent", Role::Opponent);
  }
  engine::Button& AddButton(const char* name, engine::Rect r) {
    engine::GameObject& o = world.CreateObject(name, &canvas_->transform());
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = engine::Vec2(0.0f);
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    o.AddComponent<engine::Image>();
    return o.AddComponent<engine::Button>();
  }
  // Frames until one of the fighters is knocked out (or `seconds` pass), the bot (if any) at the
  // controls.
  void Fight(PlayerBot* bot, EngineBotHands& hands, float seconds) {
    for (int i = 0; i < int(seconds * 60) && log.Count("RoundEnd") == 0; ++i) {
      if (bot) bot->Tick(ReadBotView(), 1.0f / 60.0f, hands);
      Frames(1);
    }
  }
  float Health(FighterController* fc) { return fc->GetComponent<FighterData>()->attributes.healthCurrent; }

  engine::GameObject* canvas_ = nullptr;
};

TEST_F(BotRoundTest, ASharpBotBeatsTheFirstLevelsOpponent) {
  PlayerBot bot(0.9f, 21);
  EngineBotHands hands(world);
  Fight(&bot, hands, 150.0f);
  ASSERT_EQ(log.Count("RoundEnd"), 1) << "player " << Health(player) << ", opponent " << Health(opponent);
  EXPECT_EQ(log.Count("PlayerWin"), 1) << "player " << Health(player) << ", opponent " << Health(opponent);
  EXPECT_GE(log.Count("PlayerComboEnd"), 2);
  EXPECT_GT(Health(player), 50.0f);
}

// Where the opponent's combos come often enough to need it (level 4: every combo three attacks), the
// guard goes up through the guard button and takes the opponent's blows.
TEST_F(BotRoundTest, TheGuardGoesUpAgainstTheOpponentsCombos) {
  struct Watch {
    FighterController* player = nullptr;
    int guarded = 0;
    void Hit(int) { guarded += player->isDefencing; }
  } watch{player};
  EventRegistrations hub;
  hub.AddEvent(EventName::OpponentHit, IntAction::Of<&Watch::Hit>(&watch));
  testing::SetProgressLevel(4);
  PlayerBot bot(1.0f, 6);
  EngineBotHands hands(world);
  Fight(&bot, hands, 150.0f);
  hub.RemoveAllEvents();
  EXPECT_EQ(log.Count("PlayerWin"), 1) << "player " << Health(player) << ", opponent " << Health(opponent);
  EXPECT_GE(log.Count("GuardUse"), 1);
  EXPECT_GE(watch.guarded, 2) << "of " << log.Count("OpponentHit") << " opponent blows";
}

// Stunned in the middle of its own combo, the opponent still reads as in a combo; the bot sees it
// standing there and lands the finishing blow.
TEST_F(BotRoundTest, AStunnedOpponentIsFinishedOff) {
  PlayerBot bot(1.0f, 2);
  EngineBotHands hands(world);
  for (int i = 0; i < 600 && log.Count("RoundBegin") == 0; ++i) {
    bot.Tick(ReadBotView(), 1.0f / 60.0f, hands);
    Frames(1);
  }
  ASSERT_EQ(log.Count("RoundBegin"), 1);
  opponent->GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
  opponent->inACombo = true;
  opponent->FinishHimBeforeDie();
  Fight(&bot, hands, 5.0f);
  EXPECT_EQ(log.Count("PlayerWin"), 1);
}

TEST_F(BotRoundTest, OneBlowAndThenStandingStillLoses) {
  EngineBotHands hands(world);
  Frames(30);
  hands.Press(BotControl::Screen);  // begins the round
  Frames(2);
  hands.Release(BotControl::Screen);
  Frames(30);
  ASSERT_EQ(log.Count("RoundBegin"), 1);
  hands.Press(BotControl::AttackX);
  Frames(2);
  hands.Release(BotControl::AttackX);
  Fight(nullptr, hands, 150.0f);
  EXPECT_EQ(log.Count("PlayerHit"), 1);
  EXPECT_EQ(log.Count("OpponentWin"), 1) << "player " << Health(player) << ", opponent " << Health(opponent);
}

}  // namespace
}  // namespace game
