// The pose: key frames sampled onto the bones, blends mixing clip poses, crossfades, upper layers
// with masks, animated paths, and the humanoid bone lookup through an avatar.
#include "anim_fixture.h"
#include "engine/animation/clip_player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace engine::testing_anim {
namespace {

// The turn about the vertical axis, in degrees. The clips that use it turn their bones about that
// axis alone, so the angle can be compared directly with the numbers in their keys.
float Yaw(const Quat& q) { return EulerFromQuat(q).y; }

// Supplies the clips that the pose tests and the blend table share. Their angles are picked so
// that a mix of two or four of them gives a number that is easy to work out.
class AnimPose : public AnimTest {
 protected:
  void SetUp() override {
    // Overriding SetUp replaces the base version, so it has to be called by hand, and before any
    // clip is added.
    AnimTest::SetUp();
    // Hips turned by a fixed yaw, and a swing from 0 to 90 degrees over a second.
    for (int deg : {0, 40, 60, 90}) {
      // A single key at time 0 makes the pose constant: hips40 gives a yaw of 40 at whatever
      // moment it is sampled. A blend test can then update by any amount and see the weights
      // alone.
      AddClip("hips" + std::to_string(deg),
              "{\"length\": 1, \"loop\": true, \"bones\": {\"Hips\": {\"rotation\": "
              "[[0, [0, " +
                  std::to_string(deg) + ", 0]]]}}}");
    }
    // One-shot and linear, so half a second gives a yaw of 45 and a head height of 0.75, halfway
    // from 0.5 to 1. The hips have rotation keys only, which lets the tests check that their
    // position is left at rest.
    AddClip("swing", R"({"length": 1, "bones": {"Hips": {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
                                                 "Head": {"rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]],
                                                          "position": [[0, [0, 0.5, 0]], [1, [0, 1, 0]]]}}})");
    // Shares the head's rotation with "swing" but leaves out the head's position and the hips
    // altogether. The tests on rest values and on layer masks depend on these gaps.
    AddClip("arm", R"({"length": 1, "loop": true, "bones": {"RightUpperArm": {"rotation": [[0, [0, 0, 80]]]},
                                                            "Head": {"rotation": [[0, [0, 30, 0]]]}}})");
    // Step keys do not mix: the needle stays at 10 degrees until 0.5 s and then jumps to 20.
    AddClip("needle", R"({"length": 1, "loop": true, "interpolation": "step",
                          "tracks": [{"path": "Gauge/Needle", "rotation": [[0, [0, 0, 10]], [0.5, [0, 0, 20]]],
                                      "scale": [[0, [2, 2, 2]]]}]})");
  }
  // Reads the transform, so it shows the pose of the latest Update. The bone is used without a
  // null check, so the animator needs a rig that has hips.
  float HipsYaw(Animator& a) { return Yaw(a.GetBoneTransform(HumanBone::Hips)->LocalRotation()); }
};

TEST_F(AnimPose, KeysAreSampledOntoTheBonesAndUnkeyedChannelsKeepTheRestPose) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "S", "clip": "swing"}]}]})");
  // The first update also enters the default state, so no Play is needed before it.
  a.Update(0.5f);
  Transform* head = a.GetBoneTransform(HumanBone::Head);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->gameObject().Name(), "Head");
  EXPECT_NEAR(Yaw(head->LocalRotation()), 45.0f, 1e-3f);
  EXPECT_NEAR(head->LocalPosition().y, 0.75f, 1e-5f);
  // The hips key no position: the rig's own bone offset stays.
  EXPECT_NEAR(a.GetBoneTransform(HumanBone::Hips)->LocalPosition().y, 0.1f, 1e-6f);
  // The animator's own copy of the pose has to agree with what it wrote to the transform.
  EXPECT_NEAR(Yaw(a.BonePose(HumanBone::Head)->rotation), 45.0f, 1e-3f);
  a.Update(1.0f);  // a one-shot clip holds its last key
  EXPECT_NEAR(Yaw(head->LocalRotation()), 90.0f, 1e-3f);
}

TEST_F(AnimPose, ABoneAStateKeysOnFewerChannelsThanAnotherStartsFromTheRestPoseAndRebindRenewsIt) {
  Animator& a = Rig(R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "swing"},
                                                               {"name": "B", "clip": "arm"}]}]})");
  Transform& head = *a.GetBoneTransform(HumanBone::Head);
  // Copied before the first update, since the clip then overwrites the head's position.
  const Vec3 rest = head.LocalPosition();
  a.Update(1.0f);
  EXPECT_NEAR(head.LocalPosition().y, 1.0f, 1e-6f);
  // The arm clip keys the head's rotation only: its position is the rest pose again.
  a.Play("B");
  // Play is only a request, and this update carries it out. There is no crossfade, so the pose
  // comes from "B" alone and the rest position can be compared exactly.
  a.Update(0.1f);
  EXPECT_EQ(head.LocalPosition(), rest);
  EXPECT_NEAR(Yaw(head.LocalRotation()), 30.0f, 1e-3f);
  // The hips' position no clip keys: after a Rebind the pose holds the new rest value.
  Transform& hips = *a.GetBoneTransform(HumanBone::Hips);
  // The new value has to be in place before Rebind, which takes the rest pose from the transforms
  // as they stand. Moved afterwards, the hips would be put back to the earlier rest value by the
  // next update.
  hips.SetLocalPosition(Vec3(0.0f, 0.4f, 0.0f));
  a.Rebind();
  a.Play("A");
  a.Update(0.5f);
  EXPECT_EQ(a.BonePose(HumanBone::Hips)->position, Vec3(0.0f, 0.4f, 0.0f));
  EXPECT_EQ(hips.LocalPosition(), Vec3(0.0f, 0.4f, 0.0f));
  EXPECT_EQ(a.BonePose(HumanBone::Head)->position.y, head.LocalPosition().y);
}

// One row of the blend table: a blend tree, the parameter values to feed it and the hip yaw in
// degrees that must come out.
struct BlendCase {
  const char* name;
  const char* blend;
  const char* params;  // "; "-separated steps
  float hipsYaw;
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// Deriving from AnimPose brings in its clips and HipsYaw; the row comes in beside them as the
// parameter.
class AnimBlends : public AnimPose, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(AnimBlends, MixClipPoses) {
  const BlendCase& c = GetParam();
  // The row's tree is spliced in as the only state of the only layer, so no transition or second
  // layer can affect the result.
  Animator& a =
      Rig(std::string(R"({"parameters": [{"name": "IdleRate", "type": "float"}, {"name": "IdleType", "type": "float"}],
    "layers": [{"name": "Base", "states": [{"name": "Idle", "blend": )") +
          c.blend + "}]}]}");
  // A refused tree would leave no controller. Stopping here shows that plainly, where going on
  // would give a wrong angle.
  ASSERT_TRUE(a.Controller());
  Act(a, c.params);
  a.Update(0.1f);
  // Rotations mix by normalized lerp: exact at the ends and for even pairs, near elsewhere.
  EXPECT_NEAR(HipsYaw(a), c.hipsYaw, 0.5f);
}

const char* const k1D = R"({"type": "1d", "parameter": "IdleRate", "motions": [
  {"clip": "hips0", "threshold": 0}, {"clip": "hips40", "threshold": 1}, {"clip": "hips90", "threshold": 2}]})";
// The four motions sit on the corners of a square. In the middle each weighs a quarter, (0 + 40 +
// 60 + 90) / 4 = 47.5; halfway along the lower edge only the first two count, which gives 20.
const char* const k2D = R"({"type": "2d", "parameters": ["IdleRate", "IdleType"], "motions": [
  {"clip": "hips0", "position": [0, 0]}, {"clip": "hips40", "position": [1, 0]},
  {"clip": "hips60", "position": [0, 1]}, {"clip": "hips90", "position": [1, 1]}]})";
// Each motion has its own parameter as its weight. Two halves give 20 + 45 = 65. With IdleRate
// alone at 0.5 the other half falls to the rest pose, whose yaw is 0, and the result is 20.
const char* const kDirect = R"({"type": "direct", "motions": [
  {"clip": "hips40", "parameter": "IdleRate"}, {"clip": "hips90", "parameter": "IdleType"}]})";

INSTANTIATE_TEST_SUITE_P(
    Table, AnimBlends,
    ::testing::Values(
        BlendCase{"1d_below_the_first_threshold", k1D, "float IdleRate -1", 0.0f},
        BlendCase{"1d_on_a_threshold", k1D, "float IdleRate 1", 40.0f},
        BlendCase{"1d_between_thresholds", k1D, "float IdleRate 0.5", 20.0f},
        BlendCase{"1d_between_the_upper_pair", k1D, "float IdleRate 1.5", 65.0f},
        BlendCase{"1d_above_the_last", k1D, "float IdleRate 5", 90.0f},
        BlendCase{"2d_on_each_corner", k2D, "float IdleRate 0; float IdleType 1", 60.0f},
        BlendCase{"2d_on_another_corner", k2D, "float IdleRate 1; float IdleType 1", 90.0f},
        BlendCase{"2d_half_way_along_an_edge", k2D, "float IdleRate 0.5; float IdleType 0", 20.0f},
        BlendCase{"2d_in_the_middle", k2D, "float IdleRate 0.5; float IdleType 0.5", 47.5f},
        BlendCase{"direct_weights_add_up_to_one", kDirect, "float IdleRate 0.5; float IdleType 0.5", 65.0f},
        BlendCase{"direct_leaves_the_rest_pose_for_what_is_missing", kDirect, "float IdleRate 0.5", 20.0f}),
    [](const ::testing::TestParamInfo<BlendCase>& i) { return std::string(i.param.name); });

TEST_F(AnimPose, ACrossfadeMixesFromTheSourcePoseToTheDestination) {
  Animator& a = Rig(R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "Hurt", "type": "trigger"}],
    "layers": [{"name": "Base", "anyState": [{"to": "C", "conditions": [{"if": "Hurt"}], "duration": 1}],
    "states": [{"name": "A", "clip": "hips0", "transitions": [{"to": "B", "conditions": [{"if": "Go"}], "duration": 1}]},
               {"name": "B", "clip": "hips90"}, {"name": "C", "clip": "hips0"}]}]})");
  a.SetTrigger("Go");
  // An update of zero seconds takes the transition without using up its duration, so the 0.5 s
  // that follow are exactly half of the crossfade.
  a.Update(0.0f);
  a.Update(0.5f);
  EXPECT_NEAR(HipsYaw(a), 45.0f, 0.05f);
  // Interrupted half-way, the new crossfade starts from the pose shown (45), not from B's.
  a.SetTrigger("Hurt");
  // Again begun without spending time. Halfway from the shown 45 to the 0 of "C" is 22.5; starting
  // from B's own 90 would give 45.
  a.Update(0.0f);
  a.Update(0.5f);
  EXPECT_NEAR(HipsYaw(a), 22.5f, 0.05f);
}

TEST_F(AnimPose, AnUpperLayerOverridesOnlyTheBonesOfItsMaskThatItsClipsKey) {
  // The hips are in the mask on purpose: they show that being in the mask is not enough when the
  // layer's clip has no keys for the bone.
  Animator& a = Rig(R"({"layers": [
    {"name": "Base", "states": [{"name": "S", "clip": "swing"}]},
    {"name": "Arms", "weight": 1, "mask": ["RightUpperArm", "RightLowerArm", "Hips"], "states": [{"name": "Wave", "clip": "arm"}]}]})");
  a.Update(1.0f);
  EXPECT_NEAR(EulerFromQuat(a.GetBoneTransform(HumanBone::RightUpperArm)->LocalRotation()).z, 80.0f, 1e-3f);
  EXPECT_NEAR(Yaw(a.GetBoneTransform(HumanBone::Head)->LocalRotation()), 90.0f, 1e-3f);  // not in the mask
  EXPECT_NEAR(HipsYaw(a), 90.0f, 1e-3f);  // in the mask, but the arm clip keys no hips
  // At half weight the layer goes halfway from the pose below it, 0 for this arm, to its own 80,
  // which gives 40. The update of zero seconds works the pose out again without moving time on.
  a.SetLayerWeight(1, 0.5f);
  a.Update(0.0f);
  EXPECT_NEAR(EulerFromQuat(a.GetBoneTransform(HumanBone::RightUpperArm)->LocalRotation()).z, 40.0f, 1e-3f);
}

TEST_F(AnimPose, PathTracksAnimateObjectsUnderTheAnimator) {
  // The rig comes first without a controller, so that Gauge and Needle exist by the time a
  // controller with a track for "Gauge/Needle" is set.
  Animator& a = Rig("");
  GameObject& gauge = world.CreateObject("Gauge", &a.transform());
  GameObject& needle = world.CreateObject("Needle", &gauge.transform());
  a.SetController(Controller(R"({"layers": [{"name": "Base", "states": [{"name": "Swing", "clip": "needle"}]}]})"));
  a.Update(0.25f);
  EXPECT_NEAR(EulerFromQuat(needle.transform().LocalRotation()).z, 10.0f, 1e-3f);  // step keys hold
  EXPECT_EQ(needle.transform().LocalScale(), Vec3(2.0f));
  // 0.25 + 0.5 = 0.75 s, past the second key at 0.5 s.
  a.Update(0.5f);
  EXPECT_NEAR(EulerFromQuat(needle.transform().LocalRotation()).z, 20.0f, 1e-3f);
}

TEST_F(AnimPose, ClipsAnimateInterfaceValuesAndBlendThemLikeTransforms) {
  // A property without a path belongs to the animator's own object, and "Bar" is looked up below
  // it. The curves run in opposite directions, so a mix-up of the two would show at either end,
  // though not in the middle.
  AddClip("fadeIn", R"({"length": 1, "properties": [{"property": "CanvasGroup.alpha", "keys": [[0, 0], [1, 1]]},
    {"path": "Bar", "property": "Image.fillAmount", "keys": [[0, 1], [1, 0]]}]})");
  AddPlainClip("still", 1.0f, true);
  GameObject& text = world.CreateObject("ComboText");
  CanvasGroup& group = text.AddComponent<CanvasGroup>();
  Image& bar = world.CreateObject("Bar", &text.transform()).AddComponent<Image>();
  group.alpha = 0.8f;  // the rest value, for clips that do not key it
  Animator& a = text.AddComponent<Animator>();
  a.SetController(
      Controller(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "Base", "states": [
    {"name": "Pop", "clip": "fadeIn", "transitions": [{"to": "Rest", "conditions": [{"if": "Go"}], "duration": 1}]},
    {"name": "Rest", "clip": "still"}]}]})"));
  a.Update(0.5f);
  EXPECT_FLOAT_EQ(group.alpha, 0.5f);
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.5f);
  a.SetTrigger("Go");
  // Starts the crossfade with fadeIn at 0.5 s. The source keeps playing while it fades, so half a
  // second later it has reached 1.0 and the mix is (1.0 + 0.8) / 2 = 0.9.
  a.Update(0.0f);
  a.Update(0.5f);  // half-way from the clip's 1.0 (its end) to the rest value 0.8
  EXPECT_NEAR(group.alpha, 0.9f, 1e-5f);
  // The clip player plays the same clip straight onto the values.
  ClipPlayer& p = text.AddComponent<ClipPlayer>();
  // With the animator off, the clip player is the only one writing to these values.
  a.SetEnabled(false);
  // Play shows the first keys at once: the values are checked with no frame in between.
  p.Play(clips["fadeIn"]);
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
  EXPECT_FLOAT_EQ(bar.fillAmount, 1.0f);
}

TEST_F(AnimPose, AnAvatarNamesBonePathsAndRebindFollowsMovedChildren) {
  GameObject& actor = world.CreateObject("Actor");
  Animator& a = actor.AddComponent<Animator>();
  // Without an avatar there are no bone paths, so the lookup gives null.
  EXPECT_EQ(a.GetBoneTransform(HumanBone::Head), nullptr);
  Animator& fighter = Rig("");
  auto avatar = std::make_shared<AvatarDef>();
  // The list is indexed by the bone's enum value, and each path starts below the animator's
  // object. Bones left without a path stay unknown to this avatar.
  avatar->paths[int(HumanBone::Hips)] = "Hips";
  avatar->paths[int(HumanBone::Head)] = "Hips/Spine/Chest/UpperChest/Neck/Head";
  // Borrow the fighter's body: its avatar, its children moved under the actor, then a rebind.
  a.SetAvatar(avatar);
  // Moving the hips takes the whole chain below them along. The avatar was set while the actor had
  // no children, so the bones can only be found by the Rebind that follows.
  fighter.GetBoneTransform(HumanBone::Hips)->SetParent(&actor.transform(), false);
  a.Rebind();
  ASSERT_TRUE(a.GetBoneTransform(HumanBone::Head));
  EXPECT_TRUE(a.GetBoneTransform(HumanBone::Head)->IsChildOf(actor.transform()));
  EXPECT_EQ(a.GetBoneTransform(HumanBone::LeftHand), nullptr);  // not in this avatar
  EXPECT_EQ(HumanBoneFromName("LeftUpperLeg"), HumanBone::LeftUpperLeg);
  // An unknown name gives None, so a caller can tell it apart from a real bone.
  EXPECT_EQ(HumanBoneFromName("Tail"), HumanBone::None);
}

}  // namespace
}  // namespace engine::testing_anim
