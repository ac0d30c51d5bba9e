// The teddy toy in its own scene, driven with the keys on the headless clock: it walks where it
// faces, an obstacle knocks it over until its animation hands the controls back, a spring throws it
// fast enough to go limp as a ragdoll (the camera then follows its pelvis), and P stands it up again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "game/game.h"
#include "game/presentation/teddy3d.h"
#include "game_run.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class TeddyToy : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStaticState();
    world = std::make_unique<engine::World>(engine::WorldOptions{"", 3});
    StartOptions options;
    options.store = &store;
    options.saveFolder = dir.Path();
    options.scene = "TeddyToy";
    ASSERT_TRUE(game::Start(*world, options));
    Frames(2);
    engine::GameObject* root = world->Find("Teddy");
    ASSERT_TRUE(root);
    teddy = root->GetComponent<Teddy3d>();
    body = root->GetComponent<engine::Rigidbody>();
    doll = root->GetComponent<engine::Ragdoll>();
    ASSERT_TRUE(teddy && body && doll);
  }
  void TearDown() override {
    world.reset();
    ResetStaticState();
  }
  void Frames(int n) { clock.Run(*world, n); }
  void Key(engine::Key key, bool down) { world->GetSystem<engine::InputSystem>().FeedKey(key, down); }
  // Holds a key for some frames. Keys reach the physics steps of the frame after they are fed, and
  // a 60 Hz frame may run no 50 Hz step: two more frames make sure a step saw the key.
  void Press(engine::Key key, int frames) {
    Key(key, true);
    Frames(frames);
    Key(key, false);
    Frames(2);
  }
  engine::Vec3 Position() const { return body->transform().Position(); }
  engine::Transform& Pelvis() const { return *doll->Bone(0); }
  engine::Vec3 Camera() const { return world->Find("Main Camera")->transform().Position(); }
  bool Standing() const {
    return !doll->IsSimulated() && !CameraTeddy3d::dead && !body->isKinematic &&
           teddy->GetComponent<engine::Animator>()->IsActiveAndEnabled() &&
           teddy->GetComponent<engine::Collider>()->IsActiveAndEnabled();
  }
  // Puts the standing teddy somewhere, facing +z, at rest.
  void Place(engine::Vec3 at) {
    body->SetPosition(at);
    body->SetRotation(engine::Quat(1, 0, 0, 0));
    body->SetVelocity(engine::Vec3(0.0f));
  }

  testsupport::TempDir dir;
  engine::MemoryStore store;
  std::unique_ptr<engine::World> world;
  platform::headless::HeadlessClock clock;
  Teddy3d* teddy = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::Ragdoll* doll = nullptr;
};

TEST_F(TeddyToy, TheSceneBuildsTheTeddyWithItsElevenJointedBonesAtRest) {
  EXPECT_EQ(doll->BoneCount(), Teddy3d::kBoneCount);
  for (int i = 0; i < Teddy3d::kBoneCount; ++i) EXPECT_TRUE(teddy->BodyBones[size_t(i)]) << Teddy3d::kBonePaths[i];
  EXPECT_EQ(world->GetSystem<engine::Physics>().JointCount(), Teddy3d::kBoneCount - 1) << "every bone but the pelvis";
  EXPECT_TRUE(Standing());
  EXPECT_TRUE(teddy->active);
  Frames(60);
  EXPECT_TRUE(teddy->gr) << "on the ground";
  EXPECT_NEAR(Position().y, 0.0f, 0.05f);
  EXPECT_NEAR(glm::length(Camera() - (Position() + engine::Vec3(0, 2, 5))), 0.0f, 1e-3f) << "the camera follows";
}

TEST_F(TeddyToy, WRunsWhereItFacesAndShiftWalks) {
  Frames(30);
  const engine::Vec3 start = Position();
  Press(engine::Key::W, 60);
  const engine::Vec3 ran = Position() - start;
  EXPECT_GT(ran.z, 3.0f) << "about 4 m/s along its facing (+z)";
  EXPECT_NEAR(ran.x, 0.0f, 0.05f);
  Frames(30);
  Key(engine::Key::LeftShift, true);
  const engine::Vec3 before = Position();
  Press(engine::Key::W, 60);
  Key(engine::Key::LeftShift, false);
  const float walked = glm::length(Position() - before);
  EXPECT_GT(walked, 0.6f);
  EXPECT_LT(walked, 1.5f) << "walking is slow";
  EXPECT_TRUE(Standing());
}

TEST_F(TeddyToy, OnTheRampWRunsUpTheSlopeNotIntoIt) {
  // At the foot of the ramp (rising 10 degrees towards -z), facing up it.
  body->SetPosition({0, 0.45f, -5.0f});
  body->SetRotation(engine::QuatFromEuler({0, 180, 0}));
  Frames(20);
  const engine::Vec3 start = Position();
  Press(engine::Key::W, 25);
  const engine::Vec3 moved = Position() - start;
  EXPECT_LT(moved.z, -1.0f);
  EXPECT_NEAR(moved.y / -moved.z, std::tan(glm::radians(10.0f)), 0.05f) << "along the slope";
  EXPECT_NEAR(teddy->forcedir.y, -std::sin(glm::radians(10.0f)), 0.02f) << "backwards along the slope, downhill";
}

TEST_F(TeddyToy, AJumpLeavesTheControlsOffUntilItsAnimationEnds) {
  Frames(30);
  Press(engine::Key::Space, 2);
  EXPECT_FALSE(teddy->active);
  EXPECT_GT(Position().y, 0.02f) << "off the ground";
  Frames(20);
  EXPECT_FALSE(teddy->active) << "still jumping";
  Frames(60);
  EXPECT_TRUE(teddy->active) << "the jump animation gave the controls back";
  EXPECT_TRUE(Standing());
}

TEST_F(TeddyToy, RunningIntoAnObstacleTaggedEnemyKnocksItOver) {
  // A few steps before the crate (at z 3.2), facing it.
  Place({2.6f, 0.02f, 1.0f});
  Frames(10);
  Key(engine::Key::W, true);
  for (int i = 0; i < 90 && teddy->active; ++i) Frames(1);
  Key(engine::Key::W, false);
  EXPECT_FALSE(teddy->active) << "bumped";
  Frames(1);
  EXPECT_LT(body->Velocity().z, -0.5f) << "thrown back, away from the crate";
  Frames(120);
  EXPECT_TRUE(teddy->active) << "the fall animation gave the controls back";
  EXPECT_TRUE(Standing()) << "knocked over is not a ragdoll";
  EXPECT_LT(Position().z, 2.6f);
}

TEST_F(TeddyToy, TooFastMakesARagdollThatKeepsItsSpeedAndPResetsIt) {
  // Onto the big spring: its throw is faster than the teddy can take.
  engine::GameObject* spring = world->Find("Spring Big");
  ASSERT_TRUE(spring);
  Place(spring->transform().Position() + engine::Vec3(0, 0.02f, 0));
  for (int i = 0; i < 10 && !doll->IsSimulated(); ++i) Frames(1);
  ASSERT_TRUE(doll->IsSimulated());
  EXPECT_TRUE(CameraTeddy3d::dead);
  EXPECT_FALSE(teddy->active);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(teddy->GetComponent<engine::Animator>()->IsActiveAndEnabled());
  EXPECT_FALSE(teddy->GetComponent<engine::Collider>()->IsActiveAndEnabled());
  EXPECT_GT(teddy->v3VelocityAUX.y, Teddy3d::kRagdollSpeed);
  Frames(1);
  EXPECT_GT(doll->BoneBody(0)->Velocity().y, 8.0f) << "the bones fly on with the teddy's speed";
  EXPECT_GT(Pelvis().Position().y, 1.0f);
  Frames(240);
  EXPECT_LT(Pelvis().Position().y, 0.5f) << "fallen back down, limp";
  EXPECT_TRUE(doll->IsSimulated()) << "only the reset leaves the ragdoll";
  EXPECT_NEAR(glm::length(Camera() - (Pelvis().Position() + engine::Vec3(0, 1.75f, 5))), 0.0f, 1e-3f)
      << "the camera follows the pelvis";

  Press(engine::Key::P, 1);
  EXPECT_TRUE(Standing());
  EXPECT_TRUE(teddy->active);
  EXPECT_NEAR(glm::length(Position() - engine::Vec3(0, 0.1f, 0)), 0.0f, 0.05f);
  Frames(30);
  EXPECT_NEAR(Pelvis().Position().y, Position().y + 0.52f, 0.06f) << "the bones are back in the teddy";
  EXPECT_NEAR(glm::length(Camera() - (Position() + engine::Vec3(0, 2, 5))), 0.0f, 1e-3f);
  Press(engine::Key::W, 30);
  EXPECT_GT(Position().z, 1.0f) << "and it runs again";
}

TEST_F(TeddyToy, RunningOntoTheBigSpringThrowsItIntoARagdollToo) {
  // The controls set the velocity at every step while W is held; the spring's throw still wins.
  Place(world->Find("Spring Big")->transform().Position() + engine::Vec3(0, 0.02f, -1.5f));
  Frames(5);
  Key(engine::Key::W, true);
  for (int i = 0; i < 90 && !doll->IsSimulated(); ++i) Frames(1);
  Key(engine::Key::W, false);
  EXPECT_TRUE(doll->IsSimulated());
  EXPECT_GT(teddy->v3VelocityAUX.y, 10.0f);
}

// The game itself, as a player starts it: the toy's scene by name, the keys by script, without a
// warning from start to end.
TEST(TeddyToyRun, TheGameStartsTheToyByNameAndDrivesItWithoutAWarning) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "s.json", R"({"actions": [
    {"frame": 10, "do": "keyDown", "key": "A"}, {"frame": 20, "do": "keyUp", "key": "A"},
    {"frame": 20, "do": "keyDown", "key": "W"}, {"frame": 90, "do": "keyUp", "key": "W"},
    {"frame": 150, "do": "keyDown", "key": "P"}, {"frame": 153, "do": "keyUp", "key": "P"},
    {"frame": 170, "do": "keyDown", "key": "Space"}, {"frame": 172, "do": "keyUp", "key": "Space"},
    {"frame": 240, "do": "end"}]})");
  const e2e::GameRun run = e2e::RunGame(
      {"--headless", "--scene", "TeddyToy", "--data-dir", dir / "data", "--script", dir / "s.json"}, dir.Path());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Scene loaded: TeddyToy"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[warning]"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace game
