// Rigid bodies: dynamic ones fall, rest and write their poses back; kinematic ones follow their
// transforms and push; forces by mode; frozen rotation; switches at run time; continuous detection.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using PhysicsBodies = testing::PhysicsTest;

TEST_F(PhysicsBodies, ADynamicBoxFallsAndRestsOnTheGround) {
  Ground();
  Rigidbody& box = Body("Crate", {0, 3, 0});
  Steps(10);
  EXPECT_LT(box.transform().Position().y, 3.0f) << "the transform follows the body";
  EXPECT_LT(box.Velocity().y, -1.0f);
  Steps(200);
  EXPECT_NEAR(box.transform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(box.Velocity()), 0.0f, 0.05f);
  EXPECT_NEAR(box.transform().Position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsBodies, AKinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  Ground();
  Rigidbody& pusher = Body("Pusher", {-3, 0.5f, 0}, true);
  Rigidbody& crate = Body("Crate", {0, 0.5f, 0});
  Steps(20);
  EXPECT_NEAR(pusher.transform().Position().y, 0.5f, 1e-5f) << "no gravity for a kinematic body";
  // Slide the pusher through the crate's place by its transform, a little each step.
  for (int i = 0; i < 100; ++i) {
    pusher.transform().Translate({0.05f, 0, 0});
    Steps(1);
  }
  EXPECT_NEAR(pusher.transform().Position().x, 2.0f, 1e-4f);
  EXPECT_GT(crate.transform().Position().x, 2.9f) << "pushed ahead of the pusher";
  EXPECT_NEAR(pusher.Velocity().x, 0.05f / world.time().fixedDeltaTime, 0.01f);
}

TEST_F(PhysicsBodies, MovePositionArrivesAtTheNextStep) {
  Rigidbody& kinematic = Body("Lift", {0, 0, 0}, true);
  Rigidbody& dynamic = Body("Ball", {5, 0, 0});
  dynamic.useGravity = false;
  kinematic.MovePosition({0, 2, 0});
  dynamic.MovePosition({5, 2, 0});
  EXPECT_EQ(kinematic.Position(), Vec3(0, 0, 0)) << "not before the step";
  Steps(1);
  EXPECT_NEAR(kinematic.Position().y, 2.0f, 1e-5f);
  EXPECT_NEAR(dynamic.Position().y, 2.0f, 1e-4f);
  // SetPosition teleports at once, and the kinematic body takes no speed from it.
  kinematic.SetPosition({0, 10, 0});
  EXPECT_EQ(kinematic.transform().Position(), Vec3(0, 10, 0));
  Steps(1);
  EXPECT_NEAR(kinematic.Position().y, 10.0f, 1e-5f);
  EXPECT_NEAR(glm::length(kinematic.Velocity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsBodies, ForcesActByTheirMode) {
  struct Case {
    ForceMode mode;
    float dv;  // the velocity change one push of 10 along x gives a 2 kg body in a 0.02 s step
  };
  const Case cases[] = {
      {ForceMode::Force, 10 / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10 * 0.02f},
      {ForceMode::Impulse, 10 / 2.0f},
      {ForceMode::VelocityChange, 10},
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    Rigidbody& rb = Body<SphereCollider>("Ball", {0, 0, z += 5.0f});
    rb.mass = 2.0f;
    rb.useGravity = false;
    rb.AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb.Velocity().x, c.dv, 1e-4f) << int(c.mode);
    Steps(1);
    EXPECT_NEAR(rb.Velocity().x, c.dv, 1e-4f) << "a push lasts one step, mode " << int(c.mode);
  }
  // A set velocity replaces what the body had, and forces add to it.
  Rigidbody& rb = Body<SphereCollider>("Ball", {0, 0, -10});
  rb.useGravity = false;
  rb.SetVelocity({0, 0, 3});
  rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(rb.Velocity(), Vec3(0, 0, 3));
  Steps(50);
  EXPECT_NEAR(rb.Velocity().z, 3.0f, 1e-4f);
  EXPECT_NEAR(rb.Velocity().x, 1.0f, 1e-4f);
  EXPECT_NEAR(rb.Position().z, -7.0f, 0.01f) << "one second at 3 m/s";
}

TEST_F(PhysicsBodies, AFrozenBodyDoesNotTumble) {
  for (bool freeze : {false, true}) {
    Rigidbody& rb = Body("Block", {0, 0, 20.0f * freeze});
    rb.useGravity = false;
    rb.freezeRotation = freeze;
    rb.AddTorque({0, 5, 0}, ForceMode::Impulse);
    rb.SetAngularVelocity({1, 0, 0});
    Steps(10);
    const float turned = 1.0f - std::abs(glm::dot(rb.Rotation(), Quat(1, 0, 0, 0)));
    if (freeze) EXPECT_NEAR(turned, 0.0f, 1e-6f);
    else EXPECT_GT(turned, 1e-3f);
    // The game may still turn a frozen body itself.
    rb.transform().SetEulerAngles({0, 90, 0});
    Steps(2);
    EXPECT_NEAR(rb.transform().EulerAngles().y, 90.0f, 0.1f) << freeze;
  }
}

TEST_F(PhysicsBodies, SwitchingKinematicAndGravityAtRunTime) {
  Ground();
  Rigidbody& rope = Body("Rope", {0, 3, 0}, true);
  Steps(20);
  EXPECT_NEAR(rope.Position().y, 3.0f, 1e-5f);
  rope.isKinematic = false;
  Steps(20);
  EXPECT_LT(rope.Position().y, 2.5f);
  rope.isKinematic = true;
  const float heldAt = rope.Position().y;
  Steps(20);
  EXPECT_NEAR(rope.Position().y, heldAt, 1e-5f);

  Rigidbody& balloon = Body("Balloon", {5, 3, 0});
  balloon.useGravity = false;
  Steps(20);
  EXPECT_NEAR(balloon.Position().y, 3.0f, 1e-5f);
  balloon.useGravity = true;
  Steps(20);
  EXPECT_LT(balloon.Position().y, 2.5f);
  // Turning the body's component or object off takes it out; back on, it goes on from there.
  balloon.SetEnabled(false);
  const float y = balloon.Position().y;
  Steps(10);
  EXPECT_EQ(balloon.Position().y, y);
  EXPECT_EQ(physics().BodyCount(), 1);
  balloon.SetEnabled(true);
  Steps(10);
  EXPECT_LT(balloon.Position().y, y);
}

TEST_F(PhysicsBodies, MovingADynamicBodysTransformTeleportsItKeepingItsVelocity) {
  Rigidbody& rb = Body<SphereCollider>("Ball", {0, 0, 0});
  rb.useGravity = false;
  rb.SetVelocity({1, 0, 0});
  Steps(5);
  rb.transform().SetPosition({0, 50, 0});
  Steps(1);
  EXPECT_NEAR(rb.Position().y, 50.0f, 1e-4f);
  EXPECT_NEAR(rb.Position().x, 0.02f, 1e-4f);
  EXPECT_NEAR(rb.Velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsBodies, ABodyWithoutCollidersFallsThroughEverything) {
  Ground();
  GameObject& o = world.CreateObject("Loose");
  o.transform().SetPosition({0, 1, 0});
  Rigidbody& rb = o.AddComponent<Rigidbody>();
  rb.AddForce({0, 2, 0}, ForceMode::Impulse);
  Steps(100);
  EXPECT_LT(rb.Position().y, -5.0f);
  // A collider added later makes it solid.
  Rigidbody& late = Body("Late", {5, 2, 0});
  Ground().transform().SetPosition({5, -0.5f, 0});
  world.Destroy(*late.GetComponent<BoxCollider>());
  Steps(1);
  late.gameObject().AddComponent<SphereCollider>();
  Steps(200);
  EXPECT_NEAR(late.Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsBodies, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
  Box("Wall", {5, 0, 0}, {0.05f, 4, 4});
  Rigidbody& shot = Body<SphereCollider>("Shot", {0, 0, 0});
  shot.GetComponent<SphereCollider>()->radius = 0.05f;
  shot.useGravity = false;
  shot.collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
  shot.SetVelocity({200, 0, 0});  // 4 m a step
  Rigidbody& plain = Body<SphereCollider>("Plain", {0, 0, 1});
  plain.GetComponent<SphereCollider>()->radius = 0.05f;
  plain.useGravity = false;
  plain.SetVelocity({200, 0, 0});
  Steps(5);
  EXPECT_LT(shot.Position().x, 5.0f);
  EXPECT_GT(plain.Position().x, 5.0f) << "without it the shot tunnels through";
}

TEST_F(PhysicsBodies, ChildCollidersShapeTheirParentsBody) {
  Ground();
  // A dumbbell: a body with two spheres on child objects, dropped onto the floor.
  GameObject& root = world.CreateObject("Dumbbell");
  root.transform().SetPosition({0, 2, 0});
  for (float x : {-1.0f, 1.0f}) {
    GameObject& end = world.CreateObject("End", &root.transform());
    end.transform().SetLocalPosition({x, 0, 0});
    end.AddComponent<SphereCollider>().radius = 0.25f;
  }
  Rigidbody& rb = root.AddComponent<Rigidbody>();
  EXPECT_EQ(physics().BodyCount(), 0) << "bodies join at the next step";
  Steps(200);
  EXPECT_EQ(physics().BodyCount(), 1);
  EXPECT_EQ(physics().ColliderCount(), 3);
  EXPECT_NEAR(rb.Position().y, 0.25f, 0.02f);
}

}  // namespace
}  // namespace engine
