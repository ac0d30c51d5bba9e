// Virtual cameras: which rig is live, where framing puts the camera (checked through the real
// Camera's projection), group framing, blends, shakes as offsets, and rigs from content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/camera_rig/camera_brain.h"
#include "engine/camera_rig/target_group.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60;

struct Scene {
  World world;
  GameObject& cameraObject = world.CreateObject("Main Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  CameraBrain& brain = cameraObject.AddComponent<CameraBrain>();

  Scene() {
    world.GetSystem<RenderSystem>().SetOutputSize(1080, 1920);
    brain.blendSeconds = 0.0f;
  }
  CameraRig& Rig(const char* name, int priority, Vec3 position = Vec3(0.0f)) {
    GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    auto& rig = o.AddComponent<CameraRig>();
    rig.priority = priority;
    return rig;
  }
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrame);
  }
  Vec3 At() const { return cameraObject.transform().Position(); }
};

TEST(CameraBrain, TheHighestPriorityEnabledRigIsLiveAndTheLatestEnabledWinsATie) {
  Scene s;
  s.Run();
  EXPECT_EQ(s.At(), Vec3(0.0f));  // no rig: the camera stays
  CameraRig& a = s.Rig("A", 10, {1, 0, 0});
  CameraRig& b = s.Rig("B", 20, {2, 0, 0});
  CameraRig& c = s.Rig("C", 20, {3, 0, 0});
  CameraRig& low = s.Rig("Low", 5, {4, 0, 0});
  struct Step {
    const char* what;
    std::function<void()> change;
    CameraRig* live;
  } const steps[] = {
      {"equal priorities: the one enabled last", [] {}, &c},
      {"the live one disabled", [&] { c.SetEnabled(false); }, &b},
      {"enabled again it is the latest", [&] { c.SetEnabled(true); }, &c},
      {"its object deactivated", [&] { c.gameObject().SetActive(false); }, &b},
      {"a priority raised", [&] { a.priority = 2147483647; }, &a},
      {"and set back to 0", [&] { a.priority = 0; }, &b},
      {"a lower one is never chosen over a higher", [&] { low.SetEnabled(false), low.SetEnabled(true); }, &b},
      {"a destroyed rig is gone", [&] { s.world.Destroy(b.gameObject()); }, &low},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    s.Run(2);
    EXPECT_EQ(s.brain.LiveRig(), step.live);
    EXPECT_TRUE(step.live->IsLive());
    EXPECT_EQ(s.At(), step.live->transform().Position());
  }
  EXPECT_FALSE(a.IsLive());
}

TEST(CameraRig, FramingPutsTheTargetAtItsScreenPointAndDistance) {
  struct Case {
    const char* name;
    Vec3 angles;
    float distance, screenX, screenY;
  } const cases[] = {
      {"centred, looking ahead", {0, 0, 0}, 6.0f, 0.5f, 0.5f},
      {"the fight camera: target left of centre", {10, 120, 0}, 6.0f, 0.3f, 0.5f},
      {"the knock-out camera", {15, 155, 0}, 5.0f, 0.45f, 0.78f},
      {"a corner", {-20, 300, 0}, 3.0f, 0.1f, 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    GameObject& fighter = s.world.CreateObject("Fighter");
    fighter.transform().SetPosition({1.0f, 0.5f, -2.0f});
    CameraRig& rig = s.Rig("Rig", 10);
    rig.transform().SetEulerAngles(c.angles);
    rig.SetFollow(&fighter.transform());
    rig.cameraDistance = c.distance;
    rig.screenX = c.screenX;
    rig.screenY = c.screenY;
    s.Run();
    const Vec3 v = s.camera.WorldToViewportPoint(fighter.transform().Position());
    EXPECT_NEAR(v.x, c.screenX, 1e-4f);
    EXPECT_NEAR(v.y, 1.0f - c.screenY, 1e-4f);  // viewport y runs up, screen y down
    EXPECT_NEAR(v.z, c.distance, 1e-4f);
    EXPECT_NEAR(glm::dot(s.cameraObject.transform().Rotation(), rig.transform().Rotation()), 1.0f, 1e-5f);
    // It keeps following.
    fighter.transform().Translate({0.5f, 0.0f, 1.0f});
    s.Run();
    EXPECT_NEAR(s.camera.WorldToViewportPoint(fighter.transform().Position()).x, c.screenX, 1e-4f);
  }
}

TEST(CameraRig, AFollowedGroupIsFramedByItsBoundsAndWeights) {
  Scene s;
  GameObject& groupObject = s.world.CreateObject("Group");
  auto& group = groupObject.AddComponent<CameraTargetGroup>();
  GameObject& p = s.world.CreateObject("PlayerHead");
  GameObject& o = s.world.CreateObject("OpponentHead");
  p.transform().SetPosition({-3.0f, 1.6f, 0.0f});
  o.transform().SetPosition({3.0f, 1.6f, 0.0f});
  group.SetTarget(0, &p.transform());
  group.SetTarget(1, &o.transform());
  ASSERT_EQ(group.members.size(), 2u);
  CameraRig& rig = s.Rig("Rig", 10);
  rig.SetFollow(&groupObject.transform());
  rig.cameraDistance = 1.0f;
  rig.groupFramingSize = 0.8f;
  s.Run();
  // Both heads and their radius in view, centred between them: the front face of the bounds (the
  // nearest the spheres come) fills 80% of the view's width, the tighter side in portrait.
  const Vec3 front(0.0f, 0.0f, -0.5f);
  const Vec3 left = s.camera.WorldToViewportPoint(p.transform().Position() - Vec3(0.5f, 0, 0) + front);
  const Vec3 right = s.camera.WorldToViewportPoint(o.transform().Position() + Vec3(0.5f, 0, 0) + front);
  EXPECT_NEAR(left.x, 0.1f, 1e-3f);
  EXPECT_NEAR(right.x, 0.9f, 1e-3f);
  EXPECT_NEAR(left.y, 0.5f, 1e-3f);
  EXPECT_GT(s.camera.WorldToViewportPoint(p.transform().Position() - Vec3(0.5f, 0, 0)).x, 0.1f);

  // Half a weight pulls the opponent half-way to the weighted average and halves its radius.
  group.members[1].weight = 0.5f;
  s.Run();
  const Vec3 average = (p.transform().Position() + o.transform().Position() * 0.5f) / 1.5f;
  const Vec3 pulled = average + (o.transform().Position() - average) * 0.5f;
  EXPECT_NEAR(s.camera.WorldToViewportPoint(pulled + Vec3(0.25f, 0, 0) + front).x, 0.9f, 1e-3f);
  EXPECT_NEAR(s.camera.WorldToViewportPoint(p.transform().Position() - Vec3(0.5f, 0, 0) + front).x, 0.1f, 1e-3f);

  // Close together, the rig does not come nearer than its camera distance; a lost member drops out.
  group.members[1].weight = 1.0f;
  rig.cameraDistance = 20.0f;
  o.SetActive(false);
  s.Run();
  EXPECT_NEAR(s.camera.WorldToViewportPoint(p.transform().Position()).z, 20.0f, 1e-3f);
  EXPECT_NEAR(s.camera.WorldToViewportPoint(p.transform().Position()).x, 0.5f, 1e-4f);
}

// The rig keeps the followed object's group between frames: a group added to it later, one
// destroyed, and a new follow target are all seen the next frame.
TEST(CameraRig, AGroupAddedToOrRemovedFromTheFollowedObjectIsSeen) {
  Scene s;
  GameObject& target = s.world.CreateObject("Target");
  GameObject& head = s.world.CreateObject("Head");
  head.transform().SetPosition({4.0f, 0.0f, 0.0f});
  CameraRig& rig = s.Rig("Rig", 10);
  rig.SetFollow(&target.transform());
  s.Run();
  const Vec3 alone = s.At();
  EXPECT_NEAR(alone.x, 0.0f, 1e-4f);  // frames the target itself
  auto& group = target.AddComponent<CameraTargetGroup>();
  group.SetTarget(0, &head.transform());
  s.Run();
  EXPECT_NEAR(s.At().x, 4.0f, 1e-4f);  // frames the group's member
  s.world.Destroy(group);
  s.Run();  // the group goes at the end of this frame
  s.Run();
  EXPECT_NEAR(s.At().x, alone.x, 1e-4f);
  GameObject& other = s.world.CreateObject("Other");
  auto& otherGroup = other.AddComponent<CameraTargetGroup>();
  otherGroup.SetTarget(0, &head.transform());
  rig.SetFollow(&other.transform());
  s.Run();
  EXPECT_NEAR(s.At().x, 4.0f, 1e-4f);
}

TEST(CameraBrain, BlendsEaseToTheNewRigAndArriveOnTime) {
  Scene s;
  s.brain.blendSeconds = 0.5f;
  s.brain.blendEase = BlendEase::Linear;
  CameraRig& a = s.Rig("A", 10, {0, 0, 0});
  s.Run();
  EXPECT_EQ(s.At(), Vec3(0.0f));  // the first rig is cut to, not blended from nowhere
  CameraRig& b = s.Rig("B", 20, {6, 0, 0});
  b.transform().SetEulerAngles({0, 90, 0});
  s.Run(15);  // 0.25 s
  EXPECT_TRUE(s.brain.IsBlending());
  EXPECT_NEAR(s.At().x, 3.0f, 1e-3f);
  EXPECT_NEAR(glm::angle(s.cameraObject.transform().Rotation()), glm::radians(45.0f), 1e-3f);
  s.Run(15);
  EXPECT_FALSE(s.brain.IsBlending());
  EXPECT_NEAR(s.At().x, 6.0f, 1e-5f);

  // Ease in-out: slow start, half-way at half time.
  s.brain.blendEase = BlendEase::EaseInOut;
  b.SetEnabled(false);
  s.Run(3);
  EXPECT_GT(s.At().x, 5.8f);
  s.Run(12);
  EXPECT_NEAR(s.At().x, 3.0f, 1e-3f);
  // Interrupted: starts again from where the camera stands, without a jump.
  const float before = s.At().x;
  b.SetEnabled(true);
  s.Run();
  EXPECT_NEAR(s.At().x, before, 0.05f);
  s.Run(30);
  EXPECT_NEAR(s.At().x, 6.0f, 1e-5f);
  (void)a;

  // In slow motion a blend takes longer, unless the brain ignores the time scale.
  b.SetEnabled(false);
  s.world.time().timeScale = 0.5f;
  s.Run(30);
  EXPECT_TRUE(s.brain.IsBlending());
  s.brain.ignoreTimeScale = true;
  b.SetEnabled(true);
  s.Run(30);
  EXPECT_FALSE(s.brain.IsBlending());
  EXPECT_NEAR(s.At().x, 6.0f, 1e-5f);
}

TEST(CameraBrain, WithoutACameraTheBrainsOwnLensFrames) {
  World world;
  GameObject& cam = world.CreateObject("Cam");
  auto& brain = cam.AddComponent<CameraBrain>();
  brain.fieldOfView = 90.0f;
  brain.aspect = 1.0f;
  GameObject& target = world.CreateObject("T");
  auto& rig = world.CreateObject("Rig").AddComponent<CameraRig>();
  rig.SetFollow(&target.transform());
  rig.cameraDistance = 2.0f;
  rig.screenX = 1.0f;  // the right edge: half-width is 2 m at 2 m with 90 degrees
  world.Frame(kFrame);
  EXPECT_NEAR(cam.transform().Position().x, -2.0f, 1e-5f);
  EXPECT_NEAR(cam.transform().Position().z, -2.0f, 1e-5f);
}

TEST(CameraRig, AShakeIsTheRigObjectMovingAroundItsRestAndDampingSmoothsFollowing) {
  Scene s;
  GameObject& target = s.world.CreateObject("T");
  CameraRig& rig = s.Rig("Rig", 10);
  rig.transform().SetEulerAngles({0, 90, 0});  // looking along +X: its right is -Z
  rig.SetFollow(&target.transform());
  s.Run();
  const Vec3 rest = s.At();
  rig.transform().SetLocalPosition({0.1f, -0.05f, 0.0f});  // a key of a shake clip
  s.Run();
  EXPECT_NEAR(glm::length(s.At() - (rest + Vec3(0.0f, -0.05f, -0.1f))), 0.0f, 1e-5f);
  rig.transform().SetLocalPosition(Vec3(0.0f));
  s.Run();
  EXPECT_NEAR(glm::length(s.At() - rest), 0.0f, 1e-5f);

  rig.damping = 0.5f;
  s.Run();  // damping takes hold where the target is
  target.transform().Translate({0.0f, 0.0f, 2.0f});
  s.Run();
  const float moved = rest.z + 2.0f - s.At().z;
  EXPECT_GT(moved, 1.0f);  // lags behind
  s.Run(30);               // 0.5 s: about 95% of the way
  EXPECT_NEAR(s.At().z, rest.z + 2.0f, 0.12f);
  s.Run(120);
  EXPECT_NEAR(s.At().z, rest.z + 2.0f, 1e-3f);
}

TEST(CameraRig, RigsGroupsAndTheBrainComeFromContent) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "content/scenes");
  std::ofstream(dir / "content/scenes/Arena.json") << R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "CameraBrain", "blendSeconds": 0.2, "blendEase": 1, "aspect": 1.0}]},
    {"name": "Fighter", "position": [0, 0, 4]},
    {"name": "Heads", "components": [{"type": "CameraTargetGroup",
        "members": [{"target": "Fighter", "weight": 1, "radius": 0.3}]}]},
    {"name": "PlayerCam", "components": [{"type": "CameraRig", "priority": 10, "follow": "Fighter",
        "cameraDistance": 6, "screenX": 0.5, "screenY": 0.5}]},
    {"name": "DeadCam", "components": [{"type": "CameraRig", "priority": 0, "follow": "Heads"}]}]})";
  World world(WorldOptions{dir / "content"});
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  world.Frame(kFrame);
  auto* brain = world.Find("Main Camera")->GetComponent<CameraBrain>();
  EXPECT_EQ(brain->LiveRig(), world.Find("PlayerCam")->GetComponent<CameraRig>());
  EXPECT_NEAR(world.Find("Main Camera")->transform().Position().z, -2.0f, 1e-5f);
  EXPECT_EQ(world.Find("Heads")->GetComponent<CameraTargetGroup>()->members[0].target.Get(), world.Find("Fighter"));
  world.Find("DeadCam")->GetComponent<CameraRig>()->priority = 2147483647;
  world.Frame(kFrame);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_EQ(brain->LiveRig(), world.Find("DeadCam")->GetComponent<CameraRig>());
}

}  // namespace
}  // namespace engine
