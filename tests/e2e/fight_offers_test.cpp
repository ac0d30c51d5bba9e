// The fight's HUD in the real game, headless, through its real buttons: the health bars and their
// numbers after each blow (the trailing fill drains behind the bar), the boost, heal-up and equipment
// offers opening and closing on the round's events, what a watched advertisement gives and a refused
// one does not, and the opponent's perfect text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/in_game.h"
#include "engine/animation/animator.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/feedback/perfect_text.h"
#include "game/flow/game_loop.h"
#include "game/game.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/ui_animation_item.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_events.h"
#include "platform/headless/headless_clock.h"
#include "support/event_recorder.h"
#include "support/temp_dir.h"

namespace game {
namespace {

enum class Offer { PowerBoost, GuardBoost, HealUp, Equipment };

const char* NameOf(Offer o) {
  switch (o) {
    case Offer::PowerBoost:
      return "power boost";
    case Offer::GuardBoost:
      return "guard boost";
    case Offer::HealUp:
      return "heal-up";
    case Offer::Equipment:
      return "equipment";
  }
  return "?";
}

BotControl ControlOf(Offer o) {
  switch (o) {
    case Offer::PowerBoost:
      return BotControl::PowerBoost;
    case Offer::GuardBoost:
      return BotControl::GuardBoost;
    case Offer::HealUp:
      return BotControl::HealUp;
    case Offer::Equipment:
      return BotControl::Equipment;
  }
  return BotControl::Screen;
}

class FightOffers : public InGame {
 protected:
  void Start(int level, const char* ads = "grant") {
    StartOptions options;
    options.ads = ads;
    StartGame(level, 5, options);
    events.Clear();
  }
  void Begin() {
    Tap(BotControl::Screen);
    Frames(10);
    ASSERT_TRUE(GameLoop::IsGameStarted);
  }
  UIController& Ui() { return *UIController::Instance; }
  FighterController& Player() { return *Fighter::Player; }
  FighterController& Opponent() { return *Fighter::Opponent; }
  static AttributeData& Attrs(FighterController& f) { return f.fighterData->attributes; }
  static void SetHealthShare(FighterController& f, float share) {
    Attrs(f).healthCurrent = share * float(Attrs(f).healthCapacity);
  }
  // One real blow, as the attack's hit frame deals it.
  static void Blow(FighterController& attacker, float strength = 1.0f) {
    attacker.hitRate = strength;
    attacker.HitNow(0);
  }
  bool Up(Offer o) { return hands->CanReach(ControlOf(o)); }
  std::string TextAt(const char* path) {
    const engine::GameObject* o = world->Find(path);
    const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? std::string(t->text) : "<no text at " + std::string(path) + ">";
  }
  float FillAt(const char* path) {
    const engine::GameObject* o = world->Find(path);
    const engine::Image* i = o ? o->GetComponent<engine::Image>() : nullptr;
    return i ? i->fillAmount : -1.0f;
  }

  // Begins the round and brings the offer up on its own events.
  void OpenOffer(Offer o) {
    switch (o) {
      case Offer::PowerBoost:  // the scheme without buttons offers only the power boost
        GameSettings.FightPlayType = PlayType::NoButtons;
        Begin();
        break;
      case Offer::GuardBoost:  // a target to break is offered only the guard boost
        Opponent().isNotHumanoid = true;
        Begin();
        Opponent().isNotHumanoid = false;
        break;
      case Offer::HealUp:  // a (light) blow that leaves the player below 40 %
        Begin();
        SetHealthShare(Player(), 0.39f);
        Blow(Opponent(), 0.01f);
        break;
      case Offer::Equipment:  // one landed blow in three, while the player fights bare handed
        Begin();
        for (int i = 0; i < 60 && !Up(o); ++i) {
          SetHealthShare(Opponent(), 1.0f);
          Blow(Player());
          Frames(2);
        }
        break;
    }
    ASSERT_TRUE(WaitFor([&] { return Up(o); })) << NameOf(o) << " did not open";
    Frames(20);  // it has slid in
  }
};

// Each offer opens on its own events and closes on the round's: the knock-out (the round's end), the
// finishing call, and for the boosts a boost used.
TEST_F(FightOffers, EachOfferOpensOnItsEventsAndClosesOnTheRoundsEvents) {
  enum class Closer { KnockOut, FinishHim, BoostUsed };
  struct Case {
    Offer offer;
    Closer closer;
  };
  const std::vector<Case> cases = {
      {Offer::PowerBoost, Closer::KnockOut},  {Offer::PowerBoost, Closer::FinishHim},
      {Offer::PowerBoost, Closer::BoostUsed}, {Offer::GuardBoost, Closer::KnockOut},
      {Offer::GuardBoost, Closer::FinishHim}, {Offer::GuardBoost, Closer::BoostUsed},
      {Offer::HealUp, Closer::KnockOut},      {Offer::HealUp, Closer::FinishHim},
      {Offer::Equipment, Closer::KnockOut},   {Offer::Equipment, Closer::FinishHim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.offer)) + " closer " + std::to_string(int(c.closer)));
    Start(2);
    OpenOffer(c.offer);
    switch (c.closer) {
      case Closer::KnockOut:
        Attrs(Opponent()).healthCurrent = 0.5f;
        Opponent().Die(true);
        EXPECT_EQ(events.Count("RoundEnd"), 1);
        break;
      case Closer::FinishHim:
        Attrs(Opponent()).healthCurrent = 0.5f;
        Blow(Player());
        EXPECT_EQ(events.Count("FinishHim"), 1);
        break;
      case Closer::BoostUsed:
        Tap(ControlOf(c.offer));
        Frames(2);
        EXPECT_EQ(events.Count("PowerBoostUse"), 1);
        break;
    }
    Frames(2);
    EXPECT_FALSE(Up(c.offer));
    const UIAnimationItem* item = (c.offer == Offer::PowerBoost   ? Ui().powerBoostButton
                                   : c.offer == Offer::GuardBoost ? Ui().guardBoostButton
                                   : c.offer == Offer::HealUp     ? Ui().healUpButton
                                                                  : Ui().equipmentButton)
                                      .Get();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isShown);
    // Its closing plays in game time, which the knock-out and the boost slow down.
    EXPECT_TRUE(WaitFor([&] { return !item->gameObject().ActiveInHierarchy(); }, 10.0f))
        << "a closed offer is put away";
  }
}

// Pressing an offer asks for its advertisement: a watched one gives what the offer says, a refused
// one gives nothing and leaves the offer up to be pressed again.
TEST_F(FightOffers, AWatchedAdvertisementGivesTheOfferAndARefusedOneNothing) {
  for (Offer o : {Offer::PowerBoost, Offer::GuardBoost, Offer::HealUp, Offer::Equipment}) {
    for (const bool grant : {true, false}) {
      SCOPED_TRACE(std::string(NameOf(o)) + (grant ? " granted" : " denied"));
      Start(3, grant ? "grant" : "deny");
      OpenOffer(o);
      const float healthBefore = Attrs(Player()).healthCurrent;
      const engine::Transform* pow = Ui().equipmentButton->transform().Find("PowText");
      const std::string powText = pow ? std::string(pow->gameObject().GetComponent<engine::Text>()->text) : "";
      events.Clear();
      Tap(ControlOf(o));
      Frames(10);
      EXPECT_EQ(events.Count("RewardedAdSucceeed"), grant ? 1 : 0);
      EXPECT_EQ(Up(o), !grant) << "a refused advertisement leaves the offer up";
      switch (o) {
        case Offer::PowerBoost:
          EXPECT_EQ(events.Values("PowerBoostUse"), grant ? std::vector<int>{1} : std::vector<int>{});
          EXPECT_EQ(Player().isAttackDoubled, grant);
          break;
        case Offer::GuardBoost:
          EXPECT_EQ(events.Values("PowerBoostUse"), grant ? std::vector<int>{0} : std::vector<int>{});
          EXPECT_EQ(Opponent().attackLock, grant) << "the stunned opponent cannot attack";
          EXPECT_EQ(Opponent().animator->GetBool("Stunned"), grant);
          EXPECT_FALSE(Player().isAttackDoubled);
          break;
        case Offer::HealUp: {
          const int capacity = Attrs(Player()).healthCapacity;
          EXPECT_EQ(events.Count("HealUp"), grant ? 1 : 0);
          EXPECT_FLOAT_EQ(Attrs(Player()).healthCurrent, grant ? float(capacity) : healthBefore);
          EXPECT_EQ(TextAt("Canvas/FightStatus/PlayerHealth/Status"),
                    std::to_string(grant ? capacity : int(healthBefore)));
          EXPECT_FLOAT_EQ(FillAt("Canvas/FightStatus/PlayerHealth/Fill"),
                          grant ? 1.0f : healthBefore / float(capacity));
          break;
        }
        case Offer::Equipment: {
          const UIEvents& ui = *world->Find("UIController")->GetComponent<UIEvents>();
          const EquipmentPlacer* held = EquipmentPlacer::CurrentPlayerEquipment.Get();
          const bool armed = held && held->animSet != AnimSet::BareHands;
          EXPECT_EQ(armed, grant);
          EXPECT_EQ(UIEvents::LastRewardedEquipmentLevel, grant ? 3 : -1);
          // The offer showed the icon of the item it gives, and its bonus.
          const int i = ui.SelectedEquipment();
          ASSERT_GE(i, 0);
          const std::string item = ui.equipments[size_t(i)].substr(ui.equipments[size_t(i)].rfind('/') + 1);
          const engine::Transform* icons = Ui().equipmentButton->transform().Find("EquipmentIcons");
          ASSERT_NE(icons, nullptr);
          for (int k = 0; k < icons->ChildCount(); ++k)
            EXPECT_EQ(icons->GetChild(k)->gameObject().ActiveSelf(), k == i) << k;
          EXPECT_EQ(icons->GetChild(i)->gameObject().Name(), item);
          if (grant && held) {
            EXPECT_NE(held->gameObject().Name().find(item), std::string::npos) << held->gameObject().Name();
            EXPECT_EQ(powText, "+" + std::to_string(held->extraPowerPercent) + "%");
            // A new player fighter (a character change) takes the same item again, and the reward
            // keeps the level it was earned at.
            Attributes::SetProgressLevel(4);  // the next level, still within the reward
            Events::PlayerFighterSet(0);
            Frames(2);
            const EquipmentPlacer* again = EquipmentPlacer::CurrentPlayerEquipment.Get();
            ASSERT_NE(again, nullptr);
            EXPECT_NE(again, held);
            EXPECT_NE(again->gameObject().Name().find(item), std::string::npos);
            EXPECT_EQ(UIEvents::LastRewardedEquipmentLevel, 3);
          }
          break;
        }
      }
    }
  }
}

// On the desktop the number keys press the offers that are up (1 the power boost, 3 the heal-up).
TEST_F(FightOffers, TheNumberKeysPressTheOffersThatAreUp) {
  Start(2);
  OpenOffer(Offer::HealUp);
  auto& input = world->GetSystem<engine::InputSystem>();
  for (const engine::Key key : {engine::Key::Digit4, engine::Key::Digit3}) {
    input.FeedKey(key, true);
    Frames(2);
    input.FeedKey(key, false);
    Frames(10);
  }
  EXPECT_EQ(events.Count("HealUp"), 1) << "4 had nothing to press, 3 the heal-up";
  EXPECT_FLOAT_EQ(Attrs(Player()).healthCurrent, float(Attrs(Player()).healthCapacity));
}

// The heal-up opens below 40 % of the health and takes the place of an open equipment offer; the
// equipment offer stays away while the heal-up is up, while a rewarded item is in force and while the
// player holds a weapon.
TEST_F(FightOffers, TheHealUpComesBelowFortyPercentAndKeepsTheEquipmentOfferAway) {
  Start(2);
  OpenOffer(Offer::Equipment);
  SetHealthShare(Player(), 0.4f);
  Events::OpponentHit(0);
  Frames(20);
  EXPECT_FALSE(Up(Offer::HealUp)) << "40 of 100 is not low";
  EXPECT_TRUE(Up(Offer::Equipment));
  SetHealthShare(Player(), 0.39f);
  Events::OpponentHit(0);
  Frames(20);
  EXPECT_TRUE(Up(Offer::HealUp));
  EXPECT_FALSE(Up(Offer::Equipment)) << "the heal-up takes the equipment offer's place";

  struct Case {
    const char* what;
    std::function<void()> hold;
  };
  const std::vector<Case> holds = {
      {"the heal-up is up", [] {}},
      {"a rewarded item is in force",
       [this] {
         Ui().healUpButton->CloseUIItem(true);
         UIEvents::LastRewardedEquipmentLevel = 2;
       }},
      {"a weapon is held",
       [this] {
         UIEvents::LastRewardedEquipmentLevel = -1;
         EquipmentPlacer* bat = world->Instantiate("Equipment/Bat")->GetComponent<EquipmentPlacer>();
         bat->target = TargetType::Player;
         bat->SetEnabled(true);
       }},
  };
  for (const Case& c : holds) {
    SCOPED_TRACE(c.what);
    c.hold();
    Frames(20);
    for (int i = 0; i < 30; ++i) {
      SetHealthShare(Opponent(), 1.0f);
      Blow(Player());
      Frames(1);
    }
    Frames(20);
    EXPECT_FALSE(Up(Offer::Equipment));
  }
}

// Each blow shows at once on the bar and the number of the fighter who took it (in whole numbers,
// toward zero); the pale trailing fill still shows the health before the blow and then drains to
// the bar.
TEST_F(FightOffers, TheHealthDisplaysFollowEachBlowAndTheirTrailingFillDrainsAfter) {
  Start(2);
  Begin();
  struct Side {
    const char* bar;
    FighterController* victim;
    FighterController* attacker;
  };
  for (const Side& side : {Side{"Canvas/FightStatus/OpponentHealth", &Opponent(), &Player()},
                           Side{"Canvas/FightStatus/PlayerHealth", &Player(), &Opponent()}}) {
    SCOPED_TRACE(side.bar);
    const std::string bar = side.bar;
    for (int blow = 0; blow < 3; ++blow) {
      const float before = FillAt((bar + "/Fill").c_str());
      Blow(*side.attacker, 0.5f);
      const float health = Attrs(*side.victim).healthCurrent;
      const float share = health / float(Attrs(*side.victim).healthCapacity);
      ASSERT_LT(share, before) << "the blow did damage";
      EXPECT_FLOAT_EQ(FillAt((bar + "/Fill").c_str()), share);
      EXPECT_EQ(TextAt((bar + "/Status").c_str()), std::to_string(int(std::trunc(health))));
      Frames(3);
      EXPECT_GT(FillAt((bar + "/Trail").c_str()), share + 1e-4f) << "the trail lags behind the blow";
      EXPECT_TRUE(world->Find((bar + "/Mark").c_str())) << "the mark shows where the blow cut";
      // It catches up (the opponent's own blows, when one lands meanwhile, start it again).
      EXPECT_TRUE(WaitFor(
          [&] { return std::fabs(FillAt((bar + "/Trail").c_str()) - FillAt((bar + "/Fill").c_str())) < 1e-4f; }, 2.0f))
          << "the trail catches up with the bar";
    }
  }
}

// The opponent's "PERFECT!" plays when three blows of one combo of its land unguarded; a guarded
// blow or a new combo starts the count again, and the round's reset takes the text away.
TEST_F(FightOffers, TheOpponentsPerfectTextPlaysForAFullUnguardedCombo) {
  Start(2);
  Begin();
  const char* kText = "Canvas/FightStatus/OpponentPerfect";
  auto combo = [&](int blows, bool guardSecond) {
    Events::OpponentComboBegin(0);
    for (int i = 0; i < blows; ++i) {
      Player().isDefencing = guardSecond && i == 1;
      SetHealthShare(Player(), 1.0f);
      Blow(Opponent());
    }
    Player().isDefencing = false;
  };
  combo(3, true);
  EXPECT_FALSE(world->Find(kText)) << "a guarded blow spoils it";
  combo(2, false);
  combo(1, false);
  EXPECT_FALSE(world->Find(kText)) << "two combos are not one";
  combo(3, false);
  ASSERT_TRUE(world->Find(kText));
  EXPECT_EQ(TextAt(kText), "PERFECT!");
  const engine::Text& text = *world->Find(kText)->GetComponent<engine::Text>();
  const PerfectText& perfect = *Ui().opponentPerfectText;
  EXPECT_EQ(text.color, perfect.perfectInnterText);
  EXPECT_EQ(text.outlineColor, perfect.perfectOutlineText);
  EXPECT_TRUE(WaitFor([&] { return world->Find(kText)->GetComponent<engine::CanvasGroup>()->alpha == 0.0f; }))
      << "it pops up and goes";
  GameLoop::ResetRound(true);
  Frames(2);
  EXPECT_FALSE(world->Find(kText));
}

}  // namespace
}  // namespace game
