// What the update spares itself: rotation keys blended from spans worked out at load (the same
// bits as glm::slerp), poses that hold still (a one-shot clip past its end) not sampled or written
// again unless something changed them, blend weights worked out once per parameter change, and
// scenery animators updating every few frames by the time gone since.
#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "anim_fixture.h"

namespace engine::testing_anim {
namespace {

bool SameBits(const Quat& a, const Quat& b) { return std::memcmp(&a, &b, sizeof(Quat)) == 0; }

TEST(RotationSpans, BlendToTheBitAsSlerpDoes) {
  struct Pair {
    const char* name;
    Vec3 from, to;  // Euler degrees
  };
  const Pair pairs[] = {
      {"a quarter turn", {0, 0, 0}, {0, 90, 0}},
      {"the long way round (the second key negated)", {0, 170, 0}, {0, -170, 30}},
      {"keys nearly alike (a plain mix)", {10, 20, 30}, {10, 20, 30.001f}},
      {"equal keys", {5, 5, 5}, {5, 5, 5}},
      {"a wide swing on every axis", {-80, 45, 120}, {60, -100, -20}},
  };
  for (const Interpolation interpolation : {Interpolation::Linear, Interpolation::Smooth}) {
    for (const Pair& p : pairs) {
      TransformTrack track;
      track.interpolation = interpolation;
      track.rotation = {{0.0f, QuatFromEuler(p.from)}, {0.7f, QuatFromEuler(p.to)}, {1.0f, QuatFromEuler(p.from)}};
      TransformTrack plain = track;  // no spans: glm::slerp itself
      track.Prepare();
      ASSERT_EQ(track.rotationSpans.size(), 2u);
      for (float t = -0.1f; t <= 1.1f; t += 0.013f) {
        SlotValue a, b;
        track.Sample(t, a);
        plain.Sample(t, b);
        EXPECT_TRUE(SameBits(a.rotation, b.rotation)) << p.name << " at " << t;
      }
    }
  }
}

TEST(SharedKeyTimes, OneSearchPerClipSamplesTheSameBitsAsEachChannelsOwn) {
  auto same = [](const SlotValue& a, const SlotValue& b) { return std::memcmp(&a, &b, sizeof(SlotValue)) == 0; };
  for (const Interpolation interpolation : {Interpolation::Linear, Interpolation::Smooth, Interpolation::Step}) {
    AnimationClip clip;
    clip.length = 1.0f;
    // Shared times with a repeated key (a jump), and a channel of one key, which shares any times.
    TransformTrack arm;
    arm.interpolation = interpolation;
    arm.rotation = {{0.0f, QuatFromEuler({0, 0, 0})},
                    {0.3f, QuatFromEuler({-80, 10, 0})},
                    {0.3f, QuatFromEuler({20, 0, 40})},
                    {1.0f, QuatFromEuler({0, 170, 0})}};
    arm.position = {
        {0.0f, Vec3(0, 1, 0)}, {0.3f, Vec3(0, 1.2f, 0.1f)}, {0.3f, Vec3(0, 0.9f, 0)}, {1.0f, Vec3(1, 1, 1)}};
    arm.scale = {{0.0f, Vec3(2.0f)}};
    arm.Prepare();
    TransformTrack leg = arm;
    leg.interpolation = Interpolation::Smooth;  // another easing on the same times
    leg.rotation[1].value = QuatFromEuler({30, 30, 30});
    leg.Prepare();
    PropertyTrack alpha;
    alpha.interpolation = interpolation;
    alpha.keys = {{0.0f, 0.0f}, {0.3f, 0.5f}, {0.3f, 0.7f}, {1.0f, 1.0f}};
    clip.tracks = {arm, leg};
    clip.properties = {alpha};
    clip.PrepareKeys();
    ASSERT_EQ(clip.sharedKeyTimes.size(), 4u);
    for (float t = -0.05f; t <= 1.05f; t += 0.0071f) {
      const KeySpot at = clip.SpotOf(t);
      for (const TransformTrack& track : clip.tracks) {
        SlotValue a, b;
        track.Sample(at, a);
        track.Sample(t, b);
        EXPECT_TRUE(same(a, b)) << "at " << t;
      }
      const float pa = clip.properties[0].Sample(at), pb = clip.properties[0].Sample(t);
      EXPECT_EQ(std::memcmp(&pa, &pb, sizeof(float)), 0) << "at " << t;
    }
    for (const float t : {0.0f, 0.3f, 1.0f}) {  // exactly on keys
      SlotValue a, b;
      arm.Sample(clip.SpotOf(t), a);
      arm.Sample(t, b);
      EXPECT_TRUE(same(a, b)) << "on the key at " << t;
    }
  }
  // A channel keyed at other times: every channel finds its own keys.
  AnimationClip mixed;
  TransformTrack a, b;
  a.rotation = {{0.0f, Quat(1, 0, 0, 0)}, {0.5f, Quat(1, 0, 0, 0)}};
  b.position = {{0.0f, Vec3(0.0f)}, {0.6f, Vec3(1.0f)}};
  mixed.tracks = {a, b};
  mixed.PrepareKeys();
  EXPECT_TRUE(mixed.sharedKeyTimes.empty());
}

class AnimStill : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    AddClip("swing", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}}})");
    AddClip("hips0", R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]]]}}})");
    AddClip("hips90", R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, [0, 90, 0]]]}}})");
    AddClip("sway", R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [0.5, [0, 60, 0]],
                                                                                    [1, [0, 0, 0]]]}}})");
  }
  static float HipsYaw(Animator& a) { return EulerFromQuat(a.GetBoneTransform(HumanBone::Hips)->LocalRotation()).y; }
};

TEST_F(AnimStill, AHeldPoseIsPutBackWhenSomethingElseMovedTheBoneAndOtherwiseLeftUntouched) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "swing"}]}]})");
  a.Update(1.5f);  // past the end of the one-shot clip: its last pose holds
  Transform& hips = *a.GetBoneTransform(HumanBone::Hips);
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  const Quat held = hips.LocalRotation();

  // Held and untouched: the update leaves the bone alone, so nothing downstream sees it move.
  hips.LocalToWorld();
  const uint32_t version = hips.WorldVersion();
  a.Update(0.1f);
  hips.LocalToWorld();
  EXPECT_EQ(hips.WorldVersion(), version);
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));

  // Moved by something else: the next update puts the pose back, to the bit.
  hips.SetLocalRotation(QuatFromEuler(Vec3(0.0f, 10.0f, 0.0f)));
  a.Update(0.1f);
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));

  // Played again from the start, it moves again.
  a.Play("S", 0, 0.0f);
  a.Update(0.5f);
  EXPECT_NEAR(HipsYaw(a), 45.0f, 1e-3f);
}

TEST_F(AnimStill, StillLayersMixAgainWhenALayerWeightChangesAndRebindTakesTheNewRestPose) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "hips0"}]},
                                   {"name": "Top", "weight": 0, "states": [{"name": "B", "clip": "hips90"}]}]})");
  a.Update(0.1f);
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);
  a.SetLayerWeight(1, 1.0f);
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  a.SetLayerWeight(1, 0.0f);
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);

  // An empty state shows the rest pose; after Rebind the rest pose is the bones' new local values.
  Animator& b =
      Rig(R"({"layers": [{"name": "Base", "states": [{"name": "Empty"}, {"name": "A", "clip": "hips0"}]}]})", "Other");
  Transform& hips = *b.GetBoneTransform(HumanBone::Hips);
  b.Update(0.1f);
  hips.SetLocalRotation(QuatFromEuler(Vec3(0.0f, 30.0f, 0.0f)));
  b.Rebind();
  b.Update(0.1f);
  EXPECT_NEAR(EulerFromQuat(hips.LocalRotation()).y, 30.0f, 1e-3f);
}

TEST_F(AnimStill, BlendWeightsFollowEveryParameterChangeBetweenAndWithinUpdates) {
  Animator& a = Rig(R"({"parameters": [{"name": "Rate", "type": "float"}],
    "layers": [{"name": "Base", "states": [{"name": "Idle", "blend": {"type": "1d", "parameter": "Rate", "motions": [
      {"clip": "hips0", "threshold": 0}, {"clip": "hips90", "threshold": 1}]}}]}]})");
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);
  a.SetFloat("Rate", 1.0f);
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  a.SetFloat("Rate", 0.0f);
  a.SetFloat("Rate", 1.0f);  // changed and changed back: still 1
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  a.SetFloat("Rate", 0.0f);
  a.Update(0.1f);
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);
}

TEST_F(AnimStill, AnyStateTransitionsStillTakeATriggerSetAfterQuietUpdates) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "Level", "type": "int"}],
    "layers": [{"name": "Base", "anyState": [{"to": "B", "conditions": [{"if": "Go"}]},
                                            {"to": "C", "conditions": [{"if": "Level", "greater": 2}]}],
                "states": [{"name": "A", "clip": "hips0"}, {"name": "B", "clip": "hips90"}, {"name": "C", "clip": "hips0"}]}]})");
  for (int i = 0; i < 3; ++i) a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
  a.SetTrigger("Go");
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_FALSE(a.GetBool("Go"));  // taken
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  a.SetInteger("Level", 3);
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("C"));
}

// Counts its root-motion moments; registered, so the registration notes that it has its own.
struct MoveCounter : Component {
  int moves = 0;
  void OnAnimationMove() override { ++moves; }
};
const Registration<MoveCounter> kMoveCounter("TestMoveCounter", [](auto&) {});

TEST_F(AnimStill, AFinishedAnimatorKeepsItsTimeItsTransitionsAndItsComponentsMoments) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "bool"}],
    "layers": [{"name": "Base", "states": [
      {"name": "Wait", "transitions": [{"to": "Swing", "exitTime": 3}]},
      {"name": "Swing", "clip": "swing", "transitions": [{"to": "Back", "exitTime": 1, "conditions": [{"if": "Go"}]}]},
      {"name": "Back", "clip": "hips0"}]}]})");
  MoveCounter& counter = a.gameObject().AddComponent<MoveCounter>();
  // An empty state still leaves on its exit time, however many quiet updates come first.
  for (int i = 0; i < 5; ++i) a.Update(0.5f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Wait"));
  a.Update(0.5f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Swing"));
  // The one-shot clip finishes and holds; its time keeps growing.
  for (int i = 0; i < 4; ++i) a.Update(0.5f);
  const AnimatorStateInfo held = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(held.IsName("Swing"));
  a.Update(0.5f);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, held.normalizedTime + 0.5f, 1e-5f);
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  EXPECT_EQ(counter.moves, 11);
  // A parameter change wakes it: the waiting transition is taken at once.
  a.SetBool("Go", true);
  a.Update(0.1f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Back"));
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);
  EXPECT_EQ(counter.moves, 12);
}

TEST_F(AnimStill, AHeldStateStillSeesPlaysParameterChangesAndItsOwnLaterExitTimes) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Other", "type": "float"}],
    "layers": [{"name": "Base", "states": [
      {"name": "A", "clip": "swing", "transitions": [{"to": "C", "exitTime": 1, "conditions": [{"if": "Go"}]}]},
      {"name": "B", "clip": "swing", "transitions": [{"to": "C", "exitTime": 2.5}]},
      {"name": "C", "clip": "hips0"}]}]})");
  for (int i = 0; i < 4; ++i) a.Update(0.5f);  // A held at its end, waiting on Go
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);
  // A parameter no condition reads changes nothing; the pose stays put.
  a.SetFloat("Other", 3.0f);
  for (int i = 0; i < 2; ++i) a.Update(0.5f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("A"));
  // A play is seen at once, and the new held state leaves on its own exit time, past its end.
  a.Play("B", 0, 0.5f);
  a.Update(0.25f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  EXPECT_NEAR(HipsYaw(a), 67.5f, 1e-3f);
  for (int i = 0; i < 3; ++i) a.Update(0.5f);  // 1.25 .. 2.25: held
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("B"));
  a.Update(0.5f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("C"));
  EXPECT_NEAR(HipsYaw(a), 0.0f, 1e-3f);
}

TEST_F(AnimStill, AComponentWithTheMomentAddedOrEnabledLaterIsCalledFromTheNextUpdate) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "sway"}]}]})");
  a.Update(0.1f);
  a.Update(0.1f);  // nothing on the object has the moment
  MoveCounter& counter = a.gameObject().AddComponent<MoveCounter>();
  a.Update(0.1f);
  EXPECT_EQ(counter.moves, 1);
  counter.SetEnabled(false);
  a.Update(0.1f);
  EXPECT_EQ(counter.moves, 1);
  counter.SetEnabled(true);
  a.Update(0.1f);
  EXPECT_EQ(counter.moves, 2);
}

TEST_F(AnimStill, SceneryWithAFrameIntervalUpdatesEveryFewFramesByTheTimeGoneSinceTakingTurns) {
  const char* loop = R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "sway"}]}]})";
  Animator& a = Rig(loop, "RowA");
  Animator& b = Rig(loop, "RowB");
  Animator& every = Rig(loop, "Every");
  a.frameInterval = 3;
  b.frameInterval = 3;
  std::vector<int> updatesA, updatesB;
  float lastA = -1.0f, lastB = -1.0f;
  for (int frame = 0; frame < 10; ++frame) {
    for (Animator* x : {&a, &b, &every}) x->AnimationUpdate(0.05f, 0.05f);
    const float ta = a.GetCurrentAnimatorStateInfo(0).normalizedTime;
    const float tb = b.GetCurrentAnimatorStateInfo(0).normalizedTime;
    if (ta != lastA) updatesA.push_back(frame);
    if (tb != lastB) updatesB.push_back(frame);
    lastA = ta;
    lastB = tb;
  }
  // Both update on their first frame, then every third, on different frames.
  EXPECT_EQ(updatesA, (std::vector<int>{0, 1, 4, 7}));
  EXPECT_EQ(updatesB, (std::vector<int>{0, 2, 5, 8}));
  // No time is lost: after its update a row stands where one updating every frame stood.
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.40f, 1e-5f);  // frame 7: 8 frames
  EXPECT_NEAR(every.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.50f, 1e-5f);
  EXPECT_NEAR(b.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.45f, 1e-5f);  // frame 8: 9 frames
}

TEST(StillTracks, AChannelWhoseKeysAllHoldOneValueSamplesToExactlyThatValueAndIsNotAMovingTrack) {
  ClipLoad load = LoadClip(nlohmann::json::parse(R"({"length": 1, "loop": true, "interpolation": "smooth", "bones": {
      "Hips": {"rotation": [[0, [0, 20, 0]], [0.5, [0, 20, 0]], [1, [0, 20, 0]]],
               "position": [[0, [0, 0.9, 0]], [1, [0, 0.9, 0]]]},
      "Spine": {"rotation": [[0, [0, 0, 0]], [0.5, [30, 0, 0]], [1, [0, 0, 0]]]},
      "Head": {"rotation": [[0, [0, 0, 0]], [1, [0, 0, 0]]], "position": [[0, [0, 0.1, 0]], [1, [0, 0.2, 0]]]}}})"),
                           "c");
  ASSERT_TRUE(load.clip) << load.error;
  const AnimationClip& clip = *load.clip;
  ASSERT_EQ(clip.tracks.size(), 3u);
  EXPECT_TRUE(clip.movingKnown);
  std::vector<uint32_t> moving;
  for (size_t k = 0; k < clip.tracks.size(); ++k)
    if (clip.tracks[k].bone != HumanBone::Hips) moving.push_back(uint32_t(k));
  EXPECT_EQ(clip.movingTracks, moving);  // Hips holds still; Head's position moves, so Head does
  const TransformTrack& hips = clip.tracks[size_t(
      std::find_if(clip.tracks.begin(), clip.tracks.end(), [](auto& t) { return t.bone == HumanBone::Hips; }) -
      clip.tracks.begin())];
  const Quat key = QuatFromEuler(Vec3(0, 20, 0));
  for (float t = 0.0f; t <= 1.0f; t += 0.0173f) {
    SlotValue v;
    hips.Sample(t, v);
    EXPECT_TRUE(SameBits(v.rotation, key)) << t;
    EXPECT_EQ(v.position, Vec3(0, 0.9f, 0)) << t;
  }
}

class AnimStillTracks : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    // Hips holds one rotation for the whole clip while the spine swings.
    AddClip("walk", R"({"length": 1, "loop": true, "interpolation": "smooth", "bones": {
        "Hips": {"rotation": [[0, [0, 20, 0]], [0.5, [0, 20, 0]], [1, [0, 20, 0]]]},
        "Spine": {"rotation": [[0, [0, 0, 0]], [0.5, [30, 0, 0]], [1, [0, 0, 0]]]}}})");
    AddClip("turn", R"({"length": 1, "loop": true, "bones": {
        "Hips": {"rotation": [[0, [0, -40, 0]], [0.5, [0, 40, 0]], [1, [0, -40, 0]]]},
        "Spine": {"rotation": [[0, [0, 0, 0]], [1, [0, 0, 10]]]}}})");
    AddClip("lean", R"({"length": 1, "loop": true, "bones": {
        "Hips": {"rotation": [[0, [10, 0, 0]], [1, [10, 0, 0]]]},
        "Spine": {"rotation": [[0, [0, 0, 0]], [0.5, [0, 0, 30]], [1, [0, 0, 0]]]}}})");
  }
  static constexpr const char* kWalkTurn = R"({"parameters": [{"name": "Go", "type": "bool"}],
    "layers": [{"name": "Base", "states": [
      {"name": "Walk", "clip": "walk", "transitions": [{"to": "Turn", "duration": 0.2, "conditions": [{"if": "Go"}]}]},
      {"name": "Turn", "clip": "turn", "transitions": [{"to": "Walk", "duration": 0.2, "conditions": [{"if": "Go", "is": false}]}]}]}]})";
};

TEST_F(AnimStillTracks, ABoneThatHoldsStillIsLeftCleanPutBackWhenMovedAndMovesWhenAClipKeysIt) {
  Animator& a = Rig(kWalkTurn);
  Transform& hips = *a.GetBoneTransform(HumanBone::Hips);
  Transform& spine = *a.GetBoneTransform(HumanBone::Spine);
  a.Update(0.05f);
  const Quat held = glm::normalize(QuatFromEuler(Vec3(0, 20, 0)));
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));
  EXPECT_TRUE(SameBits(a.BonePose(HumanBone::Hips)->rotation, QuatFromEuler(Vec3(0, 20, 0))));

  // While the clip plays the still bone is not written: its world placement is kept, the spine's moves.
  hips.LocalToWorld();
  const uint32_t hipsVersion = hips.WorldVersion();
  for (int i = 0; i < 5; ++i) {
    const Quat before = spine.LocalRotation();
    a.Update(0.05f);
    EXPECT_FALSE(SameBits(spine.LocalRotation(), before)) << i;
    hips.LocalToWorld();
    EXPECT_EQ(hips.WorldVersion(), hipsVersion) << i;
  }

  // Game code moves the still bone between updates: the next update puts the pose back, to the bit.
  hips.SetLocalRotation(QuatFromEuler(Vec3(0, -70, 0)));
  a.Update(0.05f);
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));
  hips.SetLocalPositionAndRotation(hips.LocalPosition() + Vec3(0, 1, 0), QuatFromEuler(Vec3(5, 0, 0)));
  a.Update(0.05f);
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));

  // A crossfade into a clip that keys it moves it, and back again it holds the walk's value once more.
  a.SetBool("Go", true);
  a.Update(0.05f);  // the crossfade begins: its first pose is the walk's
  a.Update(0.05f);
  EXPECT_TRUE(a.IsInTransition(0));
  EXPECT_FALSE(SameBits(hips.LocalRotation(), held));
  for (int i = 0; i < 5; ++i) a.Update(0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Turn"));
  const Quat turning = hips.LocalRotation();
  a.Update(0.05f);
  EXPECT_FALSE(SameBits(hips.LocalRotation(), turning));
  a.SetBool("Go", false);
  for (int i = 0; i < 6; ++i) a.Update(0.05f);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(SameBits(hips.LocalRotation(), held));
}

TEST_F(AnimStillTracks, ABlendPosesTheSameWhetherItsWeightSatOnOneMotionOrNot) {
  // One animator sits on the walk (a blend with all weight on one motion samples only its moving
  // tracks), then mixes, then sits on the lean; the others are at that mix or that lean throughout.
  const char* blend = R"({"parameters": [{"name": "Rate", "type": "float"}],
    "layers": [{"name": "Base", "states": [{"name": "Idle", "blend": {"type": "1d", "parameter": "Rate", "motions": [
      {"clip": "walk", "threshold": 0}, {"clip": "lean", "threshold": 1}]}}]}]})";
  Animator& a = Rig(blend, "A");
  Animator& mixed = Rig(blend, "Mixed");
  Animator& lean = Rig(blend, "Lean");
  mixed.SetFloat("Rate", 0.3f);
  lean.SetFloat("Rate", 1.0f);
  auto same = [](Animator& x, Animator& y) {
    for (const HumanBone b : {HumanBone::Hips, HumanBone::Spine}) {
      if (!SameBits(x.GetBoneTransform(b)->LocalRotation(), y.GetBoneTransform(b)->LocalRotation())) return false;
      if (std::memcmp(x.BonePose(b), y.BonePose(b), sizeof(SlotValue)) != 0) return false;
    }
    return true;
  };
  const float steps[] = {0.07f, 0.05f, 0.11f, 0.05f, 0.09f, 0.05f, 0.13f, 0.05f};
  for (int i = 0; i < 8; ++i) {
    if (i == 3) a.SetFloat("Rate", 0.3f);
    if (i == 5) a.SetFloat("Rate", 1.0f);
    for (Animator* x : {&a, &mixed, &lean}) x->Update(steps[i]);
    if (i >= 3 && i < 5) {
      EXPECT_TRUE(same(a, mixed)) << i;
    } else if (i >= 5) {
      EXPECT_TRUE(same(a, lean)) << i;
    }
  }
}

TEST_F(AnimStillTracks, ADestroyedBoneIsNoLongerWrittenAndARebindWritesTheNewOnes) {
  Animator& a = Rig(kWalkTurn);
  a.Update(0.05f);
  a.Update(0.05f);
  // The arm goes (and its children with it); what is built after it is not written to.
  world.Destroy(a.GetBoneTransform(HumanBone::RightUpperArm)->gameObject());
  world.Frame(0.05f);
  EXPECT_EQ(a.GetBoneTransform(HumanBone::RightUpperArm), nullptr);
  std::vector<GameObject*> later;
  for (int i = 0; i < 8; ++i) later.push_back(&world.CreateObject("Later"));
  a.Update(0.05f);
  for (GameObject* o : later) EXPECT_TRUE(SameBits(o->transform().LocalRotation(), Quat(1, 0, 0, 0)));
  // The spine moves on; a spine moved under another object and bound again is the one written.
  Transform& oldSpine = *a.GetBoneTransform(HumanBone::Spine);
  GameObject& other = world.CreateObject("Other");
  GameObject& spine = world.CreateObject("Spine", &other.transform());
  world.Destroy(oldSpine.gameObject());
  world.Frame(0.0f);
  a.Rebind();
  ASSERT_EQ(a.GetBoneTransform(HumanBone::Spine), nullptr);  // not under the animator: not found
  spine.transform().SetParent(a.GetBoneTransform(HumanBone::Hips));
  a.Rebind();
  ASSERT_EQ(a.GetBoneTransform(HumanBone::Spine), &spine.transform());
  const Quat before = spine.transform().LocalRotation();
  a.Update(0.05f);
  EXPECT_FALSE(SameBits(spine.transform().LocalRotation(), before));
}

}  // namespace
}  // namespace engine::testing_anim
