// Touches to hub events, touches on the interface kept out of the fight, and the no-buttons scheme's
// touch attacks with their activation after the round begins.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/multi_touch_handler.h"
#include "game/core/touch_controller.h"

namespace game {
namespace {

using engine::TouchPhase;
using Calls = std::vector<std::string>;

struct HubLog {
  // All four events go into one list, so the tests can check their order relative to each other as
  // well as their number.
  Calls calls;
  void Begin(int v) { calls.push_back("begin " + std::to_string(v)); }
  void Hold(int v) { calls.push_back("hold " + std::to_string(v)); }
  void End(int v) { calls.push_back("end " + std::to_string(v)); }
  void Input(int v) { calls.push_back("input " + std::to_string(v)); }
  // The actions keep a pointer to this object, so it must neither move nor die before
  // Events::Reset drops them.
  void Listen() {
    Events::AddEvent(EventName::TouchBegin, IntAction::Of<&HubLog::Begin>(this));
    Events::AddEvent(EventName::TouchHold, IntAction::Of<&HubLog::Hold>(this));
    Events::AddEvent(EventName::TouchEnd, IntAction::Of<&HubLog::End>(this));
    Events::AddEvent(EventName::PlayerInputDecided, IntAction::Of<&HubLog::Input>(this));
  }
  // Empties the log while returning it, so each call yields only what was raised since the one
  // before.
  Calls Take() { return std::exchange(calls, {}); }
};

class TouchInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Listen, because a reset also removes the listeners.
    Events::Reset();
    ResetGameSettings();
    hub.Listen();
    // The results are not needed: the calls put the input and event systems into the world before
    // the first touch is fed.
    world.GetSystem<engine::InputSystem>();
    world.GetSystem<engine::EventSystem>();
    // A button-sized image in the bottom-left corner of the portrait canvas.
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& button = world.CreateObject("Button", &canvas.transform());
    auto& rt = button.AddComponent<engine::RectTransform>();
    // With both anchors and the pivot at zero, the rectangle grows up and right from the canvas
    // corner, and sizeDelta is its full size, so it spans 0 to 200 on both axes.
    rt.anchorMin = rt.anchorMax = rt.pivot = engine::Vec2(0.0f);
    rt.sizeDelta = {200, 200};
    button.AddComponent<engine::Image>();
  }
  void TearDown() override {
    // The hub still holds actions bound to the log, which is destroyed together with the fixture.
    Events::Reset();
    ResetGameSettings();
  }
  void Touch(int finger, TouchPhase phase, bool onButton = false) {
    // The first position lies inside the button's square, the second far outside it.
    engine::InputSystem::Get().FeedTouch(finger, phase, onButton ? engine::Vec2(100, 100) : engine::Vec2(540, 1200));
  }
  void Frame(float seconds = 1.0f / 60) { world.Frame(seconds); }

  engine::World world;
  HubLog hub;
};

TEST_F(TouchInput, FingersBecomeTouchEventsByPhase) {
  world.CreateObject("Touch").AddComponent<TouchController>();
  Touch(0, TouchPhase::Began);
  Frame();
  Frame();  // stationary
  Touch(3, TouchPhase::Began);
  Touch(0, TouchPhase::Moved);
  Frame();
  Touch(0, TouchPhase::Ended);
  Frame();
  Touch(3, TouchPhase::Ended);
  Frame();
  // Frame by frame: begin 0; hold 0, though nothing was fed; hold 0 and begin 3; end 0 and hold 3;
  // end 3. Within one frame finger 0 comes before finger 3.
  EXPECT_EQ(hub.Take(), (Calls{"begin 0", "hold 0", "hold 0", "begin 3", "end 0", "hold 3", "end 3"}));
}

TEST_F(TouchInput, ATouchThatBeginsOnTheInterfaceRaisesNothingEvenAfterSlidingOff) {
  world.CreateObject("Touch").AddComponent<TouchController>();
  Touch(0, TouchPhase::Began, true);
  Frame();
  // The slide leaves the button, yet the verdict from the beginning stands, so neither a hold nor
  // an end is raised.
  Touch(0, TouchPhase::Moved, false);
  Frame();
  Touch(0, TouchPhase::Ended, false);
  Frame();
  EXPECT_TRUE(hub.Take().empty());
}

TEST_F(TouchInput, EachFingerIsJudgedByWhereItBegan) {
  world.CreateObject("Touch").AddComponent<TouchController>();
  // Finger 0 rests on a button; finger 1 in the arena still counts.
  Touch(0, TouchPhase::Began, true);
  Frame();
  Touch(1, TouchPhase::Began);
  Frame();
  Touch(1, TouchPhase::Ended);
  Touch(0, TouchPhase::Ended, true);
  Frame();
  EXPECT_EQ(hub.Take(), (Calls{"begin 1", "end 1"}));
  // And a second finger on a button stays out while finger 0 plays.
  Touch(0, TouchPhase::Began);
  Frame();
  Touch(1, TouchPhase::Began, true);
  Frame();
  Touch(1, TouchPhase::Ended, true);
  Frame();
  // The two holds come from the frames in which finger 1 begins and ends on the button. There is
  // no end 0 because finger 0 is never lifted.
  EXPECT_EQ(hub.Take(), (Calls{"begin 0", "hold 0", "hold 0"}));
}

TEST_F(TouchInput, ACancelledTouchLeavesItsFingerMarkedUntilThatIdEndsAgain) {
  auto& touch = world.CreateObject("Touch").AddComponent<TouchController>();
  Touch(2, TouchPhase::Began);
  Frame();
  Touch(2, TouchPhase::Cancelled);
  Frame();
  EXPECT_EQ(hub.Take(), (Calls{"begin 2"}));
  // A cancelled touch raises no end and does not clear the mark, and that mark is what misleads
  // the next touch of the same finger.
  EXPECT_TRUE(touch.isTouching[2]);
  // The next touch of finger 2 is taken for the one still going: no begin, but holds and an end.
  Touch(2, TouchPhase::Began);
  // The first frame swallows the begin, since the finger is still marked; the second raises the
  // single hold.
  Frame();
  Frame();
  Touch(2, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(hub.Take(), (Calls{"hold 2", "end 2"}));
  EXPECT_FALSE(touch.isTouching[2]);
  // A hold or end of a finger never seen raises nothing.
  touch.TouchHold(7);
  touch.TouchEnd(7);
  EXPECT_TRUE(hub.Take().empty());
}

class NoButtonsScheme : public TouchInput {
 protected:
  MultiTouchHandler& Make(PlayType scheme) {
    // Set before the handler is created, so that it finds its scheme from the start.
    GameSettings.FightPlayType = scheme;
    return world.CreateObject("Multi").AddComponent<MultiTouchHandler>();
  }
  // A whole tap of a finger, straight on the hub.
  static void Tap(int finger) {
    // Raises the events directly, without the input system or a touch controller, so a tap takes
    // no frame and the clock stands still.
    Events::TouchBegin(finger);
    Events::TouchEnd(finger);
  }
  // rfind with position 0 is a starts-with test; it leaves out the begin and end entries that each
  // tap logs as well.
  static int Inputs(const Calls& calls) {
    return int(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("input ", 0) == 0; }));
  }
};

TEST_F(NoButtonsScheme, ATouchEndAttacksOnlyOnceTheRoundHasRunATenthOfASecond) {
  Make(PlayType::NoButtons);
  Tap(0);
  EXPECT_EQ(Inputs(hub.Take()), 0);  // before the round begins
  Events::RoundBegin(0);
  // Five frames are 5/60 = 0.083 s, still short of the tenth of a second. The two further frames
  // below make 7/60 = 0.117 s and pass it.
  for (int f = 0; f < 5; ++f) Frame();  // 0.083 s
  Tap(0);
  EXPECT_EQ(Inputs(hub.Take()), 0);
  Frame();
  Frame();  // 0.117 s
  Tap(0);
  const Calls calls = hub.Take();
  ASSERT_EQ(Inputs(calls), 1);
  // Either attack may be chosen, so both are accepted. The input is the last entry because it is
  // raised in response to the touch end.
  EXPECT_TRUE(calls.back() == "input 1" || calls.back() == "input 2") << calls.back();
  Events::RoundEnd(0);
  Tap(0);
  EXPECT_EQ(Inputs(hub.Take()), 0);
}

TEST_F(NoButtonsScheme, OnlyTheFingerThatBeganLastDecides) {
  auto& m = Make(PlayType::NoButtons);
  // Switches the input on directly, so the test needs no round and no waiting.
  m.inputActive = true;
  Events::TouchBegin(0);
  Events::TouchBegin(1);
  // Finger 1 has replaced finger 0 as the latest, so lifting finger 0 decides nothing, even though
  // it began first.
  Events::TouchEnd(0);
  EXPECT_EQ(Inputs(hub.Take()), 0);
  Events::TouchEnd(1);
  EXPECT_EQ(Inputs(hub.Take()), 1);
}

TEST_F(NoButtonsScheme, ASlowedGameDelaysTheActivation) {
  Make(PlayType::NoButtons);
  world.time().timeScale = 0.5f;
  Events::RoundBegin(0);
  for (int f = 0; f < 10; ++f) Frame();  // 0.167 s real, 0.083 s scaled
  Tap(0);
  EXPECT_EQ(Inputs(hub.Take()), 0);
  // Thirteen frames in all are 0.217 s of real time but 0.108 s at half speed, just past the
  // delay.
  for (int f = 0; f < 3; ++f) Frame();
  Tap(0);
  EXPECT_EQ(Inputs(hub.Take()), 1);
}

TEST_F(NoButtonsScheme, ARoundThatEndsBeforeTheActivationStaysInactive) {
  for (EventName stop : {EventName::RoundEnd, EventName::RoundReset}) {
    auto& m = Make(PlayType::NoButtons);
    Events::RoundBegin(0);
    // One frame leaves the activation pending, so the stop event has to cancel it and not merely
    // switch off an input already active.
    Frame();
    Events::Find(stop)->Invoke(0);
    // Twelve frames are 0.2 s, twice the delay, so an activation that had not been cancelled would
    // show by now.
    for (int f = 0; f < 12; ++f) Frame();
    EXPECT_FALSE(m.inputActive) << ToString(stop);
    Tap(0);
    EXPECT_EQ(Inputs(hub.Take()), 0) << ToString(stop);
    // The handler must be gone before the next pass, or two of them would react to the same
    // events. The frame carries out the destruction.
    world.Destroy(m.gameObject());
    Frame();
  }
}

TEST_F(NoButtonsScheme, BothAttacksComeUp) {
  auto& m = Make(PlayType::NoButtons);
  m.inputActive = true;
  // The attack is picked anew for each tap, so a long run is needed to see both. The count of 64
  // also shows that each tap decides exactly once.
  for (int i = 0; i < 64; ++i) Tap(0);
  const Calls calls = hub.Take();
  EXPECT_EQ(Inputs(calls), 64);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "input 1"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "input 2"), calls.end());
}

TEST_F(NoButtonsScheme, OtherSchemesStayInert) {
  for (PlayType scheme :
       {PlayType::FullButtons, PlayType::ButtonsWithAutoGuard, PlayType::SingleAttackAndGuard, PlayType(0)}) {
    auto& m = Make(scheme);
    // Under another scheme the handler asks for no events at all, so the round and the tap below
    // cannot reach it.
    EXPECT_TRUE(m.EventList().empty()) << int(scheme);
    Events::RoundBegin(0);
    for (int f = 0; f < 10; ++f) Frame();
    Tap(0);
    EXPECT_EQ(Inputs(hub.Take()), 0) << int(scheme);
    world.Destroy(m.gameObject());
    Frame();
  }
}

TEST_F(NoButtonsScheme, RealTouchesDecideThroughTheTouchController) {
  world.CreateObject("Touch").AddComponent<TouchController>();
  Make(PlayType::NoButtons).inputActive = true;
  Touch(0, TouchPhase::Began, true);  // on the interface: no attack
  Frame();
  Touch(0, TouchPhase::Ended, true);
  Frame();
  Touch(0, TouchPhase::Began);
  Frame();
  Touch(0, TouchPhase::Ended);
  Frame();
  // Only the second touch counts: the first began on the button, so the controller passed neither
  // its begin nor its end on to the handler.
  EXPECT_EQ(Inputs(hub.Take()), 1);
}

}  // namespace
}  // namespace game
