// The arenas' scenery helpers: a rope piece that only a fighter releases and that freezes for good
// after its swing, scene animations that start at random points of their loops, and objects hidden
// as the scene creates them.
#include "game/presentation/scene_helpers.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_controller.h"

namespace game {
namespace {

using testing::CombatTest;

class SceneHelpersTest : public CombatTest {
 protected:
  // A rope piece as the arenas hang them: a kinematic capsule on a ball joint at its top.
  RopeTrigger& AddRope(const engine::Vec3& top) {
    engine::GameObject& o = world.CreateObject("Rope");
    o.SetActive(false);
    o.transform().SetPosition(top);
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.isKinematic = true;
    body.mass = 1.5f;
    auto& shape = o.AddComponent<engine::CapsuleCollider>();
    shape.center = {0.0f, -0.8f, 0.0f};
    shape.radius = 0.06f;
    shape.height = 1.6f;
    auto& joint = o.AddComponent<engine::CharacterJoint>();
    joint.axis = {0.0f, -1.0f, 0.0f};
    joint.swing1Limit = joint.swing2Limit = 75.0f;
    auto& rope = o.AddComponent<RopeTrigger>();
    o.SetActive(true);
    return rope;
  }
  // A body running along x into whatever stands in its way; a fighter when it carries a controller
  // (left off here: a controller is what counts, not what it does).
  engine::Rigidbody& AddRunner(const char* name, bool fighter, float fromX) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    o.transform().SetPosition({fromX, 1.0f, 0.0f});
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.mass = 70.0f;
    body.useGravity = false;
    auto& shape = o.AddComponent<engine::CapsuleCollider>();
    shape.radius = 0.22f;
    shape.height = 1.7f;
    if (fighter) o.AddComponent<FighterController>().SetEnabled(false);
    o.SetActive(true);
    body.SetVelocity({3.0f, 0.0f, 0.0f});
    return body;
  }
  static engine::Rigidbody& Body(RopeTrigger& r) { return *r.GetComponent<engine::Rigidbody>(); }
};

TEST_F(SceneHelpersTest, OnlyAFighterReleasesTheRopeWhichFreezesForGoodAfterItsSwing) {
  RopeTrigger& rope = AddRope({0.0f, 2.2f, 0.0f});
  const engine::Vec3 rest = rope.transform().Position();
  AddRunner("Crate", false, -2.0f);
  Frames(90);
  EXPECT_TRUE(Body(rope).isKinematic) << "a body without a fighter controller leaves it hanging";
  EXPECT_NEAR(glm::distance(rope.transform().Position(), rest), 0.0f, 1e-4f);

  RopeTrigger& second = AddRope({0.0f, 2.2f, 2.0f});
  AddRunner("Fighter", true, -2.0f).transform().SetPosition({-2.0f, 1.0f, 2.0f});
  Frames(60);
  EXPECT_FALSE(Body(second).isKinematic) << "released by the fighter";
  EXPECT_TRUE(second.IsInvoking("SetDisabled"));
  Frames(30);
  const engine::Quat swung = second.transform().Rotation();
  EXPECT_LT(std::abs(glm::dot(swung, engine::Quat(1.0f, 0.0f, 0.0f, 0.0f))), 0.999f) << "it swings on its joint";
  EXPECT_NEAR(glm::distance(second.transform().Position(), engine::Vec3(0.0f, 2.2f, 2.0f)), 0.0f, 0.05f)
      << "held at its top";

  // Five seconds of game time after the release it freezes where it is, its collider off.
  Frames(230);
  EXPECT_TRUE(second.Enabled()) << "still swinging a little under five seconds after the release";
  Frames(25);
  EXPECT_FALSE(second.Enabled());
  EXPECT_TRUE(Body(second).isKinematic);
  EXPECT_FALSE(second.GetComponent<engine::Collider>()->Enabled());
  const engine::Quat frozen = second.transform().Rotation();
  AddRunner("Fighter2", true, -2.0f).transform().SetPosition({-2.0f, 1.0f, 2.0f});
  Frames(90);
  EXPECT_TRUE(Body(second).isKinematic) << "never released again";
  EXPECT_NEAR(std::abs(glm::dot(second.transform().Rotation(), frozen)), 1.0f, 1e-4f);
}

TEST_F(SceneHelpersTest, SceneAnimationsStartAtRandomPointsOfTheirLoops) {
  std::vector<engine::Animator*> crowd;
  for (int i = 0; i < 8; ++i) {
    engine::GameObject& o = world.CreateObject("Spectator");
    o.SetActive(false);
    engine::GameObject& body = world.CreateObject("Body");
    body.transform().SetParent(&o.transform());
    auto& a = o.AddComponent<engine::Animator>();
    a.controller = "Scenery/Sway";
    a.applyRootMotion = false;
    o.AddComponent<RandomizeAnimatorPlay>();
    o.SetActive(true);
    crowd.push_back(&a);
  }
  Frames(2);
  std::set<int> starts;
  for (engine::Animator* a : crowd) {
    const engine::AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    ASSERT_TRUE(s.valid && s.loop);
    const float t = s.normalizedTime - float(int(s.normalizedTime));
    EXPECT_GE(t, 0.0f);
    EXPECT_LT(t, 1.0f);
    starts.insert(int(t * 20.0f));
  }
  EXPECT_GE(starts.size(), 4u) << "eight copies do not move in step";
}

TEST_F(SceneHelpersTest, AnObjectHiddenOnCreationStaysHiddenUntilShown) {
  engine::GameObject& spot = world.CreateObject("Spotlight");
  spot.SetActive(false);
  spot.AddComponent<SetPassiveOnAwake>();
  engine::GameObject& kept = world.CreateObject("Kept");
  kept.SetActive(false);
  kept.AddComponent<SetPassiveOnAwake>().isActive = false;
  spot.SetActive(true);
  kept.SetActive(true);
  EXPECT_FALSE(spot.ActiveSelf());
  EXPECT_TRUE(kept.ActiveSelf());
  spot.SetActive(true);
  Frames(1);
  EXPECT_TRUE(spot.ActiveSelf()) << "shown by something else, it stays";
}

}  // namespace
}  // namespace game
