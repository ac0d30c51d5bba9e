// The fight buttons' press feedback and the guard button under the control schemes.
#include "game/ui/button_effect.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "support/event_recorder.h"

namespace game {
namespace {

// Calls the hover and guard methods of ButtonEffect directly and steps the world in frames of a
// sixtieth of a second. The feedback tests read the image's enabled flag and alpha and the local
// scale; the guard tests read the button's active flag, the player's flags and the recorded
// events. Events and game settings are shared beyond one test, so SetUp prepares them before a
// button exists and TearDown resets them.
class ButtonEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events::Reset();
    FillGameSettings();
  }
  void TearDown() override {
    Events::Reset();
    ResetGameSettings();
  }
  ButtonEffect& MakeButton(bool guard) {
    engine::GameObject& o = world.CreateObject(guard ? "Defence" : "X");
    // A scale other than 1 shows that the shrink is relative to the button's own scale: pressed it
    // is 2.0 * 0.9 = 1.8, released it is 2.0 again.
    o.transform().SetLocalScale(engine::Vec3(2.0f));
    auto& image = o.AddComponent<engine::Image>();
    image.color = {1.0f, 0.9f, 0.2f, 0.8f};
    auto& effect = o.AddComponent<ButtonEffect>();
    effect.isGuardButton = guard;
    return effect;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0f / 60.0f);
  }
  engine::World world;
};

TEST_F(ButtonEffectTest, PressHighlightsAndShrinksReleaseFadesTheHighlightInAboutASixthOfASecond) {
  ButtonEffect& button = MakeButton(false);
  auto* image = button.GetComponent<engine::Image>();
  Frames(1);
  // Switched off by hand, so the check after HoverBegin passes only if the press itself turns the
  // image on.
  image->SetEnabled(false);

  button.HoverBegin();
  EXPECT_TRUE(image->Enabled());
  EXPECT_FLOAT_EQ(image->color->a, 0.8f);
  EXPECT_FLOAT_EQ(button.transform().LocalScale().x, 1.8f);

  button.HoverEnd();
  EXPECT_FLOAT_EQ(button.transform().LocalScale().x, 2.0f);
  Frames(6);  // 0.8 alpha at 6 per second: gone after eight steps, the first one inside HoverEnd
  // A frame takes 6 / 60 = 0.1 of alpha, so seven steps leave about 0.1 here, and the three frames
  // that follow carry it past zero.
  EXPECT_TRUE(image->Enabled());
  EXPECT_GT(image->color->a, 0.0f);
  Frames(3);
  EXPECT_FALSE(image->Enabled());

  // A new press during the fade stops it and shows the highlight whole again.
  button.HoverBegin();
  button.HoverEnd();
  Frames(2);
  button.HoverBegin();
  // Twenty frames outlast a whole fade of eight steps, so a fade that survived the new press would
  // have hidden the image by now.
  Frames(20);
  EXPECT_TRUE(image->Enabled());
  EXPECT_FLOAT_EQ(image->color->a, 0.8f);
}

TEST_F(ButtonEffectTest, TheFadeFollowsGameTimeSoAFreezeHoldsTheHighlight) {
  ButtonEffect& button = MakeButton(false);
  auto* image = button.GetComponent<engine::Image>();
  Frames(1);
  button.HoverBegin();
  world.time().timeScale = 0.0f;
  // HoverEnd takes the first fade step itself, so a frame with time stopped has to run before it;
  // otherwise that step could still use the earlier frame's time and lower the alpha.
  Frames(1);
  button.HoverEnd();
  Frames(30);
  EXPECT_TRUE(image->Enabled());
  EXPECT_FLOAT_EQ(image->color->a, 0.8f);
  world.time().timeScale = 1.0f;
  Frames(12);
  EXPECT_FALSE(image->Enabled());
}

TEST_F(ButtonEffectTest, TheGuardButtonHidesItselfWhenGuardingIsAutomatic) {
  struct Case {
    PlayType scheme;
    bool guardShown;
  };
  for (Case c : {Case{PlayType::FullButtons, true}, Case{PlayType::ButtonsWithAutoGuard, false},
                 Case{PlayType::SingleAttackAndGuard, true}, Case{PlayType::NoButtons, false}}) {
    // The scheme is set before the buttons are made, and a frame runs before the check. Buttons of
    // earlier cases stay in the world, but a pass looks only at its own pair.
    GameSettings.FightPlayType = c.scheme;
    ButtonEffect& guard = MakeButton(true);
    ButtonEffect& attack = MakeButton(false);
    Frames(1);
    EXPECT_EQ(guard.gameObject().ActiveSelf(), c.guardShown) << int(c.scheme);
    EXPECT_TRUE(attack.gameObject().ActiveSelf());
  }
}

TEST_F(ButtonEffectTest, HoldingTheGuardButtonGuardsAndLettingGoEndsTheGuardPose) {
  EventRecorder events;
  engine::GameObject& fighter = world.CreateObject("Player");
  FighterController& player = fighter.AddComponent<FighterController>();
  ASSERT_EQ(Fighter::Player.Get(), &player);
  ButtonEffect& guard = MakeButton(true);
  Frames(1);
  events.Clear();

  guard.GuardBegin();
  EXPECT_TRUE(player.isDefencing);
  EXPECT_EQ(events.Names(), (std::vector<std::string>{"GuardUse"}));
  guard.GuardEnd();
  EXPECT_FALSE(player.isDefencing);
  EXPECT_EQ(events.Count("PlayerGuardAnimEnd"), 0) << "the guard pose had not begun";

  guard.GuardBegin();
  // GuardEnd raises the event only when this flag is set, and clears it so that one pose is ended
  // once.
  player.isDefenceBeginEventSet = true;  // the idle state showed the guard pose
  guard.GuardEnd();
  EXPECT_EQ(events.Count("PlayerGuardAnimEnd"), 1);
  EXPECT_FALSE(player.isDefenceBeginEventSet);
  Fighter::Reset();
}

}  // namespace
}  // namespace game
