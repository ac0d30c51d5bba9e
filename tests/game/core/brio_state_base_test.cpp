// The animation-state behaviours' event base: subscriptions live from a state's entry to its exit or
// the exit of its sub-machine, once per entry, and never outlive the behaviour.
#include "game/core/brio_state_base.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/clip.h"
#include "engine/animation/controller.h"
#include "engine/core/world.h"
#include "game/core/events.h"

namespace game {

// Subscribes to RoundReset on entry, as attack states subscribe to the inputs.
struct ListeningState : BrioStateBase {
  // Static because the animator's behaviours are built from their registered name and the tests
  // hold no pointer to them. The count is therefore shared between instances and tests, and SetUp
  // has to zero it.
  static inline int heard = 0;
  void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& info, int layer) override {
    BrioStateBase::OnStateEnter(a, info, layer);
    // Goes through the base's AddEvent, not the hub's, so that the base has a record to drop. This
    // struct has no exit code of its own: when the tests see the handler gone, the base did it.
    AddEvent(EventName::RoundReset, IntAction::Of<&ListeningState::Hear>(this));
  }
  void Hear(int) { ++heard; }
};

namespace {

// Ties the type to the name that the controller JSON below gives under "behaviours". At namespace
// scope it is constructed before the tests run, so the name is known when a controller is loaded.
const engine::BehaviourRegistration<ListeningState> kListening("TestListeningState", [](auto&) {});

class BrioStateBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Events::Reset();
    ListeningState::heard = 0;
  }
  void TearDown() override { Events::Reset(); }

  // Builds an animator on a new object from controller JSON. The clip lookup gives the
  // half-second, non-looping clip for "once" and the one-second loop for any other name, so a
  // misspelt clip name still yields a clip. A controller that fails to load is reported with its
  // error text, but the function carries on. The world owns the animator, so the reference is good
  // until its object is destroyed.
  engine::Animator& Rig(const char* controllerJson) {
    auto once = engine::LoadClip(nlohmann::json::parse(R"({"length": 0.5, "loop": false, "events": []})"), "once");
    auto loop = engine::LoadClip(nlohmann::json::parse(R"({"length": 1, "loop": true, "events": []})"), "loop");
    auto load = engine::LoadController(nlohmann::json::parse(controllerJson), "test",
                                       [&](const std::string& n) { return n == "once" ? once.clip : loop.clip; });
    EXPECT_TRUE(load.controller) << load.error;
    engine::Animator& a = world.CreateObject("Fighter").AddComponent<engine::Animator>();
    a.SetController(load.controller);
    return a;
  }
  // Counts whatever is subscribed to RoundReset, not just listening states.
  static int Subscribed() { return Events::RoundReset.Count(); }

  engine::World world;
};

// Each round enters Hit, raises once inside it and once after it. The clip lasts 0.5 and exitTime
// 1 means its end, so the 0.5 step is enough to return to Idle. Two rounds heard once each give 2;
// a subscription left from the first round would make the count 2 on the second entry.
TEST_F(BrioStateBaseTest, AStateEnteredTwiceSubscribesAndDropsEachTime) {
  engine::Animator& a =
      Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base", "states": [
    {"name": "Idle", "clip": "loop", "transitions": [{"to": "Hit", "conditions": [{"if": "Go"}]}]},
    {"name": "Hit", "clip": "once", "behaviours": [{"type": "TestListeningState"}],
     "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})");
  for (int round = 0; round < 2; ++round) {
    a.SetTrigger("Go");
    a.Update(0.1f);
    EXPECT_EQ(Subscribed(), 1) << round;
    Events::RoundReset(0);
    a.Update(0.5f);  // back to Idle
    EXPECT_EQ(Subscribed(), 0) << round;
    Events::RoundReset(0);
  }
  EXPECT_EQ(ListeningState::heard, 2);
}

TEST_F(BrioStateBaseTest, LeavingTheSubMachineDropsOnceEvenWithTheStatesOwnExitAfter) {
  engine::Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base",
    "states": [{"name": "Idle", "clip": "loop", "transitions": [{"to": "Combo", "conditions": [{"if": "Go"}]}]}],
    "machines": [{"name": "Combo", "states": [
      {"name": "P1", "clip": "once", "behaviours": [{"type": "TestListeningState"}],
       "transitions": [{"to": "Exit", "exitTime": 1, "duration": 0.1}]}]}]}]})");
  a.SetTrigger("Go");
  // A step of zero takes the transition without advancing the clip, so the 0.5 step below lands on
  // the end of P1 and no further.
  a.Update(0.0f);
  // Stops the test if the entry did not subscribe; otherwise the zero counts that follow would
  // pass without proving anything.
  ASSERT_EQ(Subscribed(), 1);
  a.Update(0.5f);  // the machine exit comes as the crossfade out begins; the state's exit after it
  EXPECT_EQ(Subscribed(), 0);
  // Lets the crossfade finish, so that the state's own exit runs with nothing left to drop.
  a.Update(0.1f);
  EXPECT_EQ(Subscribed(), 0);
  Events::RoundReset(0);
  EXPECT_EQ(ListeningState::heard, 0);
}

// Hit loops and has no transitions, so no state exit is due by itself. The subscription has to go
// because the animator's object is destroyed, which happens in Frame, not in Destroy.
TEST_F(BrioStateBaseTest, ABehaviourNeverOutlivesItsAnimatorOnTheHub) {
  engine::Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [
    {"name": "Hit", "clip": "loop", "behaviours": [{"type": "TestListeningState"}]}]}]})");
  a.Update(0.1f);
  ASSERT_EQ(Subscribed(), 1);
  world.Destroy(a.gameObject());
  world.Frame(1.0f / 60);
  EXPECT_EQ(Subscribed(), 0);
  Events::RoundReset(0);
  EXPECT_EQ(ListeningState::heard, 0);
}

TEST_F(BrioStateBaseTest, ABehaviourThatDiesStillSubscribedIsDroppedAndSkipped) {
  // Deleted by a handler earlier in the same raise: the raise skips it, and it left the hub.
  auto doomed = std::make_unique<ListeningState>();
  struct Killer {
    // Points at the unique_ptr itself, so resetting it leaves doomed null and the test does not
    // delete the behaviour a second time.
    std::unique_ptr<ListeningState>* victim;
    void Kill(int) { victim->reset(); }
  } killer{&doomed};
  // Must be subscribed before the behaviour: handlers run in subscription order, and the deletion
  // has to happen while Hear is still to come in the same raise.
  Events::AddEvent(EventName::RoundReset, IntAction::Of<&Killer::Kill>(&killer));
  doomed->AddEvent(EventName::RoundReset, IntAction::Of<&ListeningState::Hear>(doomed.get()));
  Events::RoundReset(0);
  EXPECT_EQ(ListeningState::heard, 0);
  EXPECT_EQ(Subscribed(), 1);  // the killer only
}

}  // namespace
}  // namespace game
