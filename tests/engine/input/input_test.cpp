// The frame's touch list and key state, built from what the platform fed before each frame.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

// Feeds touches, mouse and keys to the input system as a platform would, runs world frames, and
// compares the touch list and key state after each one. Fed events show only once a frame has run,
// so each test feeds first, then calls Frame(), then looks. The last tests cover key state as seen
// from physics steps, and key names.
class InputTest : public ::testing::Test {
 protected:
  InputSystem& in() { return world.GetSystem<InputSystem>(); }
  // "<finger>:<phase>" for every touch of the current frame.
  std::vector<std::string> Frame() {
    world.Frame(1.0f / 60.0f);
    std::vector<std::string> out;
    for (const Touch& t : in()) out.push_back(std::to_string(t.fingerId) + ":" + std::string(TouchPhaseName(t.phase)));
    return out;
  }
  // The test framework builds a new fixture for each test, so no touch or held key carries over
  // from one to the next.
  World world;
};

using Seen = std::vector<std::string>;

TEST_F(InputTest, ATouchGoesThroughItsPhasesOnePerFrame) {
  in().FeedTouch(3, TouchPhase::Began, {10, 20});
  EXPECT_EQ(Frame(), (Seen{"3:began"}));
  EXPECT_EQ(in().FindTouch(3)->position, Vec2(10, 20));
  // With nothing fed, a finger that is still down reports stationary rather than leaving the list.
  EXPECT_EQ(Frame(), (Seen{"3:stationary"}));
  in().FeedTouch(3, TouchPhase::Moved, {15, 20});
  in().FeedTouch(3, TouchPhase::Moved, {18, 24});
  EXPECT_EQ(Frame(), (Seen{"3:moved"}));
  // Both moves fold into one frame: the delta runs from the last frame's (10, 20) to the final
  // (18, 24), giving (8, 4), while the start position stays put.
  EXPECT_EQ(in().FindTouch(3)->deltaPosition, Vec2(8, 4));
  EXPECT_EQ(in().FindTouch(3)->startPosition, Vec2(10, 20));
  in().FeedTouch(3, TouchPhase::Ended, {18, 24});
  EXPECT_EQ(Frame(), (Seen{"3:ended"}));
  // An ended touch is listed for one frame, then removed.
  EXPECT_EQ(Frame(), (Seen{}));
  EXPECT_EQ(in().FindTouch(3), nullptr);
}

TEST_F(InputTest, NoPhaseIsLostWhenSeveralHappenBetweenTwoFrames) {
  // A tap shorter than a frame: began, then ended the next frame.
  in().FeedTouch(0, TouchPhase::Began, {1, 1});
  in().FeedTouch(0, TouchPhase::Moved, {2, 2});
  in().FeedTouch(0, TouchPhase::Ended, {3, 3});
  EXPECT_EQ(Frame(), (Seen{"0:began"}));
  // The move joins the frame that began the touch, so it already stands at (2, 2); the end has to
  // wait for the next frame, or the began phase would never be seen.
  EXPECT_EQ(in().FindTouch(0)->position, Vec2(2, 2));
  EXPECT_EQ(Frame(), (Seen{"0:ended"}));
  EXPECT_EQ(in().FindTouch(0)->position, Vec2(3, 3));
  EXPECT_EQ(Frame(), (Seen{}));

  // A finger that lifts and goes down again between frames: ended, then a new touch.
  in().FeedTouch(1, TouchPhase::Began, {5, 5});
  Frame();
  in().FeedTouch(1, TouchPhase::Ended, {5, 5});
  in().FeedTouch(1, TouchPhase::Began, {50, 50});
  // One finger id can't show two touches in a frame, so the new press is held back until the old
  // touch has been seen to end.
  EXPECT_EQ(Frame(), (Seen{"1:ended"}));
  EXPECT_EQ(Frame(), (Seen{"1:began"}));
  EXPECT_EQ(in().FindTouch(1)->startPosition, Vec2(50, 50));
}

TEST_F(InputTest, FingersAreTrackedSeparatelyInTheOrderTheyWentDown) {
  in().FeedTouch(7, TouchPhase::Began, {0, 0});
  EXPECT_EQ(Frame(), (Seen{"7:began"}));
  in().FeedTouch(2, TouchPhase::Began, {100, 0});
  in().FeedTouch(7, TouchPhase::Moved, {1, 0});
  // Finger 7 comes first because it went down first, although finger 2's event was fed before its
  // move.
  EXPECT_EQ(Frame(), (Seen{"7:moved", "2:began"}));
  in().FeedTouch(7, TouchPhase::Cancelled, {1, 0});
  EXPECT_EQ(Frame(), (Seen{"7:cancelled", "2:stationary"}));
  in().FeedTouch(2, TouchPhase::Ended, {100, 0});
  EXPECT_EQ(Frame(), (Seen{"2:ended"}));
  // News of a finger that is not down is dropped.
  in().FeedTouch(9, TouchPhase::Moved, {0, 0});
  in().FeedTouch(9, TouchPhase::Ended, {0, 0});
  EXPECT_EQ(Frame(), (Seen{}));
}

TEST_F(InputTest, FingersBeyondTheLimitAreIgnoredUntilOneLifts) {
  // The bound is inclusive, so this feeds one finger more than fits, and the last one, with id
  // kMaxTouches, is refused.
  for (int f = 0; f <= InputSystem::kMaxTouches; ++f) in().FeedTouch(f, TouchPhase::Began, {float(f), 0});
  Frame();
  EXPECT_EQ(in().TouchCount(), InputSystem::kMaxTouches);
  EXPECT_EQ(in().FindTouch(InputSystem::kMaxTouches), nullptr);
  in().FeedTouch(InputSystem::kMaxTouches, TouchPhase::Ended, {0, 0});  // its end is dropped too
  in().FeedTouch(0, TouchPhase::Ended, {0, 0});
  // The first frame shows finger 0 as ended, the second takes it off the list, which leaves room
  // for finger 42.
  Frame();
  Frame();
  in().FeedTouch(42, TouchPhase::Began, {0, 0});
  Frame();
  ASSERT_NE(in().FindTouch(42), nullptr);
  EXPECT_EQ(in().GetTouch(in().TouchCount() - 1).fingerId, 42);
  // An index past the end of the list answers with a cancelled touch.
  EXPECT_EQ(in().GetTouch(99).phase, TouchPhase::Cancelled);
}

TEST_F(InputTest, TheMouseIsFingerZeroWhileItsButtonIsHeld) {
  // Without the button, a move updates the mouse position but makes no touch.
  in().FeedMouseMove({5, 5});
  EXPECT_EQ(Frame(), (Seen{}));
  EXPECT_EQ(in().MousePosition(), Vec2(5, 5));
  in().FeedMouseButton(true, {6, 6});
  EXPECT_EQ(Frame(), (Seen{"0:began"}));
  in().FeedMouseMove({9, 6});
  EXPECT_EQ(Frame(), (Seen{"0:moved"}));
  EXPECT_EQ(in().FindTouch(0)->position, Vec2(9, 6));
  in().FeedMouseButton(false, {9, 7});
  EXPECT_EQ(Frame(), (Seen{"0:ended"}));
  in().FeedMouseMove({1, 1});
  EXPECT_EQ(Frame(), (Seen{}));
  EXPECT_EQ(in().MousePosition(), Vec2(1, 1));
}

TEST_F(InputTest, ReleasingAllCancelsTouchesAndLiftsKeys) {
  in().FeedTouch(1, TouchPhase::Began, {0, 0});
  in().FeedKey(Key::W, true);
  Frame();
  in().FeedTouch(2, TouchPhase::Began, {0, 0});  // not applied yet when focus goes
  in().FeedKey(Key::S, true);
  in().FeedReleaseAll();
  Frame();
  // Finger 1 was already showing, so it is cancelled at once. Finger 2's press was still waiting:
  // it takes this frame to begin and the next to be cancelled.
  EXPECT_EQ(in().FindTouch(1)->phase, TouchPhase::Cancelled);
  EXPECT_FALSE(in().GetKey(Key::W));
  EXPECT_TRUE(in().GetKeyUp(Key::W));
  // S went down and was released before the frame, so it doesn't end up held.
  EXPECT_FALSE(in().GetKey(Key::S));
  Frame();
  EXPECT_EQ(in().FindTouch(2)->phase, TouchPhase::Cancelled);
  Frame();
  EXPECT_EQ(in().TouchCount(), 0);
}

TEST_F(InputTest, KeysAreHeldAndGoDownAndUpForOneFrame) {
  struct Step {
    std::vector<std::pair<Key, bool>> feed;
    bool held, down, up;
  };
  // Each step feeds its events, runs one frame and lists the expected held, down and up. The steps
  // share one key's state, so their order matters.
  const std::vector<Step> steps = {
      {{{Key::Space, true}}, true, true, false},
      {{}, true, false, false},
      {{{Key::Space, true}}, true, false, false},  // a repeat of a held key is no new press
      {{{Key::Space, false}}, false, false, true},
      {{}, false, false, false},
      {{{Key::Space, true}, {Key::Space, false}}, false, true, true},  // both inside one frame
      {{}, false, false, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    for (auto [key, down] : steps[i].feed) in().FeedKey(key, down);
    Frame();
    EXPECT_EQ(in().GetKey(Key::Space), steps[i].held) << "step " << i;
    EXPECT_EQ(in().GetKeyDown(Key::Space), steps[i].down) << "step " << i;
    EXPECT_EQ(in().GetKeyUp(Key::Space), steps[i].up) << "step " << i;
  }
  // None and Count name no real key, and asking about them answers false.
  EXPECT_FALSE(in().GetKey(Key::None));
  EXPECT_FALSE(in().GetKeyDown(Key::Count));
}

TEST_F(InputTest, TheRawAxesReadTheMovementKeys) {
  in().FeedKey(Key::W, true);
  in().FeedKey(Key::Left, true);
  Frame();
  EXPECT_EQ(in().GetAxisRaw("Vertical"), 1.0f);
  EXPECT_EQ(in().GetAxisRaw("Horizontal"), -1.0f);
  in().FeedKey(Key::Down, true);
  Frame();
  // W is still held, so up and down cancel out: 1 - 1 = 0. An axis name that isn't known also
  // reads 0.
  EXPECT_EQ(in().GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(in().GetAxisRaw("Sideways"), 0.0f);
}

// Counts the presses a physics step sees.
struct StepProbe : Component {
  int downs = 0, ups = 0;
  void OnFixedUpdate() override {
    InputSystem& in = world().GetSystem<InputSystem>();
    // The bool adds 1 for each step that sees the press, so a press seen by two steps of one frame
    // would count twice.
    downs += in.GetKeyDown(Key::P);
    ups += in.GetKeyUp(Key::P);
  }
};

TEST_F(InputTest, PhysicsStepsSeeEachPressExactlyOnce) {
  auto& probe = world.CreateObject("probe").AddComponent<StepProbe>();
  in();
  // Frames shorter than the step (some frames run no step) and longer (some run two).
  for (float dt : {1.0f / 120.0f, 1.0f / 25.0f}) {
    probe.downs = probe.ups = 0;
    // A press frame may run no step at all, so the press has to last until a step sees it. The six
    // frames after the release give the steps time to see the key go up before the next press.
    for (int press = 0; press < 10; ++press) {
      in().FeedKey(Key::P, true);
      world.Frame(dt);
      in().FeedKey(Key::P, false);
      for (int i = 0; i < 6; ++i) world.Frame(dt);
    }
    EXPECT_EQ(probe.downs, 10) << "frame " << dt;
    EXPECT_EQ(probe.ups, 10) << "frame " << dt;
  }
}

TEST(KeyNames, NamesReadBackIgnoringCase) {
  const std::vector<std::pair<const char*, Key>> cases = {
      {"W", Key::W},           {"space", Key::Space}, {"LeftShift", Key::LeftShift},
      {"f1", Key::F1},         {"F12", Key::F12},     {"7", Key::Digit7},
      {"Escape", Key::Escape}, {"Up", Key::Up},       {"Blah", Key::None},
  };
  for (auto [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << name;
  // Each key's own name must lead back to that same key, so two keys sharing a name would fail
  // here.
  for (int k = 1; k < kKeyCount; ++k) EXPECT_EQ(KeyFromName(KeyName(Key(k))), Key(k)) << k;
  EXPECT_EQ(KeyName(Key::Count), "None");
}

}  // namespace
}  // namespace engine
