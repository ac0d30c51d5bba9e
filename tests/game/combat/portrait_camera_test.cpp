// The fighters' portrait cameras: each side's setter registers itself when created (a newer one
// replacing the older), and hangs its camera on the head of every new fighter of its side, at the
// fighter's own offset and angles, also when the fighter came first.
#include "combat_fixture.h"
#include "engine/animation/animator.h"
#include "game/combat/fighter_data.h"
#include "game/presentation/fighter_ui_cam_setter.h"

namespace game {
namespace {

using testing::CombatTest;

class PortraitCameraTest : public CombatTest {
 protected:
  FighterUICamSetter& AddSetter(const char* name, bool followPlayer) {
    engine::GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    auto& setter = o.AddComponent<FighterUICamSetter>();
    setter.followPlayer = followPlayer;
    o.SetActive(true);
    return setter;
  }
  static engine::Transform* Head(FighterController& f) { return f.animator->GetBoneTransform(engine::HumanBone::Head); }
};

TEST_F(PortraitCameraTest, EachSidesSetterRegistersWhenCreatedAndANewerOneReplacesIt) {
  FighterUICamSetter& first = AddSetter("PlayerPortrait", true);
  FighterUICamSetter& opponentSide = AddSetter("OpponentPortrait", false);
  EXPECT_EQ(FighterUICamSetter::Player.Get(), &first);
  EXPECT_EQ(FighterUICamSetter::Opponent.Get(), &opponentSide);

  engine::Handle<FighterUICamSetter> older(first);
  FighterUICamSetter& second = AddSetter("PlayerPortrait2", true);
  Frames(1);
  EXPECT_EQ(FighterUICamSetter::Player.Get(), &second);
  EXPECT_FALSE(older) << "the older setter of the same side is destroyed";
  EXPECT_EQ(FighterUICamSetter::Opponent.Get(), &opponentSide);
}

TEST_F(PortraitCameraTest, ThePortraitCameraHangsOnTheNewFightersHead) {
  FighterUICamSetter& playerSide = AddSetter("PlayerPortrait", true);
  FighterUICamSetter& opponentSide = AddSetter("OpponentPortrait", false);
  MakeFight(true);
  ASSERT_TRUE(Head(*player) && Head(*opponent));
  EXPECT_EQ(playerSide.transform().Parent(), Head(*player));
  EXPECT_EQ(opponentSide.transform().Parent(), Head(*opponent));
  EXPECT_TRUE(playerSide.isSet);
  // At the fighter's own offset and angles, taken again for every new fighter of the side.
  FighterData& data = *player->GetComponent<FighterData>();
  data.UIIconOffset = {0.05f, 0.1f, 0.6f};
  data.UIIconAngles = {0.0f, 180.0f, 0.0f};
  Events::PlayerFighterSet(0);
  EXPECT_NEAR(glm::distance(playerSide.transform().LocalPosition(), data.UIIconOffset), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(playerSide.transform().Forward(), -Head(*player)->Forward()), 0.0f, 1e-3f)
      << "turned to look back at the face";

  // A setter that comes after its fighter finds it on its first frame.
  FighterUICamSetter& late = AddSetter("LatePortrait", false);
  EXPECT_FALSE(late.isSet);
  Frames(1);
  EXPECT_TRUE(late.isSet);
  EXPECT_EQ(late.transform().Parent(), Head(*opponent));
}

}  // namespace
}  // namespace game
