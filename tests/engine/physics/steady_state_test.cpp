// A physics scene that has settled, with a moving kinematic body, a trigger and ground probes every
// step, runs its frames without heap allocations.
#include <gtest/gtest.h>

#include "support/alloc_counter.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

// Nine short rays down from just above the feet of a capsule standing on its centre, like a
// character's ground test.
struct Prober : Component {
  int grounded = 0;
  void OnFixedUpdate() override {
    RaycastHit hit;
    Physics& physics = world().GetSystem<Physics>();
    for (int i = 0; i < 9; ++i)
      grounded += physics.Raycast(transform().Position() + Vec3(0.1f * float(i - 4), -0.95f, 0), {0, -1, 0}, hit,
                                  0.085f, Layers::GetMask({"Default", "Environment"}));
  }
};

using PhysicsSteadyState = testing::PhysicsTest;

TEST_F(PhysicsSteadyState, ASettledSceneStepsWithoutAllocating) {
  Ground();
  for (int i = 0; i < 20; ++i) Body("Crate", {float(i % 5) - 2.0f, 0.5f + float(i / 5), 0});
  Rigidbody& sweeper = Body("Sweeper", {0, 3, 3}, true);
  BoxCollider& zone = Box("Zone", {0, 3, 3}, {1, 1, 1});
  zone.isTrigger = true;
  Rigidbody& teddy = Body<CapsuleCollider>("Teddy", {4, 1, 0});
  teddy.freezeRotation = true;
  Prober& prober = teddy.gameObject().AddComponent<Prober>();
  for (int i = 0; i < 300; ++i) Steps(1);
  float x = 0.0f;
  const std::size_t before = testsupport::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    sweeper.MovePosition({x += 0.01f, 3, 3});
    Steps(1);
  }
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  EXPECT_GT(prober.grounded, 0);
}

}  // namespace
}  // namespace engine
