// Ray casts: layers and masks, triggers, rays that start inside, lengths, and what a hit reports.
#include <gtest/gtest.h>

#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;
using PhysicsShapes = PhysicsTest;

class PhysicsRaycasts : public PhysicsTest {
 protected:
  void SetUp() override {
    const int env = Layers::NameToLayer("Environment");
    const int player = Layers::NameToLayer("Player");
    // Over x = 0: a player box above a raised step (Environment) above the floor (Default).
    ground = &Ground();
    step = &Box("Step", {0, 0.25f, 0}, {2, 0.5f, 2}, env);
    fighter = &Box("Fighter", {0, 1.5f, 0}, {0.5f, 1, 0.5f}, player);
    trigger = &Box("Zone", {0, 3, 0}, {1, 1, 1});
    trigger->isTrigger = true;
  }
  BoxCollider* ground;
  BoxCollider* step;
  BoxCollider* fighter;
  BoxCollider* trigger;
};

TEST_F(PhysicsRaycasts, MasksPickTheLayersAHitMayBeOn) {
  struct Case {
    const char* what;
    Vec3 origin;
    LayerMask mask;
    const char* want;  // null: no hit
    float distance;
  };
  const LayerMask ground = Layers::GetMask({"Default", "Environment"});
  const Case cases[] = {
      {"the ground probe skips the fighter", {0, 5, 0}, ground, "Step", 4.5f},
      {"everything", {0, 5, 0}, Layers::kEverything, "Fighter", 3.0f},
      {"only the floor", {0, 5, 0}, Layers::GetMask({"Default"}), "Ground", 5.0f},
      {"beside the step", {3, 5, 0}, ground, "Ground", 5.0f},
      {"off the floor", {30, 5, 0}, ground, nullptr, 0.0f},
      {"no layers", {0, 5, 0}, 0, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = physics().Raycast(c.origin, {0, -1, 0}, hit, 10.0f, c.mask);
    ASSERT_EQ(got, c.want != nullptr) << c.what;
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->Name(), c.want) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.point.y, c.origin.y - c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.what;
    EXPECT_EQ(hit.rigidbody.Get(), nullptr) << c.what;
    EXPECT_EQ(hit.transform(), &hit.gameObject()->transform()) << c.what;
  }
}

TEST_F(PhysicsRaycasts, TriggersAreHitOnlyWhenAskedFor) {
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject()->Name(), "Fighter");
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit, kInfinity, Layers::kEverything, TriggerQuery::Collide));
  EXPECT_EQ(hit.gameObject()->Name(), "Zone");
}

TEST_F(PhysicsRaycasts, ARayThatStartsInsideAColliderPassesOutOfIt) {
  RaycastHit hit;
  // From inside the fighter, down: the step below.
  ASSERT_TRUE(physics().Raycast({0, 1.4f, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject()->Name(), "Step");
  // Short rays: a probe 0.085 long from just above the step's top reaches it; one from higher does not.
  EXPECT_TRUE(physics().Raycast({0, 0.55f, 0}, {0, -1, 0}, 0.085f));
  EXPECT_FALSE(physics().Raycast({0, 0.6f, 0}, {0, -1, 0}, 0.085f));
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, {0, 0, 0}, hit)) << "no direction";
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit, 0.0f)) << "no length";
  // The direction need not be unit length.
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -7, 0}, hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

TEST_F(PhysicsRaycasts, RaysSeeCollidersAsTheyAreNow) {
  RaycastHit hit;
  fighter->gameObject().SetActive(false);
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject()->Name(), "Step");
  step->SetEnabled(false);
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject()->Name(), "Ground");
  // Moved and rescaled between steps: the ray sees it at once.
  step->SetEnabled(true);
  step->transform().SetPosition({5, 0.25f, 0});
  EXPECT_FALSE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
  ASSERT_TRUE(physics().Raycast({5, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  step->size.SetMember(&Vec3::y, 1.0f);  // a new size counts from the next step, or at once when synced
  physics().SyncTransforms();
  ASSERT_TRUE(physics().Raycast({5, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
  EXPECT_NEAR(hit.point.y, 0.75f, 1e-3f);
  step->transform().SetLocalScale({1, 2, 1});
  ASSERT_TRUE(physics().Raycast({5, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
  EXPECT_NEAR(hit.point.y, 1.25f, 1e-3f);
  // A destroyed collider is gone after the frame, and a held hit reads empty.
  world.Destroy(step->gameObject());
  world.Frame(1 / 60.f);
  EXPECT_FALSE(hit.collider);
  EXPECT_EQ(hit.gameObject(), nullptr);
  EXPECT_FALSE(physics().Raycast({5, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Environment"})));
}

TEST_F(PhysicsShapes, CurvedShapesGiveTheirTrueNormals) {
  GameObject& ball = world.CreateObject("Ball");
  ball.transform().SetPosition({0, 1, 0});
  ball.AddComponent<SphereCollider>().radius = 1.0f;
  GameObject& pill = world.CreateObject("Pill");
  pill.transform().SetPosition({10, 0, 0});
  auto& capsule = pill.AddComponent<CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.height = 3.0f;
  capsule.direction = 0;  // lying along x
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0.6f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f + 0.8f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, 0.6f, 1e-2f);
  EXPECT_NEAR(hit.normal.y, 0.8f, 1e-2f);
  // The capsule's end cap at x = 10 + 1.5 - 0.5 + 0.3.
  ASSERT_TRUE(physics().Raycast({11.3f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.4f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, 0.6f, 1e-2f);
  EXPECT_FALSE(physics().Raycast({11.6f, 5, 0}, {0, -1, 0}, hit));
}

TEST_F(PhysicsShapes, ABodysCollidersAreHitOneByOne) {
  // A body with a collider on its own object and one on a child on another layer.
  GameObject& root = world.CreateObject("Teddy");
  root.transform().SetPosition({0, 1, 0});
  root.AddComponent<SphereCollider>().radius = 0.5f;
  auto& rb = root.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  GameObject& hat = world.CreateObject("Hat", &root.transform());
  hat.SetLayer(Layers::NameToLayer("Effects"));
  hat.transform().SetLocalPosition({2, 0, 0});
  hat.AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({2, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &hat);
  EXPECT_EQ(hit.rigidbody.Get(), &rb);
  EXPECT_EQ(hit.transform(), &root.transform());
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
  EXPECT_FALSE(physics().Raycast({2, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Default"})));
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, Layers::GetMask({"Default"})));
  EXPECT_EQ(hit.gameObject(), &root);
  // Moving the body moves both.
  root.transform().SetPosition({0, 3, 0});
  ASSERT_TRUE(physics().Raycast({2, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

TEST_F(PhysicsShapes, AColliderMovedOnItsBodyIsHitWhereItIsNow) {
  // A body with a collider on a child; the child moves, the body stays, and no step runs between.
  GameObject& root = world.CreateObject("Cart");
  root.AddComponent<SphereCollider>().radius = 0.5f;
  root.AddComponent<Rigidbody>().isKinematic = true;
  GameObject& crate = world.CreateObject("Crate", &root.transform());
  crate.transform().SetLocalPosition({2, 0, 0});
  crate.AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({2, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &crate);
  crate.transform().SetLocalPosition({6, 1, 0});
  EXPECT_FALSE(physics().Raycast({2, 5, 0}, {0, -1, 0}, hit)) << "no longer where it was";
  ASSERT_TRUE(physics().Raycast({6, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &crate);
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
}

TEST_F(PhysicsShapes, MeshCollidersTakeGivenPointsOrTheRenderersMesh) {
  // A convex hull of points: a pyramid with its apex at y = 2.
  GameObject& rock = world.CreateObject("Rock");
  auto& hull = rock.AddComponent<MeshCollider>();
  hull.points = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 2, 0}};
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 0.02f) << "within the hull's margin";
  // The renderer's plane, 4 x 4 at y = 1: exact triangles as static geometry.
  GameObject& floor = world.CreateObject("Floor");
  floor.transform().SetPosition({10, 1, 0});
  auto& renderer = floor.AddComponent<MeshRenderer>();
  renderer.mesh = "Plane";
  renderer.size = {4, 1, 4};
  floor.AddComponent<MeshCollider>();
  ASSERT_TRUE(physics().Raycast({11.9f, 5, 1.9f}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), &floor);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_FALSE(physics().Raycast({12.1f, 5, 0}, {0, -1, 0}, hit));
  // Resizing the renderer reshapes the collider.
  renderer.size = {8, 1, 8};
  physics().SyncTransforms();
  EXPECT_TRUE(physics().Raycast({13.9f, 5, 0}, {0, -1, 0}, hit));
}

}  // namespace
}  // namespace engine
