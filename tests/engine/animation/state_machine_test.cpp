// State-machine scenarios as a table: each runs a controller through a script of parameter
// changes, plays and updates, and checks the state, its normalized time and the transition flag
// after every step.
#include <cmath>

#include "anim_fixture.h"
#include "engine/core/log.h"

namespace engine::testing_anim {
namespace {

// Marks a normalized time that is not to be checked. The scripts expect no negative times, so it
// cannot clash with a real one, and as the constant is stored and never computed, the exact
// comparison with it is reliable.
constexpr float kAny = -1.0f;

// One line of a script, used in the order of its fields: perform act, update once by dt, then
// compare. An empty act just lets time pass. The defaults skip both the time and the transition
// flag, so a row names only what it wants to check.
struct Step {
  std::string act;    // see Act in the fixture
  float dt;           // then one update of dt seconds
  std::string state;  // expected current state on layer 0 ("" skips)
  float normalized = kAny;
  int inTransition = -1;  // -1 skips
};

// A controller and the script to run on it. All steps act on the same animator, so each one starts
// from the state, time and triggers the step before left behind; adding or moving a step changes
// what the later ones must expect.
struct Scenario {
  const char* name;
  const char* controller;  // its "layers"
  std::vector<Step> steps;
};
// Puts the readable name in the failure output in place of the bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The parameters every scenario's controller has; the scenarios give its layers.
const char* const kParameters =
    R"("parameters": [{"name": "Go", "type": "trigger"}, {"name": "Hurt", "type": "trigger"},
  {"name": "Ready", "type": "bool"}, {"name": "Hit", "type": "int"}, {"name": "Speed", "type": "float", "default": 1}],)";

// Time moves on first and transitions are tested afterwards, so a state just entered stands at its
// start. A 0.5 s clip goes to 0.5 after 0.25 s, and 0.125 s more reaches an exit time of 0.75: "B"
// shows 0.0. Exit times below 1 come round in every cycle. With Ready set after 0.5 has passed,
// 0.9 and 1.2 still wait, and 1.55 leaves because it crosses 1.5. A crossfade of 0.3 s with offset
// 0.25 ends with its destination at 0.25 + 0.3 = 0.55.
const Scenario kScenarios[] = {
    {"a trigger is consumed by the transition that uses it",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "conditions": [{"if": "Go"}]}]},
        {"name": "B", "clip": "loop1", "transitions": [{"to": "A", "conditions": [{"if": "Go"}]}]}]}])",
     {{"", 0.1f, "A"}, {"trigger Go", 0.1f, "B"}, {"", 0.1f, "B"}, {"trigger Go", 0.1f, "A"}, {"", 0.1f, "A"}}},

    {"a trigger no transition can take yet stays set until one can",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "once1", "transitions": [{"to": "B", "exitTime": 0.9, "conditions": [{"if": "Go"}]}]},
        {"name": "B", "clip": "loop1"}]}])",
     {{"trigger Go", 0.1f, "A"}, {"", 0.1f, "A"}, {"", 0.3f, "B"}}},

    {"a reset trigger takes no transition",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "conditions": [{"if": "Go"}]}]},
        {"name": "B", "clip": "loop1"}]}])",
     {{"trigger Go", 0.0f, "B"}, {"play A", 0.1f, "A"}, {"trigger Go; reset Go", 0.1f, "A"}}},

    {"int conditions pick among transitions in file order",
     R"("layers": [{"name": "Base", "states": [
        {"name": "Idle", "clip": "loop1", "transitions": [
          {"to": "Jab", "conditions": [{"if": "Hit", "equals": 1}]},
          {"to": "Kick", "conditions": [{"if": "Hit", "greater": 1}, {"if": "Hit", "less": 100}]},
          {"to": "Finisher", "conditions": [{"if": "Hit", "notEquals": 0}]}]},
        {"name": "Jab", "clip": "once1", "transitions": [{"to": "Idle", "exitTime": 1}]},
        {"name": "Kick", "clip": "once1", "transitions": [{"to": "Idle", "exitTime": 1}]},
        {"name": "Finisher", "clip": "once1"}]}])",
     {{"", 0.1f, "Idle"},
      {"int Hit 2", 0.1f, "Kick"},
      {"int Hit 0", 0.95f, "Idle"},
      {"int Hit 1", 0.1f, "Jab"},
      {"int Hit 102", 1.0f, "Idle"},
      {"", 0.1f, "Finisher"}}},

    {"exit time on a one-shot state: on reaching it, conditions or not",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "once1", "transitions": [{"to": "B", "exitTime": 0.75}]},
        {"name": "B", "clip": "loop1"}]}])",
     {{"", 0.25f, "A", 0.5f}, {"", 0.125f, "B", 0.0f}}},

    {"exit time below 1 on a looping state holds once per cycle",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "exitTime": 0.5, "conditions": [{"if": "Ready"}]}]},
        {"name": "B", "clip": "loop1"}]}])",
     {{"", 0.6f, "A"}, {"bool Ready true", 0.3f, "A", 0.9f}, {"", 0.3f, "A", 1.2f}, {"", 0.35f, "B"}}},

    {"exit time above 1 waits for whole cycles",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "exitTime": 2.0}]},
        {"name": "B", "clip": "loop1"}]}])",
     {{"", 1.5f, "A", 1.5f}, {"", 0.4f, "A"}, {"", 0.2f, "B"}}},

    {"any state: taken from every state, not into itself unless allowed",
     R"("layers": [{"name": "Base",
        "anyState": [{"to": "Hurt", "conditions": [{"if": "Hurt"}]},
                     {"to": "Stagger", "conditions": [{"if": "Go"}], "canTransitionToSelf": true}],
        "states": [
        {"name": "A", "clip": "loop1"},
        {"name": "Hurt", "clip": "once1", "transitions": [{"to": "A", "exitTime": 1}]},
        {"name": "Stagger", "clip": "once1", "transitions": [{"to": "A", "exitTime": 1}]}]}])",
     {{"trigger Hurt", 0.25f, "Hurt", 0.0f},
      // Into itself it is refused, and the trigger stays set: once back in A it is taken again.
      {"trigger Hurt", 0.25f, "Hurt", 0.5f},
      {"", 0.25f, "A", 0.0f},
      {"", 0.1f, "Hurt", 0.0f},
      {"trigger Go", 0.25f, "Stagger", 0.0f},
      {"trigger Go", 0.125f, "Stagger", 0.0f},
      {"", 0.125f, "Stagger", 0.25f}}},

    {"any state interrupts a crossfade, which then starts from the pose shown",
     R"("layers": [{"name": "Base",
        "anyState": [{"to": "Hurt", "conditions": [{"if": "Hurt"}], "duration": 0.2}],
        "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 0.5}]},
        {"name": "B", "clip": "loop1"},
        {"name": "Hurt", "clip": "once1"}]}])",
     {{"trigger Go", 0.1f, "A", kAny, 1},
      {"", 0.1f, "A", kAny, 1},
      {"trigger Hurt", 0.1f, "Hurt", 0.0f, 1},
      {"", 0.1f, "Hurt", 0.2f, 1},
      {"", 0.1f, "Hurt", 0.4f, 0}}},

    {"a crossfade's source is current until it completes",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 0.3, "offset": 0.25}]},
        {"name": "B", "clip": "loop1", "transitions": [{"to": "A", "conditions": [{"if": "Go"}]}]}]}])",
     {{"trigger Go", 0.1f, "A", 0.1f, 1},
      {"", 0.2f, "A", 0.3f, 1},
      {"", 0.1f, "B", 0.55f, 0},
      {"trigger Go", 0.1f, "A", 0.0f, 0}}},

    {"sub-machine: entered at its default, left through Exit to the parent's default",
     R"("layers": [{"name": "Base", "default": "Idle",
        "states": [{"name": "Idle", "clip": "loop1", "transitions": [{"to": "Combo", "conditions": [{"if": "Go"}]}]},
                   {"name": "Finisher", "clip": "once1"}],
        "machines": [{"name": "Combo", "default": "Punch1",
           "exits": [{"to": "Finisher", "conditions": [{"if": "Ready"}]}],
           "states": [{"name": "Punch1", "clip": "once1", "transitions": [{"to": "Punch2", "exitTime": 1}]},
                      {"name": "Punch2", "clip": "once1", "transitions": [{"to": "Exit", "exitTime": 1}]}]}]}])",
     {{"trigger Go", 0.0f, "Punch1"},
      {"", 0.5f, "Punch2"},
      {"", 0.5f, "Idle"},
      {"trigger Go", 0.0f, "Punch1"},
      {"bool Ready true", 0.5f, "Punch2"},
      {"", 0.5f, "Finisher"}}},

    {"sub-machine entry transitions choose where to come in",
     R"("layers": [{"name": "Base",
        "anyState": [{"to": "Reactions", "conditions": [{"if": "Hurt"}]}],
        "states": [{"name": "Idle", "clip": "loop1"}],
        "machines": [{"name": "Reactions", "default": "Head",
           "entry": [{"to": "Belly", "conditions": [{"if": "Hit", "equals": 1}]}],
           "states": [{"name": "Head", "clip": "once1", "transitions": [{"to": "Exit", "exitTime": 1}]},
                      {"name": "Belly", "clip": "once1", "transitions": [{"to": "Exit", "exitTime": 1}]}]}]}])",
     {{"trigger Hurt", 0.1f, "Head"},
      {"", 0.5f, "Idle"},
      {"int Hit 1", 0.0f, "Idle"},
      {"trigger Hurt", 0.0f, "Belly"}}},

    {"normalized time keeps growing on looping and one-shot states, with speed and speed parameter",
     R"("layers": [{"name": "Base", "states": [
        {"name": "Loop", "clip": "loop1", "transitions": [{"to": "Once", "conditions": [{"if": "Go"}]}]},
        {"name": "Once", "clip": "once1", "speed": 2, "transitions": [{"to": "Slow", "conditions": [{"if": "Go"}]}]},
        {"name": "Slow", "clip": "loop3", "speedParameter": "Speed"}]}])",
     {{"", 0.5f, "Loop", 0.5f},
      {"", 1.0f, "Loop", 1.5f},
      {"", 1.0f, "Loop", 2.5f},
      {"trigger Go", 0.0f, "Once", 0.0f},
      {"", 0.75f, "Once", 3.0f},
      {"trigger Go", 0.0f, "Slow"},
      {"float Speed 0.5", 3.0f, "Slow", 0.5f},
      {"float Speed 0", 3.0f, "Slow", 0.5f}}},

    {"play at a normalized time, at the next update, cancelling a crossfade",
     R"("layers": [{"name": "Base", "states": [
        {"name": "A", "clip": "loop1", "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 0.5}]},
        {"name": "B", "clip": "loop1"}, {"name": "C", "clip": "loop3"}]}])",
     {{"play C 2.5", 0.0f, "C", 2.5f},
      {"", 0.3f, "C", 2.6f},
      {"play A 0.25 0", 0.25f, "A", 0.5f},
      {"trigger Go", 0.1f, "A", kAny, 1},
      {"play C", 0.0f, "C", 0.0f, 0},
      {"play Base.B 0.5", 0.0f, "B", 0.5f}}},
};

// The scenarios share three plain clips that differ in length and looping. The scripts look at
// states and times only, so the clips need no keys for bones.
class AnimStateMachine : public AnimTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    // The base version is replaced by this override, so it is called explicitly, ahead of the
    // clips.
    AnimTest::SetUp();
    // One second long, so normalized time equals the seconds played at speed 1.
    AddPlainClip("loop1", 1.0f, true);
    // Half a second long, so every second counts as 2: at speed 2, 0.75 s give the 3.0 that a
    // scenario expects, well past the end, because the time of a one-shot state goes on growing.
    AddPlainClip("once1", 0.5f, false);
    // Three seconds long, so 0.3 s move the time by 0.1, from 2.5 to 2.6. With a Speed of 0.5, 3 s
    // give 0.5, and with a Speed of 0 the time stands still.
    AddPlainClip("loop3", 3.0f, true);
  }
};

TEST_P(AnimStateMachine, Runs) {
  const Scenario& sc = GetParam();
  // The parameters end in a comma and each scenario starts with "layers", so the braces added here
  // make the two parts one JSON object. A scenario that brings its own braces would not parse.
  Animator& a = Rig(std::string("{") + kParameters + sc.controller + "}");
  // A scenario whose controller is refused stops here with one clear failure, where every step
  // would otherwise fail.
  ASSERT_TRUE(a.Controller());
  // The checks inside the loop do not stop the test. After a first mismatch the script goes on, so
  // later failures may just follow from it; start with the lowest step number.
  for (size_t i = 0; i < sc.steps.size(); ++i) {
    const Step& s = sc.steps[i];
    // The checks are the same lines for every step, so the trace is what tells which step failed.
    // It ends with the loop pass.
    SCOPED_TRACE("step " + std::to_string(i) + " \"" + s.act + "\"");
    // Triggers and Play only leave a request, which the update below carries out; that is why a
    // script can use an update of 0 seconds to change state without moving time.
    Act(a, s.act);
    // The scripts count on at most one change of state per update. With Hit at 102, "Jab" ends and
    // gives "Idle", although Finisher's condition holds already; it is taken in the next update.
    // Likewise, a Hurt trigger refused while in "Hurt" waits through the return to "A" and is used
    // one update later.
    a.Update(s.dt);
    // During an ordinary crossfade this describes the source, so "A" is expected until "B" has
    // fully taken over. A crossfade interrupted from any state starts from a pose and not from a
    // state, so the new state is the current one at once, with the transition flag still set.
    const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    if (!s.state.empty()) {
      EXPECT_EQ(info.name, s.state);
    }
    // Whole cycles are kept in the expected value: a loop played for two and a half rounds gives
    // 2.5, not 0.5. The tolerance absorbs the rounding of summed time steps.
    if (s.normalized != kAny) {
      EXPECT_NEAR(info.normalizedTime, s.normalized, 1e-4f);
    }
    // Being an int gives the field a third value for "not checked"; here 1 expects a running
    // crossfade and 0 expects none.
    if (s.inTransition >= 0) {
      EXPECT_EQ(a.IsInTransition(0), s.inTransition == 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AnimStateMachine, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) {
                           // Scenario names are sentences, but GoogleTest accepts only letters,
                           // digits and underscores in a test name. Every other character becomes
                           // an underscore, so "exit time above 1 waits" turns into
                           // "exit_time_above_1_waits". Two names that differ only in punctuation
                           // would become equal, and duplicate test names are rejected.
                           std::string n;
                           for (const char* c = i.param.name; *c; ++c) n += std::isalnum(*c) ? *c : '_';
                           return n;
                         });

}  // namespace
}  // namespace engine::testing_anim
