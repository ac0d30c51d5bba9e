// Collision-enter and trigger-enter moments: when they come, to whom, what they carry, and the
// rules for kinematic, static and ignored pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

std::vector<std::string>* gSeen = nullptr;

// Notes "<object>:<kind>:<other object>" for every moment it gets. Of a pair, the side whose
// collider was enabled first hears first.
struct Witness : Component {
  Collision last;
  std::function<void(const Collision&)> onCollision;
  void OnCollisionEnter(const Collision& c) override {
    last = c;
    if (gSeen) gSeen->push_back(gameObject().Name() + ":hit:" + c.gameObject->Name());
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter(Collider& other) override {
    if (gSeen) gSeen->push_back(gameObject().Name() + ":trigger:" + other.gameObject().Name());
  }
};

class PhysicsMoments : public testing::PhysicsTest {
 protected:
  void SetUp() override { gSeen = &seen; }
  void TearDown() override { gSeen = nullptr; }
  template <class T>
  Witness& Watch(T& component) {
    return component.gameObject().template AddComponent<Witness>();
  }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

TEST_F(PhysicsMoments, ALandingReachesBothObjectsOnceAndAgainAfterLeaving) {
  Witness& ground = Watch(Ground());
  Rigidbody& crate = Body("Crate", {0, 2, 0});
  Witness& w = Watch(crate);
  Steps(100);
  EXPECT_EQ(Take(), (Seen{"Ground:hit:Crate", "Crate:hit:Ground"}));
  // What each side learns about the other.
  EXPECT_EQ(w.last.gameObject->Name(), "Ground");
  EXPECT_EQ(w.last.rigidbody, nullptr);
  EXPECT_EQ(w.last.transform, &ground.transform());
  ASSERT_GE(w.last.contactCount, 1);
  EXPECT_NEAR(w.last.GetContact(0).normal.y, 1.0f, 1e-3f) << "towards the crate";
  EXPECT_NEAR(w.last.GetContact(0).point.y, 0.0f, 0.05f);
  EXPECT_GT(w.last.relativeVelocity.y, 1.0f) << "the ground comes up at the falling crate";
  EXPECT_GT(w.last.impulse.y, 0.0f);
  EXPECT_EQ(ground.last.rigidbody, &crate);
  EXPECT_NEAR(ground.last.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_LT(ground.last.relativeVelocity.y, -1.0f);
  // Lifted off and dropped again: a new landing.
  crate.SetPosition({0, 2, 0});
  Steps(100);
  EXPECT_EQ(Take(), (Seen{"Ground:hit:Crate", "Crate:hit:Ground"}));
}

TEST_F(PhysicsMoments, OnlyPairsWithADynamicBodyCollide) {
  Ground();
  Rigidbody& lift = Body("Lift", {0, 0.4f, 0}, true);  // a kinematic body sunk into the floor
  Watch(lift);
  Rigidbody& post = Body("Post", {3, 0.5f, 0}, true);
  Watch(post);
  Steps(5);
  lift.transform().Translate({3, 0, 0});  // through the other kinematic body
  Steps(5);
  EXPECT_EQ(Take(), (Seen{}));
  Body("Crate", {3, 2, 0});
  Steps(60);
  EXPECT_EQ(Take(), (Seen{"Post:hit:Crate"})) << "the crate lands on the post, which stands over the lift";
}

TEST_F(PhysicsMoments, TriggersNeedABodyOnOneSideAndLetThingsThrough) {
  BoxCollider& zone = Box("Zone", {0, 1, 0}, {2, 2, 2});
  zone.isTrigger = true;
  Watch(zone);
  Watch(Box("Statue", {0, 1, 0}, {0.5f, 0.5f, 0.5f}));  // scenery inside scenery: nothing
  Steps(5);
  EXPECT_EQ(Take(), (Seen{}));
  Rigidbody& ball = Body<SphereCollider>("Ball", {0, 5, 0});
  Watch(ball);
  Steps(120);
  Seen got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "Zone:trigger:Ball"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "Ball:trigger:Zone"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "Ball:hit:Statue"), got.end()) << "the statue is solid";
  // A kinematic body moved into the trigger counts too.
  Rigidbody& cart = Body("Cart", {10, 1, 0}, true);
  Watch(cart);
  Steps(2);
  cart.transform().SetPosition({0.9f, 1, 0.9f});
  Steps(2);
  EXPECT_EQ(Take(), (Seen{"Zone:trigger:Cart", "Cart:trigger:Zone"}));
}

TEST_F(PhysicsMoments, AChildCollidersMomentsReachItsBodysObjectToo) {
  Ground();
  GameObject& root = world.CreateObject("Toy");
  root.transform().SetPosition({0, 2, 0});
  GameObject& foot = world.CreateObject("Foot", &root.transform());
  foot.transform().SetLocalPosition({0, -0.5f, 0});
  foot.AddComponent<SphereCollider>().radius = 0.25f;
  root.AddComponent<Rigidbody>();
  root.AddComponent<Witness>();
  foot.AddComponent<Witness>();
  Steps(100);
  EXPECT_EQ(Take(), (Seen{"Foot:hit:Ground", "Toy:hit:Ground"}));
}

TEST_F(PhysicsMoments, IgnoredLayersPassThroughEachOther) {
  const int effects = Layers::NameToLayer("Effects");
  Ground(effects);
  Rigidbody& crate = Body("Crate", {0, 2, 0});
  Watch(crate);
  physics().IgnoreLayerCollision(effects, Layers::kDefault);
  EXPECT_TRUE(physics().GetIgnoreLayerCollision(Layers::kDefault, effects));
  Steps(60);
  EXPECT_EQ(Take(), (Seen{}));
  EXPECT_LT(crate.Position().y, -1.0f);
  physics().IgnoreLayerCollision(effects, Layers::kDefault, false);
  crate.SetPosition({0, 2, 0});
  crate.SetVelocity({0, 0, 0});
  Steps(100);
  EXPECT_EQ(Take(), (Seen{"Crate:hit:Ground"}));
  EXPECT_NEAR(crate.Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsMoments, DisabledComponentsAndCollidersGetNothing) {
  BoxCollider& ground = Ground();
  Rigidbody& crate = Body("Crate", {0, 2, 0});
  Watch(crate).SetEnabled(false);
  Watch(ground);
  Steps(100);
  EXPECT_EQ(Take(), (Seen{"Ground:hit:Crate"}));
  // The crate's collider switched off and on while resting: it meets the ground anew.
  crate.GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(1);
  crate.GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(5);
  EXPECT_EQ(Take(), (Seen{"Ground:hit:Crate"}));
}

TEST_F(PhysicsMoments, AMomentMayDestroyOrReleaseWhatItTouches) {
  // As a rope piece does: kinematic until something dynamic runs into it, then it falls.
  Ground();
  Rigidbody& rope = Body("Rope", {0, 1.5f, 0}, true);
  Witness& w = Watch(rope);
  w.onCollision = [&](const Collision&) { rope.isKinematic = false; };
  Rigidbody& runner = Body("Runner", {-3, 1.5f, 0});
  runner.useGravity = false;
  runner.SetVelocity({5, 0, 0});
  Steps(30);
  EXPECT_EQ(Take(), (Seen{"Rope:hit:Runner"}));
  Steps(60);
  EXPECT_LT(rope.Position().y, 1.0f) << "released, it fell";

  // A moment that destroys the other object: the other side's moment is skipped safely.
  Rigidbody& bomb = Body("Bomb", {10, 2, 0});
  Ground().transform().SetPosition({10, -0.5f, 0});
  Witness& bw = Watch(bomb);
  bw.onCollision = [&](const Collision& c) { world.Destroy(*c.gameObject); };
  Steps(100);
  const Seen got = Take();
  EXPECT_NE(std::find(got.begin(), got.end(), "Bomb:hit:Ground"), got.end());
}

}  // namespace
}  // namespace engine
