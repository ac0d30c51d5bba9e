// Capsules on boxes (their own contact test), and what comes to rest: bodies that lie still sleep
// and wake when something reaches them, kinematic bodies and scenery included.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/collision.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using PhysicsRest = testing::PhysicsTest;

// Collects the collision- and trigger-enter moments of its object.
struct Moments : Component {
  std::vector<std::string> seen;
  void OnCollisionEnter(const Collision& c) override { seen.push_back("hit:" + c.gameObject->Name()); }
  void OnTriggerEnter(Collider& other) override { seen.push_back("in:" + other.gameObject().Name()); }
};

TEST_F(PhysicsRest, CapsulesComeToRestOnBoxesWhereverTheyLand) {
  struct Case {
    const char* name;
    Vec3 start;           // the capsule's centre (radius 0.25, 1.5 end to end, along y)
    Vec3 capsuleEuler;    // its turn, degrees
    Vec3 boxEuler;        // the box's turn about its centre at (0, -0.5, 0), degrees
    float restY;          // where its centre settles
    float restTolerance;  // on a turned box the capsule may slide a little
  };
  const Case cases[] = {
      {"standing", {0, 1.0f, 0}, {0, 0, 0}, {0, 0, 0}, 0.75f, 0.02f},
      {"lying along x", {0, 0.6f, 0}, {0, 0, 90}, {0, 0, 0}, 0.25f, 0.02f},
      {"lying across a box turned about y", {0, 0.6f, 0}, {90, 0, 0}, {0, 35, 0}, 0.25f, 0.02f},
      {"dropped askew", {0.5f, 2.0f, 0.3f}, {30, 10, 50}, {0, 0, 0}, 0.25f, 0.05f},
      {"started with its core inside the box", {0, -0.05f, 0}, {0, 0, 90}, {0, 0, 0}, 0.25f, 0.03f},
  };
  // Each case on a box of its own, side by side, all stepped together.
  std::vector<Rigidbody*> bodies;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Vec3 at(20.0f * float(i), 0, 0);
    Box("Block", at + Vec3(0, -0.5f, 0), {10, 1, 10}).transform().SetEulerAngles(c.boxEuler);
    Rigidbody& body = Body<CapsuleCollider>("Capsule", at + c.start);
    auto& capsule = *body.GetComponent<CapsuleCollider>();
    capsule.radius = 0.25f;
    capsule.height = 1.5f;
    body.transform().SetEulerAngles(c.capsuleEuler);
    bodies.push_back(&body);
  }
  Steps(250);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Vec3 p = bodies[i]->transform().Position() - Vec3(20.0f * float(i), 0, 0);
    EXPECT_NEAR(p.y, c.restY, c.restTolerance);
    EXPECT_LT(glm::length(bodies[i]->Velocity()), 0.05f);
    EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 1.5f) << "no slide off";
  }
}

// What a step passes by is still seen when it changes: a character's capsule grows with its object's
// scale and moves with its centre, and two capsule bodies meet, part and meet again.
TEST_F(PhysicsRest, ACapsuleBodyFollowsItsScaleAndCentreAndMeetsAnotherEachTime) {
  Ground();
  Rigidbody& body = Body<CapsuleCollider>("Walker", {0, 0.75f, 0});
  body.freezeRotation = true;
  auto& capsule = *body.GetComponent<CapsuleCollider>();
  capsule.radius = 0.25f;
  capsule.height = 1.5f;
  Steps(100);
  ASSERT_NEAR(body.transform().Position().y, 0.75f, 0.02f);
  body.transform().SetLocalScale(Vec3(2.0f));
  Steps(100);
  EXPECT_NEAR(body.transform().Position().y, 1.5f, 0.03f) << "twice the size, it stands twice as high";
  capsule.center = Vec3(0, 0.75f, 0);
  Steps(100);
  EXPECT_NEAR(body.transform().Position().y, 0.0f, 0.03f) << "its capsule raised on it by 1.5 m, scaled";

  Rigidbody& other = Body<CapsuleCollider>("Other", {3, 0.75f, 0});
  other.freezeRotation = true;
  other.GetComponent<CapsuleCollider>()->radius = 0.25f;
  other.GetComponent<CapsuleCollider>()->height = 1.5f;
  Moments& heard = other.gameObject().AddComponent<Moments>();
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 60; ++i) {
      other.MovePosition(other.Position() - Vec3(0.05f, 0, 0));
      Steps(1);
    }
    EXPECT_GT(other.Position().x - body.Position().x, 0.4f) << "round " << round << ": held off by the other capsule";
    other.transform().SetPosition({body.Position().x + 3.0f, 0.75f, 0});
    Steps(5);
  }
  std::erase(heard.seen, std::string("hit:Ground"));
  EXPECT_EQ(heard.seen, (std::vector<std::string>{"hit:Walker", "hit:Walker"}));
}

// A step passes by a collider whose watched shape fields did not change, and by a body at rest: each
// field assigned between steps is still seen by the next one, on scenery and on a sleeping body's
// own collider alike (a ray from above finds the shape's new top).
TEST_F(PhysicsRest, EveryShapeFieldChangedBetweenStepsIsSeenByTheNextStep) {
  struct Case {
    const char* name;
    float topBefore, topAfter;  // the shape's highest point above its object
    std::function<Collider&(GameObject&)> make;
    std::function<void(Collider&)> change;
  };
  const Case cases[] = {
      {"box size", 0.5f, 1.0f, [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c) { static_cast<BoxCollider&>(c).size.SetMember(&Vec3::y, 2.0f); }},
      {"box centre", 0.5f, 1.5f, [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c) { c.center = Vec3(0, 1, 0); }},
      {"sphere radius", 0.5f, 1.0f, [](GameObject& o) -> Collider& { return o.AddComponent<SphereCollider>(); },
       [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1.0f; }},
      {"capsule height", 1.0f, 2.0f, [](GameObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 4.0f; }},
      {"capsule direction", 1.0f, 0.5f, [](GameObject& o) -> Collider& { return o.AddComponent<CapsuleCollider>(); },
       [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 0; }},
      {"made a trigger", 0.5f, -1.0f, [](GameObject& o) -> Collider& { return o.AddComponent<BoxCollider>(); },
       [](Collider& c) { c.isTrigger = true; }},
  };
  auto top = [&](Vec3 at) {
    RaycastHit hit;
    return physics().Raycast(at + Vec3(0, 10, 0), {0, -1, 0}, hit, 20) ? hit.point.y - at.y : -1.0f;
  };
  enum class On { Scenery, KinematicBody, FloatingBody };
  for (const On on : {On::Scenery, On::KinematicBody, On::FloatingBody}) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const char* where[] = {" on scenery", " on a kinematic body at rest", " on a sleeping body"};
      SCOPED_TRACE(std::string(c.name) + where[int(on)]);
      const Vec3 at(10.0f * float(i), 5, 10.0f * float(on));
      GameObject& o = world.CreateObject(c.name);
      o.transform().SetPosition(at);
      Collider& collider = c.make(o);
      if (on != On::Scenery) {
        auto& body = o.AddComponent<Rigidbody>();
        body.isKinematic = on == On::KinematicBody;
        body.useGravity = false;
        Steps(150);
        if (on == On::FloatingBody) {
          ASSERT_TRUE(body.IsSleeping());
        }
      }
      Steps(2);
      EXPECT_NEAR(top(at), c.topBefore, 1e-3f);
      c.change(collider);
      Steps(1);
      EXPECT_NEAR(top(at), c.topAfter, 1e-3f);
    }
  }
}

TEST_F(PhysicsRest, ACapsuleStandingOnABoxEdgeTipsOffIt) {
  // Half the foot over the edge of a raised block: it falls to the ground below.
  Ground();
  Box("Block", {0, 0.25f, 0}, {1, 0.5f, 1});
  Rigidbody& body = Body<CapsuleCollider>("Capsule", {0.62f, 1.5f, 0});
  body.GetComponent<CapsuleCollider>()->radius = 0.25f;
  Steps(300);
  EXPECT_LT(body.transform().Position().y, 0.6f) << "off the block, on the ground";
}

TEST_F(PhysicsRest, ABodyLeftStillSleepsAndWakesWhenPushedMovedOrReached) {
  Ground();
  Rigidbody& crate = Body("Crate", {0, 0.5f, 0});
  Steps(200);
  ASSERT_TRUE(crate.IsSleeping()) << "still for more than two seconds";
  const Vec3 rest = crate.transform().Position();
  Steps(20);
  EXPECT_EQ(crate.transform().Position(), rest) << "asleep, it stays exactly where it lay";

  crate.AddForce({0, 4, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_FALSE(crate.IsSleeping()) << "a script's push wakes it";
  EXPECT_GT(crate.transform().Position().y, rest.y);
  Steps(300);
  ASSERT_TRUE(crate.IsSleeping());

  crate.transform().SetPosition({0, 2.0f, 0});
  Steps(20);
  EXPECT_FALSE(crate.IsSleeping());
  EXPECT_LT(crate.transform().Position().y, 2.0f) << "moved up by the game, it falls again";
  Steps(300);
  ASSERT_TRUE(crate.IsSleeping());

  // A kinematic body left still sleeps too; moved into the crate, it wakes and pushes it.
  Rigidbody& pusher = Body("Pusher", {-3, 0.5f, 0}, true);
  Steps(200);
  for (int i = 0; i < 60; ++i) {
    pusher.transform().Translate({0.05f, 0, 0});
    Steps(1);
  }
  EXPECT_GT(crate.transform().Position().x, 0.5f) << "reached by a moving kinematic body";
}

TEST_F(PhysicsRest, SceneryMovedOntoASleepingBodyStillMeetsIt) {
  Ground();
  Rigidbody& crate = Body("Crate", {0, 0.5f, 0});
  Moments& heard = crate.gameObject().AddComponent<Moments>();
  BoxCollider& zone = Box("Zone", {5, 0.5f, 0}, {1, 1, 1});
  zone.isTrigger = true;
  Steps(200);
  ASSERT_TRUE(crate.IsSleeping());
  heard.seen.clear();
  zone.transform().SetPosition({0, 0.5f, 0});
  Steps(2);
  EXPECT_EQ(heard.seen, std::vector<std::string>{"in:Zone"});
  // A zone switched on around it is met too.
  BoxCollider& late = Box("Late", {0, 0.5f, 0}, {2, 2, 2});
  late.isTrigger = true;
  Steps(2);
  EXPECT_EQ(heard.seen, (std::vector<std::string>{"in:Zone", "in:Late"}));
}

}  // namespace
}  // namespace engine
