// The stages' equipment in the real game, headless: in the second stage's arena the player holds
// the bat and the opponent the wrench, each in the right hand with its fighting style; the player's
// blow gains the bat's bonus while the opponent's blow with the wrench deals the damage rule's plain
// damage. On a bare-hands level the bat is thrown away and the fighter fights bare-handed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/ui_controller.h"
#include "platform/headless/headless_clock.h"
#include "support/temp_dir.h"

namespace game {
namespace {

class EquipmentGame : public InGame {
 protected:
  void Start(int level) {
    StartOptions options;
    options.ads = "deny";
    StartGame(level, 3, options);
  }
  static std::string ItemOf(const engine::Handle<EquipmentPlacer>& slot) {
    return slot ? slot->gameObject().Name() : "<none>";
  }
  // The health a victim loses to one full-strength blow of the other side.
  static float LossFromABlow(FighterController& attacker, FighterController& victim) {
    FighterData& d = *victim.fighterData.Get();
    d.attributes.healthCurrent = 1000.0f;
    attacker.hitRate = 1.0f;
    victim.GetHit();
    return 1000.0f - d.attributes.healthCurrent;
  }
  static int FightType(FighterController& f) { return f.animator->GetInteger("FightType"); }
};

TEST_F(EquipmentGame, BothSidesHoldTheStagesItemsAndOnlyThePlayersAddsItsBonus) {
  Start(7);
  ASSERT_NE(ItemOf(EquipmentPlacer::CurrentPlayerEquipment).find("Bat"), std::string::npos)
      << ItemOf(EquipmentPlacer::CurrentPlayerEquipment);
  ASSERT_NE(ItemOf(EquipmentPlacer::CurrentOpponentEquipment).find("Wrench"), std::string::npos)
      << ItemOf(EquipmentPlacer::CurrentOpponentEquipment);
  FighterController& player = *Fighter::Player;
  FighterController& opponent = *Fighter::Opponent;
  EXPECT_EQ(FightType(player), int(AnimSet::OneHandedWeapon));
  EXPECT_EQ(FightType(opponent), int(AnimSet::OneHandedWeapon));
  EXPECT_EQ(EquipmentPlacer::CurrentOpponentEquipment->transform().Parent(),
            opponent.animator->GetBoneTransform(engine::HumanBone::RightHand));

  const float withBat = LossFromABlow(player, opponent);
  const float withWrench = LossFromABlow(opponent, player);
  const int bonus = EquipmentPlacer::CurrentPlayerEquipment->extraPowerPercent;
  ASSERT_GT(bonus, 0);
  world->Destroy(EquipmentPlacer::CurrentPlayerEquipment->gameObject());
  world->Destroy(EquipmentPlacer::CurrentOpponentEquipment->gameObject());
  Frames(1);
  EXPECT_NEAR(withBat, LossFromABlow(player, opponent) * (1.0f + float(bonus) / 100.0f), 1e-2f);
  EXPECT_FLOAT_EQ(withWrench, LossFromABlow(opponent, player)) << "the opponent's item adds nothing";
}

// The second level of a stage is fought bare-handed (the stages' equipment change): going on from
// level 5, the player throws the stage's bat away; it lies in the arena until the scene changes.
TEST_F(EquipmentGame, TheBareHandsLevelThrowsTheBatAway) {
  Start(5);
  ASSERT_NE(ItemOf(EquipmentPlacer::CurrentPlayerEquipment).find("Bat"), std::string::npos)
      << ItemOf(EquipmentPlacer::CurrentPlayerEquipment);
  engine::Handle<engine::GameObject> bat(&EquipmentPlacer::CurrentPlayerEquipment->gameObject());
  Tap(BotControl::Screen);
  Frames(20);
  Fighter::Opponent->GetComponent<FighterData>()->attributes.healthCurrent = 0.5f;
  Fighter::Opponent->Die(true);
  Tap(BotControl::NoThanks);
  Tap(BotControl::Continue);
  Frames(90);  // the throw lets go of it
  EXPECT_EQ(store.GetInt("ProgressLevel"), 6);
  EXPECT_NE(ItemOf(EquipmentPlacer::CurrentPlayerEquipment).find("BareHands"), std::string::npos)
      << ItemOf(EquipmentPlacer::CurrentPlayerEquipment);
  EXPECT_EQ(FightType(*Fighter::Player), int(AnimSet::BareHands));
  ASSERT_TRUE(bat) << "thrown, not destroyed";
  EXPECT_EQ(bat->transform().Parent(), nullptr) << "out of the hand";
  EXPECT_NE(bat->GetComponent<engine::Rigidbody>(), nullptr) << "flying";
}

}  // namespace
}  // namespace game
