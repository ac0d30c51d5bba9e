// The bonus level's objects: a breakable object's damage steps as the player's blows land, its
// broken state, its repair on a round reset (kept through a revival), and the combo allowance panel
// that opens with one icon per allowed combo against a non-humanoid target.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/combat/combat_fixture.h"
#include "game/combat/fighter.h"
#include "game/core/events.h"
#include "game/feedback/bonus_combo_counter.h"
#include "game/feedback/bonus_object.h"

namespace game {
namespace {

class BonusObjects : public testing::CombatTest {
 protected:
  // An object with `steps` damage steps, only the first shown, as a scene sets it up.
  BonusObject& MakeObject(int steps, bool disableOnDead = false) {
    engine::GameObject& o = world.CreateObject("Crate");
    o.SetActive(false);
    BonusObject& b = o.AddComponent<BonusObject>();
    for (int i = 0; i < steps; ++i) {
      engine::GameObject& step = world.CreateObject("Step" + std::to_string(i));
      step.transform().SetParent(&o.transform(), false);
      step.SetActive(i == 0);
      b.objectStepsOnHit.emplace_back(&step);
    }
    b.disableObjectOnDead = disableOnDead;
    o.SetActive(true);
    return b;
  }
  static std::string Visible(const BonusObject& b) {
    std::string s;
    for (const auto& step : b.objectStepsOnHit) s += step->ActiveSelf() ? '#' : '.';
    return s;
  }
};

TEST_F(BonusObjects, ABreakableObjectStepsOnWithEachBlowAndBreaksWithTheTarget) {
  BonusObject& crate = MakeObject(3);
  EXPECT_EQ(Visible(crate), "#..");
  Events::PlayerHit(1);
  EXPECT_EQ(Visible(crate), ".#.");
  Events::PlayerHit(2);
  Events::PlayerHit(3);
  Events::PlayerHit(1);  // more blows than steps: the last one stays
  EXPECT_EQ(Visible(crate), "..#");
  EXPECT_EQ(crate.getHitCount, 2);

  // A round reset mends it, except while the player is being revived.
  Fighter::IsResurrectionEnabled = true;
  Events::RoundReset(0);
  EXPECT_EQ(Visible(crate), "..#");
  Fighter::IsResurrectionEnabled = false;
  Events::RoundReset(0);
  EXPECT_EQ(Visible(crate), "#..");

  Events::PlayerHit(1);
  Events::OpponentLost(1);
  EXPECT_TRUE(crate.isDestroyed);
  EXPECT_EQ(Visible(crate), ".##") << "the broken step shows, the visible one stays";
  Events::PlayerHit(1);
  EXPECT_EQ(Visible(crate), ".##") << "a broken object takes no more blows";

  BonusObject& vanishing = MakeObject(2, true);
  Events::OpponentLost(1);
  EXPECT_EQ(Visible(vanishing), "..");

  BonusObject& bare = MakeObject(0);
  Events::PlayerHit(1);
  Events::OpponentLost(1);
  EXPECT_FALSE(bare.isDestroyed) << "an object without steps never reacts";
}

TEST_F(BonusObjects, TheAllowancePanelHoldsOneIconPerAllowedComboAgainstATarget) {
  engine::GameObject* made = world.Instantiate("UI/BonusComboCounter");
  ASSERT_TRUE(made);
  BonusComboCounter* counter = made->GetComponent<BonusComboCounter>();
  ASSERT_TRUE(counter);
  FighterController& target = AddFighter("Target", testing::Role::Opponent);
  auto setTarget = [&](bool notHumanoid, int allowed) {
    target.isNotHumanoid = notHumanoid;
    target.allowedComboCount = allowed;
    Events::OpponentFighterSet(0);
  };
  setTarget(true, 5);
  EXPECT_TRUE(counter->isActive);
  EXPECT_EQ(counter->icons.size(), 5u);
  EXPECT_EQ(made->transform().ChildCount(), 5);
  EXPECT_TRUE(counter->passFirstRun);
  EXPECT_EQ(counter->currentIcon, -1);
  for (const auto& icon : counter->icons)
    EXPECT_EQ(icon->transform().GetChild(0)->gameObject().GetComponent<engine::Image>()->fillAmount, 0.0f);

  setTarget(true, 3);
  EXPECT_EQ(counter->icons.size(), 3u);
  EXPECT_EQ(counter->icons.front().Get(), counter->firstIcon.Get()) << "the first icon is kept";
  Frames(1);
  EXPECT_EQ(made->transform().ChildCount(), 3);

  Events::OpponentLost(1);
  EXPECT_FALSE(counter->isActive);
  setTarget(true, 2);
  EXPECT_TRUE(counter->isActive);
  setTarget(false, 2);
  EXPECT_FALSE(counter->isActive) << "a humanoid opponent closes the panel";
}

}  // namespace
}  // namespace game
