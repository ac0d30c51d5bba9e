// Bodies and colliders declared in a scene file load with their fields and behave at once.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

TEST(PhysicsContent, ASceneDeclaresBodiesAndColliders) {
  World world{WorldOptions{BRIO_TEST_DATA "/physics"}};
  ASSERT_TRUE(world.LoadSceneNow("Yard"));
  Rigidbody& crate = *world.Find("Crate")->GetComponent<Rigidbody>();
  EXPECT_EQ(crate.mass, 3.0f);
  EXPECT_TRUE(crate.freezeRotation);
  EXPECT_EQ(crate.collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
  EXPECT_TRUE(world.Find("Spring")->GetComponent<SphereCollider>()->isTrigger);
  // A hundred frames of 0.02 s give two simulated seconds, time for the crate to drop and settle
  // before its height is read. Teddy must still be at its height of 3.
  for (int i = 0; i < 100; ++i) world.Frame(1 / 50.f);
  EXPECT_NEAR(crate.Position().y, 0.25f, 0.02f);
  EXPECT_NEAR(world.Find("Teddy")->transform().Position().y, 3.0f, 1e-5f);

  Physics& physics = world.GetSystem<Physics>();
  RaycastHit hit;
  const LayerMask ground = Layers::GetMask({"Default", "Environment"});
  // From y = 5 a reach of 10 ends at y = -5. The one hit record is reused by each query below, so
  // every cast is asserted before its result is read.
  ASSERT_TRUE(physics.Raycast({-3, 5, 0}, {0, -1, 0}, hit, 10, ground));
  EXPECT_EQ(hit.gameObject()->Name(), "Rock");
  EXPECT_NEAR(hit.point.y, 1.5f, 0.02f);
  ASSERT_TRUE(physics.Raycast({5, 5, 5}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
  EXPECT_EQ(hit.gameObject()->Name(), "Floor");
  ASSERT_TRUE(physics.Raycast({3, 5, 0}, {0, -1, 0}, hit, 10, ground));
  EXPECT_EQ(hit.gameObject()->Name(), "Teddy");
  EXPECT_NEAR(hit.point.y, 3.45f, 1e-3f) << "a capsule 0.9 high, end to end";
  // Teddy is centred at 3 and 0.9 high, so it ends at 2.55. Starting at y = 2 puts the ray below
  // it, and Collide is passed because Spring is a trigger.
  ASSERT_TRUE(physics.Raycast({3, 2, 0}, {0, -1, 0}, hit, 10, ground, TriggerQuery::Collide));
  EXPECT_EQ(hit.gameObject()->Name(), "Spring");
  EXPECT_NEAR(hit.point.y, 1.2f, 1e-3f) << "the sphere's centre is offset";
}

}  // namespace
}  // namespace engine
