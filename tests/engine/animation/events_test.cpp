// Animation events as a table: an event fires exactly once per pass over its time, at the exact
// time, when a long frame jumps over it, across loop wrap-arounds, and for a state being left up to
// the point it was left. Also the order of behaviour moments around transitions.
#include "anim_fixture.h"
#include "engine/core/log.h"

namespace engine::testing_anim {
namespace {

using Lines = std::vector<std::string>;

// Runs animators through short scripts and compares the log after each update, which pins down
// what fires, when and in what order. In the table half, a case's layers are joined with common
// parameters into a controller, and each step acts, updates by its dt and names the exact lines
// expected. The other half drives Update by hand to check state enter and exit order, Play, events
// nobody receives and an animator turned off from inside its own event. Take empties the log, so
// an expectation covers only what came after the previous one.
struct Step {
  std::string act;
  float dt;
  Lines log;  // what the step's update logs
};

// One table row. `layers` is just the "layers" member of a controller, without the outer braces,
// which the test adds.
struct EventCase {
  const char* name;
  const char* layers;
  std::vector<Step> steps;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// Ends in a comma because the case's layers follow directly. Declares both parameters for every
// case, used or not.
const char* const kParameters =
    R"("parameters": [{"name": "Go", "type": "trigger"}, {"name": "Mix", "type": "float"}],)";

// Time carries over from step to step within a case. With events at 0, 0.5 and 1, the long frames
// end at 0.3, 0.6, 0.9 and 1.2, giving Ping 1, Ping 2, nothing, then Ping 3. The looping case ends
// its second step at 1.1, passing 0.9 and the wrap at 1.0, hence Ping 9 before Ping 1. In the
// blend, Mix 0.3 makes "once" the heavier clip; at 0.7 "pong" takes over and the pass from 0.1 to
// 0.9 crosses its event at 0.75.
const EventCase kCases[] = {
    {"at the exact time, once",
     R"("layers": [{"name": "Base", "states": [{"name": "E", "clip": "once"}]}])",
     {{"", 0.25f, {"Ping 1"}}, {"", 0.25f, {"Ping 2"}}, {"", 0.25f, {}}, {"", 0.25f, {"Ping 3"}}, {"", 0.25f, {}}}},

    {"jumped over by long frames",
     R"("layers": [{"name": "Base", "states": [{"name": "E", "clip": "once"}]}])",
     {{"", 0.3f, {"Ping 1"}}, {"", 0.3f, {"Ping 2"}}, {"", 0.3f, {}}, {"", 0.3f, {"Ping 3"}}}},

    {"one frame longer than the clip passes each event once",
     R"("layers": [{"name": "Base", "states": [{"name": "E", "clip": "once"}]}])",
     {{"", 2.0f, {"Ping 1", "Ping 2", "Ping 3"}}, {"", 2.0f, {}}}},

    {"loop wrap-around fires the end, then the start of the next cycle",
     R"("layers": [{"name": "Base", "states": [{"name": "L", "clip": "loop"}]}])",
     {{"", 0.8f, {"Ping 1"}},
      {"", 0.3f, {"Ping 9", "Ping 1"}},
      {"", 0.8f, {"Ping 9"}},
      {"", 0.05f, {}},
      {"", 2.0f, {"Ping 1", "Ping 9", "Ping 1", "Ping 9"}}}},

    {"played at a time: the pass starts there, inclusive",
     R"("layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "quiet"}, {"name": "E", "clip": "once"}]}])",
     {{"play E 0.5", 0.0f, {"Ping 2"}}, {"", 0.0f, {}}, {"", 0.5f, {"Ping 3"}}, {"play E 0.5", 0.1f, {"Ping 2"}}}},

    {"a state left at once fires up to the point it was left",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "once", "transitions": [{"to": "B", "conditions": [{"if": "Go"}]}]},
        {"name": "B", "clip": "quiet"}]}])",
     {{"", 0.25f, {"Ping 1"}}, {"trigger Go", 0.2f, {}}, {"", 1.0f, {}}}},

    {"the frame that leaves a state still fires what it passed",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "once", "transitions": [{"to": "B", "conditions": [{"if": "Go"}]}]},
        {"name": "B", "clip": "quiet"}]}])",
     {{"", 0.25f, {"Ping 1"}}, {"trigger Go", 0.3f, {"Ping 2"}}, {"", 1.0f, {}}}},

    {"a crossfade's source fires no more; its destination fires from its start",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "once", "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 0.5}]},
        {"name": "B", "clip": "pong"}]}])",
     {{"trigger Go", 0.25f, {"Ping 1"}}, {"", 0.3f, {"Pong 5"}}, {"", 0.3f, {}}, {"", 0.5f, {"Pong 6"}}}},

    {"a blend fires the events of its heaviest clip only",
     R"("layers": [{"name": "Base", "states": [
        {"name": "B", "blend": {"type": "1d", "parameter": "Mix", "motions": [
          {"clip": "once", "threshold": 0}, {"clip": "pong", "threshold": 1}]}}]}])",
     {{"float Mix 0.3", 0.1f, {"Ping 1"}}, {"float Mix 0.7", 0.8f, {"Pong 6"}}}},
};

class AnimEvents : public AnimTest, public ::testing::WithParamInterface<EventCase> {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    AddClip("once", R"({"length": 1, "events": [{"time": 0, "operation": "Ping", "argument": 1},
      {"time": 0.5, "operation": "Ping", "argument": 2}, {"time": 1, "operation": "Ping", "argument": 3}]})");
    // The event at 0.9 is listed before the one at 0 on purpose for the table: expected lines
    // follow time, not the order in the JSON.
    AddClip("loop", R"({"length": 1, "loop": true, "events": [{"time": 0.9, "operation": "Ping", "argument": 9},
      {"time": 0, "operation": "Ping", "argument": 1}]})");
    AddClip("pong", R"({"length": 1, "events": [{"time": 0, "operation": "Pong", "argument": 5},
      {"time": 0.75, "operation": "Pong", "argument": 6}]})");
    // Has no events, so a line logged while it plays must come from another state.
    AddPlainClip("quiet", 1.0f, true);
  }
};

TEST_P(AnimEvents, FireOncePerPass) {
  const EventCase& c = GetParam();
  // The fragments join into {"parameters": [...],"layers": [...]}.
  Animator& a = Rig(std::string("{") + kParameters + c.layers + "}");
  // Stops here on a bad controller, so that the load error is not buried under a failure for each
  // step.
  ASSERT_TRUE(a.Controller());
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    // Parameters and plays set here take effect in the Update that follows, so their lines belong
    // to this same step.
    Act(a, c.steps[i].act);
    a.Update(c.steps[i].dt);
    EXPECT_EQ(Take(), c.steps[i].log);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AnimEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EventCase>& i) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so "at the
                           // exact time, once" becomes at_the_exact_time__once. Two cases must not
                           // end up with the same result.
                           for (const char* ch = i.param.name; *ch; ++ch) n += std::isalnum(*ch) ? *ch : '_';
                           return n;
                         });

// The two shared clips carry no events, so with them the log holds nothing but the probes'
// moments.
class AnimMoments : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    AddPlainClip("loop", 1.0f, true);
    AddPlainClip("once", 0.5f, false);
  }
};

TEST_F(AnimMoments, CrossfadeEntersTheDestinationAtOnceAndLeavesTheSourceAtTheEnd) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base", "states": [
    {"name": "A", "clip": "loop", "behaviours": [{"type": "TestMomentProbe", "label": "A"}],
     "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 0.2}]},
    {"name": "B", "clip": "loop", "behaviours": [{"type": "TestMomentProbe", "label": "B"}]}]}]})");
  a.Update(0.1f);
  EXPECT_EQ(Take(), (Lines{"A.enter", "A.update"}));
  a.SetTrigger("Go");
  // The update that takes the trigger begins the crossfade: B is entered first, then both states
  // are updated, source before destination.
  a.Update(0.1f);
  EXPECT_EQ(Take(), (Lines{"B.enter", "A.update", "B.update"}));
  a.Update(0.1f);
  EXPECT_EQ(Take(), (Lines{"A.update", "B.update"}));
  // The second 0.1 s completes the 0.2 s fade, so A gets its exit in place of an update.
  a.Update(0.1f);
  EXPECT_EQ(Take(), (Lines{"A.exit", "B.update"}));
  // A destroyed animator leaves the state it plays, so behaviours can let go of what they hold.
  world.Destroy(a.gameObject());
  // Destroy does not take the animator away at once: this frame still updates B, and the exit
  // comes after it.
  world.Frame(0.0f);
  EXPECT_EQ(Take(), (Lines{"B.update", "B.exit"}));
}

TEST_F(AnimMoments, LeavingASubMachineReportsTheMachineExitBeforeTheStateExit) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base",
    "states": [{"name": "Idle", "clip": "loop", "behaviours": [{"type": "TestMomentProbe", "label": "Idle", "logUpdates": false}],
                "transitions": [{"to": "Combo", "conditions": [{"if": "Go"}]}]}],
    "machines": [{"name": "Combo", "states": [
      {"name": "P1", "clip": "once", "behaviours": [{"type": "TestMomentProbe", "label": "P1", "logUpdates": false}],
       "transitions": [{"to": "P2", "exitTime": 1}]},
      {"name": "P2", "clip": "once", "behaviours": [{"type": "TestMomentProbe", "label": "P2", "logUpdates": false}],
       "transitions": [{"to": "Exit", "exitTime": 1, "duration": 0.1}]}]}]}]})");
  a.SetTrigger("Go");
  // Even with the trigger already set, the first update enters the default state Idle before
  // leaving it. With no duration on the transition, all of it happens in zero time.
  a.Update(0.0f);
  EXPECT_EQ(Take(), (Lines{"Idle.enter", "Idle.exit", "P1.enter"}));
  // "once" lasts 0.5 s, so this step lands exactly on P1's exit time of 1.
  a.Update(0.5f);  // inside the machine: no machine exit
  EXPECT_EQ(Take(), (Lines{"P1.exit", "P2.enter"}));
  a.Update(0.5f);  // out through Exit with a crossfade: the machine is left when it begins
  EXPECT_EQ(Take(), (Lines{"P2.machineExit", "Idle.enter"}));
  // Covers the 0.1 s fade, and only now does P2 itself exit, one update after the machine did.
  a.Update(0.1f);
  EXPECT_EQ(Take(), (Lines{"P2.exit"}));
}

TEST_F(AnimMoments, PlayLeavesWhatPlaysAndEntersAtTheNextUpdate) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [
    {"name": "A", "clip": "loop", "behaviours": [{"type": "TestMomentProbe", "label": "A", "logUpdates": false}]},
    {"name": "B", "clip": "loop", "behaviours": [{"type": "TestMomentProbe", "label": "B", "logUpdates": false}]}]}]})");
  a.Play("B", 0, 0.5f);  // before the first update: A is never entered
  // Play is only a request until the next update, so the default state is still the one reported.
  EXPECT_EQ(a.GetCurrentAnimatorStateInfo(0).name, "A");
  a.Update(0.0f);
  EXPECT_EQ(Take(), (Lines{"B.enter"}));
  a.Play("B");  // restarting the state playing leaves it and enters it again
  a.Update(0.0f);
  EXPECT_EQ(Take(), (Lines{"B.exit", "B.enter"}));
  // Play without a time restarts at 0, not at the 0.5 the state had before.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimMoments, AnEventWithoutReceiverIsReportedOnce) {
  AddClip("odd", R"({"length": 1, "loop": true, "events": [{"time": 0.1, "operation": "Nobody"},
    {"time": 0.2, "operation": "Ping", "argument": 1}]})");
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "odd"}]}]})");
  LogCapture capture;
  a.Update(0.5f);
  // The updates end at 0.5 and 1.5, so the loop passes the event at 0.1 twice but must report it
  // once. Ping fires both times, which shows that an event without a receiver does not hold up the
  // ones after it.
  a.Update(1.0f);
  int reports = 0;
  for (const auto& line : capture.lines) reports += line.find("\"Nobody\"") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(Take(), (Lines{"Ping 1", "Ping 1"}));
}

// Switches its own animator off from inside an event, in the middle of that animator's Update. It
// must share its object with an Animator.
struct Stopper : Component {
  void Stop(int) {
    Log().push_back("Stop");
    GetComponent<Animator>()->SetEnabled(false);
  }
};
const Registration<Stopper> kStopper("TestStopper", [](auto& t) { t.Operation("Stop", &Stopper::Stop); });

TEST_F(AnimMoments, AnEventThatTurnsTheAnimatorOffEndsItsUpdateThere) {
  AddClip("stop", R"({"length": 1, "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 1]]]},
    "events": [{"time": 0.1, "operation": "Stop"}, {"time": 0.2, "operation": "Ping", "argument": 1}]})");
  // Rigged without a controller so that the Stopper is in place before the clip with its event is
  // set.
  Animator& a = Rig("");
  a.gameObject().AddComponent<Stopper>();
  a.SetController(Controller(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "stop"}]}]})"));
  // This step passes both events, at 0.1 and 0.2, and half the root motion. Only "Stop" may be
  // logged and the root must stay at the origin, as the update ends at the first event.
  a.Update(0.5f);
  EXPECT_EQ(Take(), (Lines{"Stop"}));
  EXPECT_EQ(a.transform().Position(), Vec3(0.0f));
}

}  // namespace
}  // namespace engine::testing_anim
