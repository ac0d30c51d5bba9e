// The cameras' small components: the virtual cameras' follow targets and the fight camera's framing
// by the opponent, the player's shadow on the head, the fogless camera, and the main camera's layer
// options.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/camera_rig/camera_rig.h"
#include "engine/core/layers.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/presentation/camera_fog_disabler.h"
#include "game/presentation/camera_options.h"
#include "game/presentation/fast_shadow_target_setter.h"
#include "game/presentation/virtual_camera_target_setter.h"

namespace game {
namespace {

using testing::CombatTest;
using Type = VirtualCameraTargetSetter::TargetType;

// Checks what the camera components follow, draw and hide, and at which moment that changes. A
// virtual camera's setter can get its target in two ways, from the event that a fighter was set or
// on its own first frame, so the tests vary whether AddRig comes before or after MakeFight. HeadOf
// goes through a fighter's animator and therefore needs MakeFight first. The shadow, fog and layer
// tests build their component directly and drive it by events, by its draw hooks or by switching
// its object on and off.
class CamerasTest : public CombatTest {
 protected:
  VirtualCameraTargetSetter& AddRig(const char* name, Type type, bool setParams = false) {
    engine::GameObject& o = world.CreateObject(name);
    // Off while the type and setParams are filled in, so the setter does not wake with its default
    // values.
    o.SetActive(false);
    // The pitch of 9 degrees is a mark: the framing test looks for it again after the opponent's
    // angle has been applied.
    o.transform().SetEulerAngles({9.0f, 0.0f, 0.0f});
    o.AddComponent<engine::CameraRig>();
    auto& setter = o.AddComponent<VirtualCameraTargetSetter>();
    setter.targetType = type;
    setter.setParams = setParams;
    o.SetActive(true);
    return setter;
  }
  static engine::GameObject* Followed(VirtualCameraTargetSetter& s) {
    return s.GetComponent<engine::CameraRig>()->follow.Get();
  }
  static engine::GameObject* HeadOf(FighterController& f) {
    return &f.animator->GetBoneTransform(engine::HumanBone::Head)->gameObject();
  }
};

TEST_F(CamerasTest, EachVirtualCameraFollowsItsTargetAlsoWhenTheFighterCameFirst) {
  engine::GameObject& scenery = world.CreateObject("Scenery");
  // Made before the fighters: they take their target when the fighter is set.
  VirtualCameraTargetSetter& early = AddRig("EarlyPlayerCam", Type::PlayerHead);
  MakeFight(true);
  EXPECT_EQ(Followed(early), HeadOf(*player));

  // Made after: they find the fighters on their first frame.
  struct Case {
    Type type;
    engine::GameObject* expected;
  };
  const Case cases[] = {{Type::Player, &player->gameObject()},
                        {Type::Opponent, &opponent->gameObject()},
                        {Type::PlayerHead, HeadOf(*player)},
                        {Type::OpponentHead, HeadOf(*opponent)},
                        {Type::Other, &scenery}};
  std::vector<VirtualCameraTargetSetter*> late;
  for (const Case& c : cases) {
    late.push_back(&AddRig("LateCam", c.type));
    if (c.type == Type::Other) late.back()->target = &scenery;
    // Waking does not set the target, even with both fighters present. That leaves time to assign
    // the Other target after AddRig, as the line above does, before the first frame reads it.
    EXPECT_FALSE(late.back()->isSet);
  }
  Frames(1);
  for (size_t i = 0; i < late.size(); ++i) {
    EXPECT_TRUE(late[i]->isSet) << i;
    EXPECT_EQ(Followed(*late[i]), cases[i].expected) << i;
  }

  // Without its fighter a setter marks nothing and waits for the event.
  VirtualCameraTargetSetter& other = AddRig("NoTarget", Type::Other);
  Frames(1);
  EXPECT_FALSE(other.isSet);
  EXPECT_EQ(Followed(other), nullptr);
}

TEST_F(CamerasTest, TheFightCameraTakesItsFramingFromEachNewOpponent) {
  MakeFight(true);
  VirtualCameraTargetSetter& fight = AddRig("FightCam", Type::Player, true);
  // Given setParams as well, so the two cameras differ in their type alone, and the last check of
  // this test can put the difference in framing down to that.
  VirtualCameraTargetSetter& opponentCam = AddRig("OpponentCam", Type::Opponent, true);
  engine::CameraRig& rig = *fight.GetComponent<engine::CameraRig>();
  FighterData& data = *opponent->GetComponent<FighterData>();
  Frames(1);
  EXPECT_FLOAT_EQ(rig.screenX, data.screenX) << "taken on the first frame from the opponent already there";
  EXPECT_FLOAT_EQ(rig.cameraDistance, data.cameraDistance);

  data.screenX = 0.35f;
  data.cameraDistance = 7.5f;
  data.cameraAngle = 20.0f;
  // Raised by hand for the same opponent with new numbers. The rig is read with no frame between,
  // so the setter copies the data inside the event; the angles go from (9, 0) to (9, 20),
  // cameraAngle replacing the yaw.
  Events::OpponentFighterSet(0);
  EXPECT_FLOAT_EQ(rig.screenX, 0.35f);
  EXPECT_FLOAT_EQ(rig.cameraDistance, 7.5f);
  const engine::Vec3 e = fight.transform().EulerAngles();
  EXPECT_NEAR(e.x, 9.0f, 1e-3f) << "the rig keeps its own pitch";
  EXPECT_NEAR(e.y, 20.0f, 1e-3f);
  EXPECT_EQ(Followed(fight), &player->gameObject()) << "a new opponent does not move the player's camera";
  // Only the player's camera is framed by the opponent.
  EXPECT_NE(opponentCam.GetComponent<engine::CameraRig>()->cameraDistance, 7.5f);
}

TEST_F(CamerasTest, ThePlayersShadowFollowsThePlayersHead) {
  engine::GameObject& o = world.CreateObject("PlayerShadow");
  auto& shadow = o.AddComponent<engine::BlobShadow>();
  auto& setter = o.AddComponent<FastShadowTargetSetter>();
  // Lets the setter's first frame pass without a player, so the target it has later must come from
  // the player's arrival.
  Frames(1);
  EXPECT_FALSE(setter.isSet) << "no player yet";
  EXPECT_EQ(shadow.Followed(), &o);
  MakeFight(true);
  EXPECT_TRUE(setter.isSet);
  EXPECT_EQ(shadow.Followed(), HeadOf(*player));
}

TEST_F(CamerasTest, TheFoglessCameraDrawsWithoutFogOnlyFromAWinToTheNextReset) {
  engine::RenderSettings& settings = engine::RenderSettingsOf(world);
  settings.fog = true;
  engine::GameObject& o = world.CreateObject("WinnerCam");
  auto& camera = o.AddComponent<engine::Camera>();
  auto& fogless = o.AddComponent<CameraFogDisabler>();
  Events::RoundReset(1);
  EXPECT_FALSE(camera.Enabled());
  Events::PlayerHit(1);
  Events::OpponentWin(1);
  EXPECT_FALSE(camera.Enabled()) << "off through the round and at the player's loss";
  Events::PlayerWin(1);
  EXPECT_TRUE(camera.Enabled());

  // The two draw hooks are called by hand in the order of a draw: the first clears the shared fog
  // setting and the second restores it, so they must come as a pair.
  fogless.OnCameraPreDraw(camera);
  EXPECT_FALSE(settings.fog);
  fogless.OnCameraPostDraw(camera);
  EXPECT_TRUE(settings.fog) << "the other cameras keep the fog";
  Events::RoundReset(2);
  EXPECT_FALSE(camera.Enabled());
}

TEST_F(CamerasTest, CameraOptionsChangeTheMainCamerasLayersAndPutBackTheFirstMask) {
  engine::GameObject& main = world.CreateObject("Main Camera");
  main.SetTag("MainCamera");
  auto& camera = main.AddComponent<engine::Camera>();
  // Starts without Shop but with the fighters' layers, so that both removing Player and Opponent
  // and adding Shop change the mask visibly.
  const engine::LayerMask start = engine::Layers::kEverything & ~engine::Layers::GetMask({"Shop"});
  camera.SetCullingMask(start);
  engine::GameObject& uiCamera = world.CreateObject("UI Camera");
  uiCamera.transform().SetParent(&main.transform());

  // The return type is spelled out because a lambda would otherwise deduce a plain object and not
  // a reference. The option comes back switched off, and turning it on is what applies it.
  auto option = [&](const char* name, engine::LayerMask remove, engine::LayerMask add,
                    bool hideUI) -> engine::GameObject& {
    engine::GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    auto& c = o.AddComponent<CameraOptions>();
    c.removeOnEnable.value = remove;
    c.addOnEnable.value = add;
    c.hideUICamOnEnable = hideUI;
    return o;
  };
  engine::GameObject& hideFighters = option("HideFighters", engine::Layers::GetMask({"Player", "Opponent"}), 0, false);
  engine::GameObject& shopView = option("ShopView", 0, engine::Layers::GetMask({"Shop"}), true);

  hideFighters.SetActive(true);
  EXPECT_EQ(camera.CullingMask(), start & ~engine::Layers::GetMask({"Player", "Opponent"}));
  shopView.SetActive(true);
  EXPECT_FALSE(uiCamera.ActiveSelf());
  // The second option adds to the mask as the first left it, so the fighters stay hidden while the
  // shop appears.
  EXPECT_EQ(camera.CullingMask(),
            (start & ~engine::Layers::GetMask({"Player", "Opponent"})) | engine::Layers::GetMask({"Shop"}));

  // Turned off, either puts back the mask the main camera had at first, not the one before it.
  hideFighters.SetActive(false);
  // The whole first mask returns, which also drops the Shop layer that the other option had added.
  // The UI camera stays hidden, since that belongs to the option still on.
  EXPECT_EQ(camera.CullingMask(), start) << "even while the other option is still on";
  EXPECT_FALSE(uiCamera.ActiveSelf());
  shopView.SetActive(false);
  EXPECT_TRUE(uiCamera.ActiveSelf());
  // The shop option woke to a mask without the fighters, yet it puts back the full starting one.
  EXPECT_EQ(camera.CullingMask(), start);
}

}  // namespace
}  // namespace game
