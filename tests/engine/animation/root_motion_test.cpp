// Root motion: the step a clip's root curve gives, in the character's own frame, across loop
// wraps and turns; the moment in which behaviours and components may apply, undo or replace it.
#include "anim_fixture.h"

namespace engine::testing_anim {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Records what it saw of the step and what it did with it.
struct Mover : Component {
  enum class Mode { Leave, Apply, Undo, Replace } mode = Mode::Leave;
  Vec3 seen{-1.0f};
  Vec3 offset{0.0f};
  Vec3 previous{0.0f};
  void OnAnimationMove() override {
    Animator* a = GetComponent<Animator>();
    seen = a->DeltaPosition();
    if (mode == Mode::Apply) a->ApplyBuiltinRootMotion();
    if (mode == Mode::Undo) {
      a->ApplyBuiltinRootMotion();
      a->UndoRootMotion();
    }
    if (mode == Mode::Replace) a->SetRootMotion(Vec3(0.0f, 1.0f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    offset = transform().Position() - previous;
    previous = transform().Position();
  }
};

class AnimRootMotion : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    // Two metres forward per one-second cycle; the turning clip also turns a quarter per cycle.
    AddClip("walk", R"({"length": 1, "loop": true, "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 2]]]}})");
    AddClip("turn", R"({"length": 1, "rootMotion": {"position": [[0, [0, 0, 0]], [1, [0, 0, 2]]],
                                                   "yaw": [[0, 0], [1, 90]]}})");
    AddPlainClip("still", 1.0f, true);
  }
  Animator& Walker(const char* clip, bool undoInState = false) {
    return Rig(std::string(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": ")") + clip +
               R"(", "behaviours": [{"type": "TestMomentProbe", "logUpdates": false, "undoRootMotion": )" +
               (undoInState ? "true" : "false") + "}]}]}]}");
  }
};

TEST_F(AnimRootMotion, MovesAlongTheCharactersForwardAcrossLoopWraps) {
  Animator& a = Walker("walk");
  a.transform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));  // facing +X
  a.Update(0.5f);
  ExpectNear(a.transform().Position(), Vec3(1.0f, 0.0f, 0.0f));
  ExpectNear(a.DeltaPosition(), Vec3(1.0f, 0.0f, 0.0f));
  a.Update(0.75f);  // 0.5 -> 1.25: the wrap adds the end of one cycle and the start of the next
  ExpectNear(a.transform().Position(), Vec3(2.5f, 0.0f, 0.0f));
}

TEST_F(AnimRootMotion, TurnsWhileMovingAndStopsAtTheEndOfAOneShotClip) {
  Animator& a = Walker("turn");
  a.Update(1.0f);
  ExpectNear(a.transform().Position(), Vec3(0.0f, 0.0f, 2.0f));
  EXPECT_NEAR(a.transform().EulerAngles().y, 90.0f, 1e-3f);
  a.Update(1.0f);
  ExpectNear(a.transform().Position(), Vec3(0.0f, 0.0f, 2.0f));
  // The curve is the path in the clip's starting frame: cut into frames of any length, the steps
  // (each in the frame the character has turned to by then) add up to the same path.
  Animator& b = Walker("turn", false);
  for (int i = 0; i < 3; ++i) b.Update(0.125f);
  for (int i = 0; i < 5; ++i) b.Update(0.125f);
  ExpectNear(b.transform().Position(), Vec3(0.0f, 0.0f, 2.0f));
  EXPECT_NEAR(b.transform().EulerAngles().y, 90.0f, 1e-3f);
}

struct MoveCase {
  const char* name;
  Mover::Mode mode;
  bool applyRootMotion;
  bool undoInState;
  Vec3 position;  // after one update of 0.5 s of "walk"
  Vec3 offset;    // what the component measured during its moment
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class AnimRootMotionMoment : public AnimRootMotion, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AnimRootMotionMoment, AppliesUndoesOrReplacesTheStep) {
  const MoveCase& c = GetParam();
  Animator& a = Walker("walk", c.undoInState);
  a.applyRootMotion = c.applyRootMotion;
  Mover& m = a.gameObject().AddComponent<Mover>();
  m.mode = c.mode;
  a.Update(0.5f);
  ExpectNear(a.transform().Position(), c.position);
  ExpectNear(m.offset, c.offset);
  ExpectNear(m.seen, c.undoInState ? Vec3(0.0f) : Vec3(0.0f, 0.0f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimRootMotionMoment,
    ::testing::Values(
        MoveCase{"pending_step_applied_after_the_moment", Mover::Mode::Leave, true, false, {0, 0, 1}, {0, 0, 0}},
        MoveCase{"nothing_applies_it_when_turned_off", Mover::Mode::Leave, false, false, {0, 0, 0}, {0, 0, 0}},
        MoveCase{"a_component_applies_it_in_its_moment", Mover::Mode::Apply, false, false, {0, 0, 1}, {0, 0, 1}},
        MoveCase{"a_component_undoes_it", Mover::Mode::Undo, true, false, {0, 0, 0}, {0, 0, 0}},
        MoveCase{"a_component_replaces_it", Mover::Mode::Replace, true, false, {0, 1, 0}, {0, 0, 0}},
        MoveCase{"a_state_drops_it_before_components_see_it", Mover::Mode::Apply, true, true, {0, 0, 0}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST_F(AnimRootMotion, ACrossfadeMixesTheStepsOfBothStates) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base", "states": [
    {"name": "Walk", "clip": "walk", "transitions": [{"to": "Still", "conditions": [{"if": "Go"}], "duration": 1}]},
    {"name": "Still", "clip": "still"}]}]})");
  a.SetTrigger("Go");
  a.Update(0.0f);  // the crossfade begins
  a.Update(0.5f);  // half-way: half the walk's one metre
  ExpectNear(a.DeltaPosition(), Vec3(0.0f, 0.0f, 0.5f));
}

}  // namespace
}  // namespace engine::testing_anim
