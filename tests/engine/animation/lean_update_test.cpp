// The lean update (one layer, one clip, nothing due but time) against the full one: the same
// controller run with an extra layer that weighs nothing takes the full update every time, and
// every observable (state, normalized time, transition, pose, interface value, events, the
// components' moments) must match to the bit, step by step, whatever the script does to it.
#include <cstring>

#include "anim_fixture.h"
#include "engine/ui/canvas.h"

namespace engine::testing_anim {
namespace {

// Plays the same script on two animators, one with a single layer and one with a second layer of
// zero weight, and demands identical results after every step. Make builds the rig, Run records
// one Seen per step, and the first test compares the two recordings index by index. Update is
// called directly and the world never runs a frame, so one rig stands still while the other plays,
// and the log they share is emptied at each step. The second test checks that changes made from
// outside reach an animator that has been playing undisturbed.
struct MoveTally : Component {
  int moves = 0;
  void OnAnimationMove() override { ++moves; }
};
// Has no fields or operations to offer, so the description is empty.
const Registration<MoveTally> kMoveTally("TestMoveTally", [](auto&) {});

// One script entry: the acts run first, then the nudge if set, then an update of dt.
struct Step {
  const char* acts = "";
  float dt = 0.1f;
  bool nudge = false;  // something else moves the hips and the group's alpha before the update
};

// What one update left behind. The states are kept as path hashes, `moves` is a running total, and
// `log` holds this step's lines only.
struct Seen {
  int state = 0, next = 0;
  float time = 0.0f;
  bool inTransition = false;
  Quat hips{1.0f, 0.0f, 0.0f, 0.0f};
  float alpha = 0.0f;
  int moves = 0;
  std::vector<std::string> log;
  // Floats are compared by their bytes, so the smallest drift counts as a difference, and so does
  // 0.0 against -0.0. A tolerance would hide the rounding differences this test is there to find.
  bool operator==(const Seen& o) const {
    return state == o.state && next == o.next && std::memcmp(&time, &o.time, sizeof time) == 0 &&
           inTransition == o.inTransition && std::memcmp(&hips, &o.hips, sizeof hips) == 0 &&
           std::memcmp(&alpha, &o.alpha, sizeof alpha) == 0 && moves == o.moves && log == o.log;
  }
};

class AnimLean : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    // The alpha curve ends at 0.5 while the clip runs to 1, and the last event sits exactly on the
    // clip's end, so the script covers a curve past its last key as well as an event on the
    // boundary.
    AddClip("swing", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}},
                         "properties": [{"path": "", "property": "CanvasGroup.alpha", "keys": [[0, 0], [0.5, 1]]}],
                         "events": [{"time": 0.3, "operation": "Ping", "argument": 1},
                                    {"time": 1, "operation": "Ping", "argument": 2}]})");
    AddClip("sway", R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [0.5, [0, 60, 0]],
                                                                                     [1, [0, 0, 0]]]}}})");
    // Events at both ends of the loop make the wrap count: the one at 0.8 belongs to the cycle
    // ending, the one at 0 to the cycle beginning.
    AddClip("ticks",
            R"({"length": 0.8, "loop": true, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [0.8, [0, 40, 0]]]}},
                         "events": [{"time": 0, "operation": "Ping", "argument": 0},
                                    {"time": 0.4, "operation": "Ping", "argument": 1},
                                    {"time": 0.8, "operation": "Pong", "argument": 2}]})");
    AddClip("shake", R"({"length": 0.35, "interpolation": "smooth", "bones": {"Hips": {"position":
                         [[0, [0, 0.1, 0]], [0.1, [0.02, 0.1, 0]], [0.35, [0, 0.1, 0]]]}}})");
  }

  // The animator of `layer` (a base layer's JSON), alone (lean) or under a layer of no weight (full).
  Animator& Make(const std::string& layer, bool lean) {
    // The components go on before the controller is set, so both rigs have the same set of
    // receivers from their first update.
    Animator& a = Rig("", lean ? "Lean" : "Full");
    a.gameObject().AddComponent<CanvasGroup>();
    a.gameObject().AddComponent<MoveTally>();
    // Begins with a comma because it is appended after the base layer; its one state has no clip.
    const std::string idle = lean ? "" : R"(, {"name": "Idle", "weight": 0, "states": [{"name": "Nothing"}]})";
    // Speed defaults to 1, so a clip driven by it runs at its normal rate until a script changes
    // it. Go is a bool here, not a trigger, and stays set until a script clears it.
    a.SetController(Controller(R"({"parameters": [{"name": "Speed", "type": "float", "default": 1},
      {"name": "Go", "type": "bool"}, {"name": "Level", "type": "int"}, {"name": "Shake", "type": "trigger"}],
      "layers": [)" + layer + idle +
                               "]}"));
    return a;
  }

  std::vector<Seen> Run(const std::string& layer, const std::vector<Step>& script, bool lean) {
    Animator& a = Make(layer, lean);
    Transform& hips = *a.GetBoneTransform(HumanBone::Hips);
    CanvasGroup& group = *a.gameObject().GetComponent<CanvasGroup>();
    std::vector<Seen> seen;
    for (const Step& step : script) {
      Act(a, step.acts);
      // Overwrites what the clip last wrote, to find out whether the coming update writes it
      // again. Both runs must give the same answer, for a playing clip and for a held one.
      if (step.nudge) {
        hips.SetLocalRotation(QuatFromEuler(Vec3(0.0f, 10.0f, 0.0f)));
        group.alpha = 0.25f;
      }
      a.Update(step.dt);
      Seen s;
      const AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
      s.state = info.fullPathHash;
      s.time = info.normalizedTime;
      s.inTransition = a.IsInTransition(0);
      s.next = a.GetNextAnimatorStateInfo(0).fullPathHash;
      s.hips = hips.LocalRotation();
      s.alpha = group.alpha;
      s.moves = a.gameObject().GetComponent<MoveTally>()->moves;
      // Taking the lines also leaves the log empty for the next step, and for the other animator's
      // run.
      s.log = Take();
      seen.push_back(s);
    }
    return seen;
  }
};

TEST_F(AnimLean, EveryStepMatchesTheFullUpdate) {
  struct Case {
    const char* name;
    const char* layer;
    std::vector<Step> script;
  };
  // Each script mixes quiet steps with ones that disturb them. In the first, time reaches 0.1,
  // 0.35, 0.85 and 1.15, passing the events at 0.3 and 1, and the clip is then held; "play S 0.2"
  // later brings it past 0.3 again. In the third, the steps land on 0.4 and 0.8 and one of 1.0 s
  // jumps more than a whole 0.8 s cycle.
  const Case cases[] = {
      {"a one-shot clip with events, held, moved by something else, played again",
       R"({"name": "Base", "states": [{"name": "S", "clip": "swing"}]})",
       {{"", 0.1f},
        {"", 0.25f},
        {"", 0.5f},
        {"", 0.3f},
        {"", 0.2f, true},
        {"", 0.1f},
        {"play S 0.2", 0.05f},
        {"", 0.1f},
        {"play S", 0.7f},
        {"", 0.4f},
        {"float Speed 3", 0.1f, true},
        {"", 0.1f}}},
      {"a looping clip at a parameter's speed, a conditions-only transition and a later exit time",
       R"({"name": "Base", "states": [
           {"name": "Loop", "clip": "sway", "speedParameter": "Speed",
            "transitions": [{"to": "Hold", "conditions": [{"if": "Go"}], "duration": 0.2}]},
           {"name": "Hold", "clip": "swing", "transitions": [
            {"to": "Loop", "exitTime": 2.5, "conditions": [{"if": "Level", "greater": 1}], "duration": 0.1}]}]})",
       {{"", 0.1f},
        {"", 0.3f},
        {"float Speed 2.5", 0.1f},
        {"", 0.2f},
        {"float Speed 0", 0.3f},
        {"float Speed 1", 0.2f, true},
        {"bool Go true", 0.1f},
        {"", 0.1f},
        {"bool Go false", 0.15f},
        {"", 0.4f},
        {"", 0.6f},
        {"", 0.5f},
        {"", 0.5f, true},
        {"int Level 2", 0.3f},
        {"", 0.1f},
        {"", 0.2f}}},
      {"a looping clip with events at its start, middle and end, frames landing on them and jumping a cycle",
       R"({"name": "Base", "states": [{"name": "T", "clip": "ticks", "speedParameter": "Speed"}]})",
       {{"", 0.1f},
        {"", 0.1f},
        {"", 0.2f},
        {"", 0.15f},
        {"", 0.25f},
        {"", 0.05f},
        {"", 1.0f},
        {"float Speed 0", 0.3f},
        {"float Speed 0.5", 0.4f},
        {"", 0.4f},
        {"", 0.1f, true},
        {"play T 0.5", 0.1f},
        {"", 0.3f}}},
      {"a rest state woken by a trigger (a camera shake), shaken again mid-shake",
       R"({"name": "Base", "default": "Rest",
           "anyState": [{"to": "Shake", "conditions": [{"if": "Shake"}], "canTransitionToSelf": true}],
           "states": [{"name": "Rest"}, {"name": "Shake", "clip": "shake", "transitions": [{"to": "Rest", "exitTime": 1}]}]})",
       {{"", 0.1f},
        {"", 0.1f, true},
        {"trigger Shake", 0.05f},
        {"", 0.1f},
        {"trigger Shake", 0.1f},
        {"", 0.1f},
        {"", 0.1f},
        {"", 0.1f},
        {"", 0.1f},
        {"", 0.1f, true},
        {"trigger Shake", 0.4f},
        {"", 0.1f},
        {"play Shake 0.5", 0.1f},
        {"", 0.1f}}},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> lean = Run(c.layer, c.script, true);
    const std::vector<Seen> full = Run(c.layer, c.script, false);
    // The loop below indexes both recordings by the same i, so unequal lengths have to stop the
    // test.
    ASSERT_EQ(lean.size(), full.size());
    for (size_t i = 0; i < lean.size(); ++i) {
      // A mismatch does not end the loop: the first step reported shows where the runs part, the
      // later ones whether they meet again.
      EXPECT_TRUE(lean[i] == full[i]) << c.name << ": step " << i << " (normalized time " << lean[i].time << " against "
                                      << full[i].time << ", alpha " << lean[i].alpha << " against " << full[i].alpha
                                      << ", " << lean[i].log.size() << " against " << full[i].log.size()
                                      << " log lines)";
    }
  }
}

TEST_F(AnimLean, AParameterAPlayOrANewControllerIsSeenAtTheVeryNextUpdate) {
  Animator& a = Make(R"({"name": "Base", "states": [
      {"name": "Loop", "clip": "sway", "transitions": [{"to": "Once", "conditions": [{"if": "Go"}]}]},
      {"name": "Once", "clip": "swing"}]})",
                     true);
  for (int i = 0; i < 4; ++i) a.Update(0.1f);  // lean by now
  a.SetBool("Go", true);
  // The transition has no duration, so Once must be the current state as soon as this update ends.
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Once"));
  a.Update(0.1f);
  // Drops the lines logged so far, so the next check sees a single update.
  Take();
  // Once has played 0.1 s, so this step takes it to 0.35, past its event at 0.3.
  a.Update(0.25f);  // past the first event: fired, not skipped
  EXPECT_EQ(Take(), std::vector<std::string>{"Ping 1"});

  // Go has to be cleared before the Play, or Loop's transition to Once would be due again in the
  // same update.
  a.SetBool("Go", false);
  a.Play("Loop", 0, 0.25f);
  // An update of zero time applies the Play without moving on, so the time reads 0.25 as
  // requested.
  a.Update(0.0f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Loop"));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

  // Another controller on the same animator: its states, not the old plan's.
  a.SetController(Controller(R"({"layers": [{"name": "Base", "states": [{"name": "Other", "clip": "swing"}]}]})"));
  // Two steps of 0.1 s on a one-second clip give 0.2, so the new state starts from 0 and takes
  // over nothing from the 0.25 before.
  a.Update(0.1f);
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Other"));
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-6f);
}

}  // namespace
}  // namespace engine::testing_anim
