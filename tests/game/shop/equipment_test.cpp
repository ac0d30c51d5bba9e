// Equipment items on the real fighters and item templates: the slots of both sides (replacing,
// throwing away for bare hands, refusing a non-humanoid opponent), the fighting style, the worn looks
// against the opponent's health, the item's hit sounds and the damage its bonus adds.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter_data.h"
#include "game/core/events.h"
#include "game/shop/equipment_placer.h"

namespace game {
namespace {

constexpr const char* kItems[] = {"Bat", "Pan", "FoamSword", "Wrench", "Pillow"};

class EquipmentTest : public testing::CombatTest {
 protected:
  EquipmentTest() {
    testing::UseDefaultSettings();
    MakeFight(true);
  }
  EquipmentPlacer* Equip(const std::string& item, TargetType side) {
    engine::GameObject* o = world.Instantiate("Equipment/" + item);
    if (!o) return nullptr;
    EquipmentPlacer* e = o->GetComponent<EquipmentPlacer>();
    // The template's item waits disabled; the level sequencing sets the side on its copy and enables it.
    EXPECT_FALSE(e->Enabled());
    e->target = side;
    e->SetEnabled(true);
    return e;
  }
  float OpponentLossFromAPlayerBlow() {
    FighterData& d = *opponent->fighterData.Get();
    d.attributes.healthCurrent = 1000.0f;
    player->hitRate = 1.0f;
    opponent->GetHit();
    return 1000.0f - d.attributes.healthCurrent;
  }
  float PlayerLossFromAnOpponentBlow() {
    FighterData& d = *player->fighterData.Get();
    d.attributes.healthCurrent = 1000.0f;
    opponent->hitRate = 1.0f;
    player->GetHit();
    return 1000.0f - d.attributes.healthCurrent;
  }
  int FightType(FighterController* fc) { return fc->animator->GetInteger("FightType"); }
};

TEST_F(EquipmentTest, EveryItemSitsInTheRightHandWithItsStyleLooksSoundsBonusAndParticlePoint) {
  for (const char* name : kItems) {
    SCOPED_TRACE(name);
    EquipmentPlacer* e = Equip(name, TargetType::Player);
    ASSERT_TRUE(e);
    EXPECT_EQ(EquipmentPlacer::CurrentPlayerEquipment.Get(), e);
    EXPECT_EQ(&e->transform().Parent()->gameObject(),
              &player->animator->GetBoneTransform(engine::HumanBone::RightHand)->gameObject());
    EXPECT_EQ(FightType(player), int(e->animSet));
    EXPECT_NE(e->animSet, AnimSet::BareHands);
    EXPECT_EQ(e->deformationObjects.size(), 3u);
    EXPECT_FALSE(e->hitSoundSet.empty());
    EXPECT_TRUE(e->hitSoundSet[0]);
    EXPECT_GT(e->extraPowerPercent, 0);
    EXPECT_TRUE(e->particlePoint);
  }
  EXPECT_EQ(Equip("Pillow", TargetType::Player)->animSet, AnimSet::Pillow);
}

TEST_F(EquipmentTest, BareHandsThrowTheWeaponAwayWhichGoesAtTheNextSceneChange) {
  EquipmentPlacer* bat = Equip("Bat", TargetType::Player);
  engine::Handle<engine::GameObject> batObject(&bat->gameObject());
  EquipmentPlacer* hands = Equip("BareHands", TargetType::Player);
  EXPECT_EQ(EquipmentPlacer::CurrentPlayerEquipment.Get(), hands);
  EXPECT_EQ(FightType(player), 0) << "the bare-hands style";
  Frames(90);  // the throw lets go of it
  ASSERT_TRUE(batObject);
  EXPECT_EQ(batObject->transform().Parent(), nullptr) << "thrown out of the hand";
  // The thrown item follows nothing any more: its looks stay as they were on a hit.
  Events::PlayerHit(1);
  EXPECT_EQ(EquipmentPlacer::CurrentPlayerEquipment.Get(), hands);
  Events::SceneChanged(0);
  Frames(1);
  EXPECT_FALSE(batObject) << "removed at the scene change";
}

TEST_F(EquipmentTest, AnotherItemReplacesTheWeaponWithoutAThrow) {
  engine::Handle<engine::GameObject> bat(&Equip("Bat", TargetType::Player)->gameObject());
  Equip("Pillow", TargetType::Player);
  Frames(1);
  EXPECT_FALSE(bat) << "destroyed at once, not thrown";
  EXPECT_EQ(FightType(player), int(AnimSet::Pillow));
}

TEST_F(EquipmentTest, TheLookWearsAsTheHoldersOpponentLosesHealth) {
  EquipmentPlacer* e = Equip("Bat", TargetType::Player);
  FighterData& victim = *opponent->fighterData.Get();
  victim.attributes.healthCapacity = 100;
  const std::pair<float, int> cases[] = {{100, 0}, {51, 0}, {49, 1}, {26, 1}, {24, 2}, {1, 2}};
  for (const auto& [health, look] : cases) {
    victim.attributes.healthCurrent = health;
    Events::PlayerHit(1);
    EXPECT_EQ(e->ActiveLook(), look) << health;
  }
  // Four looks: thresholds at 20, 40, 60 and 80; 30 shows look 2.
  e->deformationObjects.push_back(e->deformationObjects[0]);
  victim.attributes.healthCurrent = 30;
  e->SetDeformation(0);
  EXPECT_EQ(e->ActiveLook(), 2);
}

TEST_F(EquipmentTest, TheItemsOwnHitSoundPlaysOnTheHoldersSourceUnlessTheAttackUsesTheDefaultSet) {
  EquipmentPlacer* e = Equip("Bat", TargetType::Player);
  engine::AudioSource& source = *player->audioSource.Get();
  player->useDefaultSoundSet = true;
  Events::PlayerHit(1);
  EXPECT_NE(source.clip, e->hitSoundSet[0]);
  player->useDefaultSoundSet = false;
  Events::PlayerHit(1);
  EXPECT_EQ(source.clip, e->hitSoundSet[0]);
  EXPECT_GE(source.volume, 0.6f * e->maxSoundVolume);
  EXPECT_LE(source.volume, e->maxSoundVolume);
}

TEST_F(EquipmentTest, ThePlayersItemAddsItsBonusAndTheOpponentsItemKeepsTheDamageRule) {
  const float bare = OpponentLossFromAPlayerBlow();
  ASSERT_GT(bare, 0.0f);
  EquipmentPlacer* bat = Equip("Bat", TargetType::Player);
  EXPECT_NEAR(OpponentLossFromAPlayerBlow(), bare * (1.0f + float(bat->extraPowerPercent) / 100.0f), 1e-3f);

  // The bonus is the player's: an opponent's blow with its item does the damage rule's plain damage,
  // the same as with bare hands.
  world.Destroy(bat->gameObject());
  Frames(1);
  const float opponentBare = PlayerLossFromAnOpponentBlow();
  EquipmentPlacer* wrench = Equip("Wrench", TargetType::Opponent);
  ASSERT_EQ(EquipmentPlacer::CurrentOpponentEquipment.Get(), wrench);
  EXPECT_EQ(FightType(opponent), 1);
  EXPECT_FLOAT_EQ(PlayerLossFromAnOpponentBlow(), opponentBare);
}

TEST_F(EquipmentTest, DisablingClearsOnlyTheCurrentSlotAndANonHumanoidOpponentHoldsNothing) {
  EquipmentPlacer* pan = Equip("Pan", TargetType::Player);
  EquipmentPlacer* bat = Equip("Bat", TargetType::Player);
  Frames(1);  // the pan is gone
  bat->SetEnabled(false);
  EXPECT_FALSE(EquipmentPlacer::CurrentPlayerEquipment);
  EXPECT_EQ(FightType(player), 0);
  (void)pan;

  opponent->isNotHumanoid = true;
  engine::GameObject* o = world.Instantiate("Equipment/Wrench");
  EquipmentPlacer* e = o->GetComponent<EquipmentPlacer>();
  e->target = TargetType::Opponent;
  engine::Handle<engine::GameObject> item(o);
  e->SetEnabled(true);
  Frames(1);
  EXPECT_FALSE(item);
  EXPECT_FALSE(EquipmentPlacer::CurrentOpponentEquipment);
}

}  // namespace
}  // namespace game
