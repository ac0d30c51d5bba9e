// What each moment of a fight asks of the time control, request by request: a landed blow (the
// player's, the opponent's, a minion's), a blow that does not land, a knock-out and the power boosts.
#include "combat_fixture.h"
#include "game/combat/fighter_data.h"

namespace game {
namespace {

using testing::CombatTest;
using testing::Role;
using Op = TimeControl::Request::Op;
using Type = TimeControl::ControlType;
using Request = TimeControl::Request;

// Records what is asked of the time control through an observer, acts out one moment of a fight at
// a time, and compares the whole list of requests, order included. The observer is set after
// MakeFight, so requests made while building the fight are not recorded. Describe turns a list
// into text for the failure message.
std::string Describe(const std::vector<Request>& rs) {
  std::string out;
  for (const Request& r : rs)
    out += "{op " + std::to_string(int(r.op)) + " scale " + std::to_string(r.timeScale) + " speed " +
           std::to_string(r.speed) + " normalize " + std::to_string(r.normalizeSpeed) + " wait " +
           std::to_string(r.wait) + " type " + std::to_string(int(r.type)) + " mixers " +
           std::to_string(r.changeMixers) + " fixed " + std::to_string(r.changeFixedTimeStep) + "} ";
  return out;
}

class TimeRequestsTest : public CombatTest {
 protected:
  void SetUp() override {
    MakeFight();
    // The lambda captures nothing, so the test itself is handed over as the pointer that comes
    // back as self.
    TimeControl::SetObserver(
        [](void* self, const Request& r) { static_cast<TimeRequestsTest*>(self)->asked.push_back(r); }, this);
  }
  std::vector<Request> asked;
};

// A request with all defaults. Each blow, landed or not, asks for it before its hit stop.
const Request kResetMixers{};
// Only these two vary: the player's landed blow waits 0.015, the others 0.01, and only a blow that
// does not land changes the fixed step.
Request HitStop(float wait, bool fixedStep) {
  return {Op::SmoothChangeThenNormalize, 0.02f, 100.0f, 50.0f, wait, Type::Immediate, false, fixedStep};
}
// Slows to 0.2 rather than 0.02, far more gradually than a hit stop, and takes the mixers along.
const Request kKnockOut{Op::SmoothChangeThenNormalize, 0.2f, 0.75f, 5.0f, 0.0f, Type::Immediate, true, true};
const Request kBoost{Op::SmoothChangeThenNormalize, 0.02f, 16.0f, 16.0f, 0.1f, Type::Immediate, false, false};

TEST_F(TimeRequestsTest, EachMomentOfAFightAsksTheTimeControlForItsOwnChange) {
  FighterController& minion = AddFighter("Minion", Role::Minion, engine::Vec3(1.0f, 0.0f, 0.0f));
  Frames(2);
  struct Case {
    const char* moment;
    std::function<void()> act;
    std::vector<Request> want;
  };
  // The rows share their fighters, so the minion strikes before it is struck down, and the
  // knock-out comes last.
  const Case cases[] = {
      {"the player's blow lands", [&] { player->HitNow(0); }, {kResetMixers, HitStop(0.015f, false)}},
      {"the opponent's blow lands", [&] { opponent->HitNow(0); }, {kResetMixers, HitStop(0.01f, false)}},
      {"a minion's blow lands", [&] { minion.HitNow(0); }, {kResetMixers, HitStop(0.01f, false)}},
      {"a blow misses or is blocked", [&] { player->NoHit(0); }, {kResetMixers, HitStop(0.01f, true)}},
      // Only the fighters' knock-outs slow the game down, not a minion's death.
      {"a minion is struck down", [&] { minion.GetHit(); }, {}},
      {"the stun boost", [&] { player->UsePowerBoostCombo(0); }, {kBoost}},
      {"the attack boost", [&] { player->UsePowerBoostCombo(1); }, {kBoost}},
      {"a knock-out", [&] { opponent->Die(true); }, {kKnockOut}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    // Set before every moment to keep the blows weak: a knock-out would add its own request to the
    // list.
    player->hitRate = 0.01f;
    opponent->hitRate = 0.01f;
    asked.clear();
    c.act();
    EXPECT_EQ(asked, c.want) << Describe(asked);
  }
  // Shows that the minion really died, so its empty list does not come from a blow that did
  // nothing.
  EXPECT_TRUE(minion.isDead);
}

}  // namespace
}  // namespace game
