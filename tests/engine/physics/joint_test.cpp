// Joints hold bodies at their anchors within their limits, rest while both sides are kinematic and
// let go when a body leaves; a ragdoll switches its bones between resting and simulated.
#include "engine/physics/joint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/ragdoll.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

// Shared by the joint tests below: Limb builds a jointed pair in its starting pose, and Swing
// measures how far the bar has since turned from it.
class PhysicsJoints : public testing::PhysicsTest {
 protected:
  // A 1 m bar hanging from its top end, which is its origin (a bone's pivot), jointed there to a
  // fixed kinematic anchor body at (x, 3, 0).
  template <class J>
  J& Limb(Rigidbody*& bar, float x = 0.0f) {
    // Both objects start at the same point, so the bar's pivot and the anchor body coincide when
    // the joint is made.
    Rigidbody& anchor = Body("Anchor", {x, 3, 0}, true);
    anchor.GetComponent<BoxCollider>()->size = Vec3(0.1f);
    bar = &Body("Bar", {x, 3, 0});
    auto* box = bar->GetComponent<BoxCollider>();
    box->size = Vec3(0.2f, 1.0f, 0.2f);
    // A centre half the bar's length below the origin makes the box span y = -1 to 0, which puts
    // the pivot at its top end.
    box->center = Vec3(0, -0.5f, 0);
    bar->useGravity = false;
    auto& joint = bar->gameObject().AddComponent<J>();
    joint.connectedBody = Handle<Rigidbody>(&anchor);
    // No step has run yet, so the caller can still set axes and limits on the returned joint
    // before the physics builds it.
    return joint;
  }
  // Degrees between the bar and straight down.
  static float Swing(const Rigidbody& bar) {
    // The bar's own down direction in world space; its negated y is the cosine of the angle to
    // straight down. Turned 90 degrees about z it becomes (1, 0, 0), giving acos(0) = 90. Twisting
    // about its own length changes nothing. The clamp keeps rounding just past 1 from making acos
    // return NaN.
    const Vec3 down = bar.Rotation() * Vec3(0, -1, 0);
    return std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
  }
};

TEST_F(PhysicsJoints, EachKindHoldsItsBodyAtTheAnchorAndWithinItsLimits) {
  // Three limbs side by side, all spun hard the same way: how far each may swing from straight down.
  Rigidbody* ball = nullptr;
  Rigidbody* hinged = nullptr;
  Rigidbody* limb = nullptr;
  // Spaced 5 m apart, the 1 m bars cannot reach each other.
  Limb<Joint>(ball, 0.0f);
  auto& hinge = Limb<HingeJoint>(hinged, 5.0f);
  hinge.axis = Vec3(0, 0, 1);
  hinge.minAngle = -25.0f;
  hinge.maxAngle = 25.0f;
  auto& character = Limb<CharacterJoint>(limb, 10.0f);
  character.axis = Vec3(0, -1, 0);
  character.swingAxis = Vec3(0, 0, 1);
  character.swing1Limit = character.swing2Limit = 20.0f;
  // The joints join the simulation in this step, with the limits set above, so the spin comes only
  // afterwards.
  Steps(1);
  EXPECT_EQ(physics().JointCount(), 3);
  struct Case {
    const char* kind;
    Rigidbody* bar;
    float x;
    float maxSwing;
    float widest = 0.0f;
  };
  // Swing returns at most 180, so 181 leaves the ball unbounded. The other two allow 5 degrees
  // beyond their set limits of 25 and 20.
  Case cases[] = {{"ball", ball, 0.0f, 181.0f}, {"hinge", hinged, 5.0f, 30.0f}, {"character", limb, 10.0f, 25.0f}};
  // Mostly about z, the hinge's axis, with a part about x that the hinge has to resist.
  for (Case& c : cases) c.bar->SetAngularVelocity({2, 0, 6});
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    for (Case& c : cases) {
      // The bar's origin is its jointed end, so this distance is how far the joint has been pulled
      // apart. It is checked after every step, since a brief separation could be gone by the end.
      ASSERT_NEAR(glm::length(c.bar->Position() - Vec3(c.x, 3, 0)), 0.0f, 0.02f) << c.kind << " at step " << i;
      c.widest = std::max(c.widest, Swing(*c.bar));
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A lower bound as well, or a joint that locked its bar rigid would pass.
    EXPECT_GT(c.widest, 15.0f) << "it swings";
    EXPECT_LT(c.widest, c.maxSwing);
  }
  EXPECT_GT(cases[0].widest, 90.0f) << "a plain joint has no limits";
  // A z of 0.999 allows the axis to tilt by about 2.6 degrees.
  const Vec3 hingeAxis = hinged->Rotation() * Vec3(0, 0, 1);
  EXPECT_GT(hingeAxis.z, 0.999f) << "the hinge turns about its axis only";
}

TEST_F(PhysicsJoints, EachKindHeldToTheWorldHoldsItsBodyWhereTheJointWasMade) {
  // Bars hanging from their top ends far from the origin, each held to the world, pushed sideways.
  std::vector<Rigidbody*> bars;
  // Same shape as a Limb bar, but with no anchor body and with gravity left on. The order of the
  // calls matters: the loop below expects bar k at x = 2 + 3k, so the third is at 8.
  auto bar = [&](float x) -> Rigidbody& {
    Rigidbody& b = Body("Bar", {x, 3, 4});
    auto* box = b.GetComponent<BoxCollider>();
    box->size = Vec3(0.2f, 1.0f, 0.2f);
    box->center = Vec3(0, -0.5f, 0);
    bars.push_back(&b);
    return b;
  };
  // With connectedBody left unset, the joint holds the bar to the world.
  bar(2.0f).gameObject().AddComponent<Joint>();
  bar(5.0f).gameObject().AddComponent<HingeJoint>().axis = Vec3(0, 0, 1);
  auto& character = bar(8.0f).gameObject().AddComponent<CharacterJoint>();
  character.axis = Vec3(0, -1, 0);
  character.swing1Limit = character.swing2Limit = 60.0f;
  Steps(1);
  for (Rigidbody* b : bars) b->SetVelocity({2, 0, 0});
  for (int i = 0; i < 120; ++i) {
    Steps(1);
    for (size_t k = 0; k < bars.size(); ++k)
      ASSERT_NEAR(glm::length(bars[k]->Position() - Vec3(2.0f + 3.0f * float(k), 3, 4)), 0.0f, 0.02f)
          << "joint " << k << " at step " << i;
  }
}

TEST_F(PhysicsJoints, ARestingJointLetsKinematicBodiesMoveFreelyAndABodyLeavingDropsIt) {
  Rigidbody* bar = nullptr;
  Limb<CharacterJoint>(bar);
  // Limb turned gravity off; the bar needs it again to fall once the joint is dropped.
  bar->useGravity = true;
  bar->isKinematic = true;
  Steps(2);
  // Moves the bar over 2 m from the anchor body at (0, 3, 0), which a working joint would not
  // allow.
  bar->transform().SetPosition({2, 2, 0});
  Steps(2);
  EXPECT_NEAR(bar->Position().x, 2.0f, 1e-4f) << "both kinematic: the joint rests";
  // A joint made again takes the pose the bodies have now.
  bar->GetComponent<CharacterJoint>()->Rebuild();
  // Now that one side is dynamic the joint acts. Without the rebuild it would still be set for the
  // old pose, with the two pivots together.
  bar->isKinematic = false;
  Steps(30);
  EXPECT_NEAR(glm::length(bar->Position() - Vec3(2, 2, 0)), 0.0f, 0.05f) << "held where it was when the joint was made";
  // Only the component is switched off. The joint component stays on the bar, which is how it can
  // take hold again below.
  world.Find("Anchor")->GetComponent<Rigidbody>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(physics().JointCount(), 0);
  Steps(30);
  EXPECT_LT(bar->Position().y, 1.5f) << "it falls once the other body has gone";
  world.Find("Anchor")->GetComponent<Rigidbody>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(physics().JointCount(), 1) << "and is held again when it comes back";

  // A joint on an object without a body says so once and holds nothing.
  LogCapture capture;
  // The connected body is valid here; it is the joint's own object that lacks one. Three steps
  // show that the message is not repeated each step, and the one joint counted is still the bar's.
  world.CreateObject("Loose").AddComponent<HingeJoint>().connectedBody = Handle<Rigidbody>(bar);
  Steps(3);
  EXPECT_EQ(physics().JointCount(), 1);
  EXPECT_EQ(
      std::count_if(capture.lines.begin(), capture.lines.end(),
                    [](const std::string& l) { return l.find("\"Loose\" has no Rigidbody") != std::string::npos; }),
      1);
}

TEST_F(PhysicsJoints, ARagdollRestsAnimatedSimulatesWithItsVelocityAndRestsInItsPoseAgain) {
  Ground();
  GameObject& root = world.CreateObject("Doll");
  root.transform().SetPosition({0, 1, 0});
  GameObject& pelvis = world.CreateObject("Pelvis", &root.transform());
  GameObject& leg = world.CreateObject("Leg", &pelvis.transform());
  leg.transform().SetLocalPosition({0, -0.3f, 0});
  for (GameObject* o : {&pelvis, &leg}) {
    auto& box = o->AddComponent<BoxCollider>();
    box.size = Vec3(0.2f, 0.25f, 0.2f);
    // Each box reaches from 0.245 below its origin to 0.005 above. With the leg 0.3 lower, a gap
    // of 0.05 keeps the two boxes from touching at the start.
    box.center = Vec3(0, -0.12f, 0);
    o->AddComponent<Rigidbody>();
  }
  auto& knee = leg.AddComponent<CharacterJoint>();
  knee.connectedBody = Handle<Rigidbody>(pelvis.GetComponent<Rigidbody>());
  knee.axis = Vec3(0, -1, 0);
  auto& doll = root.AddComponent<Ragdoll>();
  // Bones are named by their path below the root. The last one does not exist, so Bind reports it
  // and returns 2.
  doll.bones = {"Pelvis", "Pelvis/Leg", "Pelvis/Tail"};
  {
    LogCapture capture;
    EXPECT_EQ(doll.Bind(), 2);
    EXPECT_TRUE(capture.Contains("\"Pelvis/Tail\" is missing")) << capture.All();
  }
  doll.Rest();
  leg.transform().SetLocalRotation(QuatFromEuler({30, 0, 0}));  // the animation moves a resting bone
  Steps(20);
  EXPECT_NEAR(pelvis.transform().Position().y, 1.0f, 1e-4f) << "no gravity at rest";
  EXPECT_FALSE(leg.GetComponent<BoxCollider>()->IsActiveAndEnabled());
  EXPECT_FALSE(doll.IsSimulated());

  // Both bones are checked after a single step, so the velocity must reach each one directly and
  // not just the pelvis.
  doll.Simulate({3, 0, 0});
  Steps(1);
  EXPECT_TRUE(doll.IsSimulated());
  EXPECT_GT(pelvis.GetComponent<Rigidbody>()->Velocity().x, 2.5f) << "keeps the velocity it was given";
  EXPECT_GT(leg.GetComponent<Rigidbody>()->Velocity().x, 2.5f);
  Steps(150);
  EXPECT_LT(pelvis.transform().Position().y, 0.5f) << "fallen to the ground";
  EXPECT_GT(pelvis.transform().Position().x, 0.5f);
  // The knee's pivot is the leg's origin, 0.3 from the pelvis's origin, so that distance holds
  // however the doll has folded.
  EXPECT_NEAR(glm::length(leg.transform().Position() - pelvis.transform().Position()), 0.3f, 0.05f) << "still jointed";

  doll.Rest();
  Steps(5);
  // Rest brings the bones back to their places under the root, not to where they landed.
  EXPECT_NEAR(glm::length(pelvis.transform().Position() - Vec3(0, 1, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(leg.transform().LocalPosition() - Vec3(0, -0.3f, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(leg.GetComponent<Rigidbody>()->Velocity()), 0.0f, 1e-4f);
  EXPECT_FALSE(pelvis.GetComponent<BoxCollider>()->IsActiveAndEnabled());
}

}  // namespace
}  // namespace engine
