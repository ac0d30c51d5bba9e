// The shop's camera: off and in its place until the shop or the unlock screen opens, then in front of
// the player's fighter looking at its head, and back in its place, off, when they close.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/combat/combat_fixture.h"
#include "game/core/events.h"
#include "game/shop/shop_camera_enabler.h"

namespace game {
namespace {

// Raises the open and close events of the shop and the unlock screen, then checks where the camera
// object stands and whether its camera is enabled. The fixture puts a disabled camera and the
// enabler on one object at (1, 2, 3). A test raises an open event, runs frames so that the
// placement can happen, and compares. ExpectAtRest is the state that either close event must bring
// back.
class ShopCameraTest : public testing::CombatTest {
 protected:
  ShopCameraTest() {
    testing::UseDefaultSettings();
    engine::GameObject& o = world.CreateObject("ShopCamera");
    o.transform().SetPosition(engine::Vec3(1, 2, 3));
    camera = &o.AddComponent<engine::Camera>();
    camera->SetEnabled(false);
    enabler = &o.AddComponent<ShopCameraEnabler>();
  }
  void ExpectAtRest() {
    EXPECT_FALSE(camera->Enabled());
    EXPECT_FALSE(enabler->followPlayer);
    EXPECT_NEAR(glm::length(enabler->transform().Position() - engine::Vec3(1, 2, 3)), 0.0f, 1e-4f);
  }
  engine::Camera* camera = nullptr;
  ShopCameraEnabler* enabler = nullptr;
};

TEST_F(ShopCameraTest, FacesThePlayersFighterWhileTheShopIsOpenAndGoesBackWhenItCloses) {
  MakeFight(true);
  for (EventName open : {EventName::ShopOpened, EventName::UnlockScreenShown}) {
    SCOPED_TRACE(int(open));
    const EventName close = open == EventName::ShopOpened ? EventName::ShopClosed : EventName::UnlockScreenHidden;
    Events::Find(open)->Invoke(0);
    Frames(2);
    EXPECT_TRUE(camera->Enabled());
    const engine::Transform& body = player->transform();
    const engine::Vec3 expected = body.Position() + body.Forward() * 4.25f + engine::kUp * 1.2f;
    EXPECT_NEAR(glm::length(enabler->transform().Position() - expected), 0.0f, 0.05f);
    const engine::Vec3 head = player->animator->GetBoneTransform(engine::HumanBone::Head)->Position();
    const engine::Vec3 toHead = glm::normalize(head - enabler->transform().Position());
    // For unit vectors the dot product is the cosine of the angle between them, so above 0.999
    // means the camera looks within about 2.6 degrees of the head.
    EXPECT_GT(glm::dot(enabler->transform().Forward(), toHead), 0.999f);
    Events::Find(close)->Invoke(0);
    // A repeated close must change nothing. No frame runs before the check, so the return has to
    // happen inside the event call itself.
    Events::Find(close)->Invoke(0);
    ExpectAtRest();
  }
}

TEST_F(ShopCameraTest, WithNoPlayerTheEnabledCameraStaysWhereItIs) {
  Events::ShopOpened(0);
  Frames(2);
  EXPECT_TRUE(camera->Enabled());
  EXPECT_NEAR(glm::length(enabler->transform().Position() - engine::Vec3(1, 2, 3)), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace game
