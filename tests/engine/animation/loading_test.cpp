// Content files: a controller and an avatar named by an animator's fields load through the world's
// resources; every refused file names the file and the place of its first fault, and an animator
// whose controller is missing or refused stays harmless.
#include "anim_fixture.h"
#include "engine/animation/animation_system.h"
#include "engine/core/log.h"

namespace engine::testing_anim {
namespace {

// One row of a table of faulty files. The test parses json, takes the error that comes back and
// compares only its beginning with error, which opens with the slash-separated place of the fault.
// The controller table and the clip table share this shape. name ends up in the test's own name,
// so it must be unique within its table and hold only letters, digits and underscores.
struct Refusal {
  const char* name;
  const char* json;
  const char* error;  // the message starts with this
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Refusal. Without
// it a failing case would show the raw bytes of three pointers.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Places count list entries from 0. In duplicate_state the first "A" stands at /layers/0/states/0
// and the message points at the second, inside machine "M", so one name may not appear twice in a
// layer even across machines. The unknown_key row also lacks "layers", which fixes the order of
// the checks: the unknown key is reported first.
const Refusal kControllerRefusals[] = {
    {"unknown_key", R"({"layerz": []})", "/layerz: unknown key"},
    {"no_layers", R"({"layers": []})", "/layers: expected a list of at least one layer"},
    {"unknown_state", R"({"layers": [{"name": "B", "states": [{"name": "A", "clip": "c",
        "transitions": [{"to": "Nowhere", "exitTime": 1}]}]}]})",
     "/layers/0/states/0/transitions/0/to: no state or machine \"Nowhere\""},
    {"missing_clip", R"({"layers": [{"name": "B", "states": [{"name": "A", "clip": "nope"}]}]})",
     "/layers/0/states/0/clip: clip \"nope\" could not be loaded"},
    {"duplicate_state", R"({"layers": [{"name": "B", "states": [{"name": "A"}],
        "machines": [{"name": "M", "states": [{"name": "A"}]}]}]})",
     "/layers/0/machines/0/states/0/name: a second state or machine \"A\""},
    {"wrong_test_for_a_float", R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "B",
        "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"if": "F", "equals": 1}]}]}]}]})",
     "/layers/0/states/0/transitions/0/conditions/0/equals: a float condition tests with greater or less"},
    {"unknown_parameter", R"({"layers": [{"name": "B", "states": [{"name": "A",
        "transitions": [{"to": "A", "conditions": [{"if": "Hit", "equals": 1}]}]}]}]})",
     "/layers/0/states/0/transitions/0/conditions/0/if: no parameter \"Hit\""},
    {"transition_that_would_always_fire", R"({"layers": [{"name": "B", "states": [{"name": "A",
        "transitions": [{"to": "A"}]}]}]})",
     "/layers/0/states/0/transitions/0: a transition needs conditions or an exit time"},
    {"exit_from_the_root", R"({"layers": [{"name": "B", "states": [{"name": "A",
        "transitions": [{"to": "Exit", "exitTime": 1}]}]}]})",
     "/layers/0/states/0/transitions/0/to: \"Exit\" needs a sub-machine to leave"},
    {"unknown_behaviour", R"({"layers": [{"name": "B", "states": [{"name": "A", "behaviours": [{"type": "Nope"}]}]}]})",
     "/layers/0/states/0/behaviours/0/type: unknown behaviour type \"Nope\""},
    {"bad_behaviour_field", R"({"layers": [{"name": "B", "states": [{"name": "A",
        "behaviours": [{"type": "TestMomentProbe", "label": 3}]}]}]})",
     "/layers/0/states/0/behaviours/0/label: expected a string"},
    {"unsorted_1d_thresholds", R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"name": "B",
        "states": [{"name": "A", "blend": {"type": "1d", "parameter": "F", "motions": [
          {"clip": "c", "threshold": 1}, {"clip": "c", "threshold": 0}]}}]}]})",
     "/layers/0/states/0/blend/motions/1/threshold: thresholds must rise from motion to motion"},
    {"blend_by_a_trigger", R"({"parameters": [{"name": "T", "type": "trigger"}], "layers": [{"name": "B",
        "states": [{"name": "A", "blend": {"type": "1d", "parameter": "T", "motions": [{"clip": "c", "threshold": 0}]}}]}]})",
     "/layers/0/states/0/blend/parameter: \"T\" is not a float or int parameter"},
};

// AnimTest is already a GoogleTest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in the Test base a second time.
class AnimControllerRefused : public AnimTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AnimControllerRefused, AtThePlaceOfTheFault) {
  // Many rows play "c". It has to exist, or its absence would be a second fault in rows that are
  // meant to have just one.
  AddPlainClip("c", 1.0f, false);
  const std::string error = ControllerError(GetParam().json);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: 0 on a match, npos otherwise. Wording after the prefix is free to change.
  EXPECT_EQ(error.rfind(GetParam().error, 0), 0u) << error;
}

// The row names go into the test names unchanged, with no replacing of characters.
INSTANTIATE_TEST_SUITE_P(Table, AnimControllerRefused, ::testing::ValuesIn(kControllerRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// Here the place goes down into a single key, which is a pair of time and value. In
// keys_out_of_order, rotation/1/0 is the time of the second key, 0.2 after 0.5; in bad_vector,
// position/0/1 is the value of the first key, which has two numbers instead of three.
const Refusal kClipRefusals[] = {
    {"no_length", R"({"loop": true})", "/: missing \"length\""},
    {"zero_length", R"({"length": 0})", "/length: the length must be above 0 seconds"},
    {"unknown_bone", R"({"length": 1, "bones": {"Tail": {"rotation": [[0, [0, 0, 0]]]}}})",
     "/bones/Tail: unknown bone"},
    {"keys_out_of_order", R"({"length": 1, "bones": {"Hips": {"rotation": [[0.5, [0, 0, 0]], [0.2, [0, 0, 0]]]}}})",
     "/bones/Hips/rotation/1/0: keys out of time order"},
    {"key_after_the_end", R"({"length": 1, "tracks": [{"path": "A", "position": [[2, [0, 0, 0]]]}]})",
     "/tracks/0/position/0/0: key time outside the clip"},
    {"bad_vector", R"({"length": 1, "rootMotion": {"position": [[0, [0, 0]]]}})",
     "/rootMotion/position/0/1: expected [x, y, z]"},
    {"unknown_property", R"({"length": 1, "properties": [{"property": "CanvasGroup.beta", "keys": [[0, 1]]}]})",
     "/properties/0/property: no animated property \"CanvasGroup.beta\""},
    {"event_without_operation", R"({"length": 1, "events": [{"time": 0.5}]})",
     "/events/0: an event needs \"time\" and \"operation\""},
    {"event_with_a_float_argument", R"({"length": 1, "events": [{"time": 0.5, "operation": "A", "argument": 0.5}]})",
     "/events/0/argument: expected an integer"},
};

// LoadClip takes parsed JSON and needs neither a world nor an animator, so the plain parameter
// fixture is enough.
class AnimClipRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(AnimClipRefused, AtThePlaceOfTheFault) {
  // parse throws on malformed text, so a row has to be well-formed JSON whose content alone is
  // wrong.
  ClipLoad load = LoadClip(nlohmann::json::parse(GetParam().json), "c");
  // A refusal yields no clip at all, not one with the good parts kept.
  EXPECT_FALSE(load.clip);
  EXPECT_EQ(load.error.rfind(GetParam().error, 0), 0u) << load.error;
}

INSTANTIATE_TEST_SUITE_P(Table, AnimClipRefused, ::testing::ValuesIn(kClipRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// These tests read real files from the "anim" folder of the test data. GoogleTest builds the
// fixture anew for each test, so each starts with its own World.
class AnimContentFiles : public ::testing::Test {
 protected:
  // The log outlives the fixture. Lines left by an earlier test would break the exact comparison
  // of the whole log below.
  void SetUp() override { Log().clear(); }
  World world{WorldOptions{BRIO_TEST_DATA "/anim"}};
};

TEST_F(AnimContentFiles, AnAnimatorFromATemplateRunsItsControllerInTheFrame) {
  GameObject* waver = world.Instantiate("Waver");
  ASSERT_TRUE(waver);
  Animator* a = waver->GetComponent<Animator>();
  ASSERT_TRUE(a && a->Controller());
  // The avatar maps the bone to a path under the animator's object, here "Body/Arm".
  EXPECT_EQ(a->GetBoneTransform(HumanBone::RightUpperArm), waver->transform().Find("Body/Arm"));
  // 15 frames of 1/60 s are 0.25 s, doubled by the speed to 0.5 s of clip time; the normalized
  // time of 0.5 expected below therefore means a clip of one second.
  for (int i = 0; i < 15; ++i) world.Frame(1.0f / 60.0f);  // a quarter second at speed 2
  // Comparing the whole list checks order and count too: the state is entered once, before its
  // event fires, and the event fires once.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Wave.enter", "Ping 7"}));
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
  // The same controller for another animator is the one already loaded.
  EXPECT_EQ(world.GetSystem<AnimationSystem>().Controller(world.resources(), "Good").get(), a->Controller());
}

TEST_F(AnimContentFiles, RefusedAndMissingFilesAreLoggedAndLeaveTheAnimatorInert) {
  // The capture has to exist before the first load, because each file is reported only when it is
  // first refused.
  LogCapture capture;
  GameObject& o = world.CreateObject("o");
  Animator& a = o.AddComponent<Animator>();
  EXPECT_FALSE(a.SetController("Bad"));
  EXPECT_TRUE(capture.Contains(
      "Controller refused: animation/controllers/Bad.json: /layers/0/states/0/transitions/0/to: no state or machine"));
  // The fault lies in a clip the controller uses. It still makes the controller fail, and the log
  // names the clip's file and the place inside it.
  EXPECT_FALSE(a.SetController("UsesBrokenClip"));
  EXPECT_TRUE(
      capture.Contains("Clip refused: animation/clips/Broken.json: /events/0/time: event time outside the clip"));
  EXPECT_FALSE(a.SetController("Missing"));
  EXPECT_TRUE(capture.Contains("Load failed: animation/controllers/Missing.json"));
  // From here on the animator has no controller. The calls below must neither crash nor add a line
  // to this count.
  const size_t lines = capture.lines.size();
  a.SetInteger("Hit", 1);
  a.SetTrigger("GetHit");
  a.Play("Idle");
  // The 1 set above was not stored: without a controller there is no parameter to hold it, and the
  // read gives 0.
  EXPECT_EQ(a.GetInteger("Hit"), 0);
  // Asking for layer 0 when there are no layers gives an info marked invalid.
  EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(0).valid);
  world.Frame(0.1f);
  EXPECT_EQ(capture.lines.size(), lines);
  // A refused file is not read again (and not reported again) by the next animator.
  Animator& b = world.CreateObject("p").AddComponent<Animator>();
  // The result does not matter here, only that the count of log lines stays the same. Both
  // animators share the world and with it the remembered refusal.
  b.SetController("Bad");
  EXPECT_EQ(capture.lines.size(), lines);
}

TEST_F(AnimContentFiles, UnknownParametersAndStatesAreReportedOncePerAnimator) {
  LogCapture capture;
  GameObject* waver = world.Instantiate("Waver");
  Animator* a = waver->GetComponent<Animator>();
  // The controller has no "Hit", so every one of the three calls fails, but just the first may be
  // reported.
  for (int i = 0; i < 3; ++i) a->SetInteger("Hit", 1);
  a->SetInteger("Speed", 1);  // a float
  // The write of the wrong type is dropped, not converted: the value stays 2 and does not become
  // 1.
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.0f);
  // No update follows, so the unknown state has to be reported by the call itself.
  a->Play("Nowhere");
  int hit = 0, speed = 0, nowhere = 0;
  for (const auto& line : capture.lines) {
    // Each comparison adds 1 for a matching line and 0 otherwise, so a repeated report shows up as
    // a count above 1.
    hit += line.find("\"Hit\"") != std::string::npos;
    speed += line.find("\"Speed\" is of another type") != std::string::npos;
    nowhere += line.find("no state \"Nowhere\"") != std::string::npos;
  }
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(nowhere, 1);
}

}  // namespace
}  // namespace engine::testing_anim
