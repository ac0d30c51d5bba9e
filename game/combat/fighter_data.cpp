// A fighter's attributes and the upgrade economy (see fighter_data.h).
#include "game/combat/fighter_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/flow/level_selector.h"

namespace game {

// Every health level adds 25 points to a base of 100, so level 0 gives 100 and level 3 gives 175.
// SetAttributes relies on this fixed step when it credits a capacity increase to the current
// health.
int FighterData::GetPlayerHealth(int healthLevel) { return 25 * healthLevel + 100; }

// The curve is anchored at progress level 1, where the power term is 1 and the result is exactly
// 100. Level 2 gives about 126, and growth is slightly faster than linear from there.
float FighterData::GetOpponentHealth(int progressLevel) {
  return 20.0f * (std::pow(float(progressLevel), 1.2f) - 1.0f) + 100.0f;
}

// Blow power is a share of an opponent's health, so both grow along the same curve. The + 1 lines
// up the scales: power level 0 is measured against the 100 health of progress level 1, giving 100
// times the multiplier, or 107.5 times it during the first two progress levels.
float FighterData::GetPlayerPower(int powerLevel) {
  float m = GameSettings.HitPowerMultiply;
  // The first two levels hit a little harder, so a new player wins them.
  if (Attributes::ProgressLevelCache() <= 2) m = m + 0.075f * m;
  return m * GetOpponentHealth(powerLevel + 1);
}

// A gentle correction to opponent power: about 0.995 at level 1 and 1.11 at level 10. The squared
// term bends the curve down, so it peaks near level 47 at about 1.33 and declines after that.
float FighterData::GetProgressLevelDifficulty(int progressLevel) {
  const float p = float(progressLevel);
  const float q = p / 5.6f;
  return 0.98f + 0.015f * p - 0.005f * (q * q);
}

// The price depends on the level already owned: going from 0 to 1 costs 50, from 3 to 4 costs 200.
int FighterData::GetRequiredCoinUpgradeHealth() const { return 50 * attributes.healthLevel + 50; }
int FighterData::GetRequiredCoinUpgradePower() const { return 50 * attributes.powerLevel + 50; }

int FighterData::GetProgressLevel() { return Attributes::ProgressLevel(); }

int FighterData::SetProgressLevelToNext() {
  const int next = Attributes::ProgressLevel() + 1;
  Attributes::SetProgressLevel(next);
  return next;
}

void FighterData::SetProgressLevel(int level) { Attributes::SetProgressLevel(level); }

// Event-shaped overload for PlayerWin: the int is ignored, and the next level is always counted
// from the stored one.
void FighterData::SetProgressLevelToNext(int) { SetProgressLevelToNext(); }

void FighterData::OnCreate() {
  fighterController = GetComponent<FighterController>();
  const FighterController* fc = fighterController.Get();
  // Decided once, here, from the controller's flags, and not worked out again. OnEnable chooses
  // its subscriptions by it, so the flags must be right before this runs; without a controller the
  // data counts as not the player's.
  isUserData = fc && !fc->isOpponent && !fc->isMinion;
  if (isUserData) {
    attributes.powerLevel = Attributes::PowerLevel();
    attributes.healthLevel = Attributes::HealthLevel();
  }
}

void FighterData::OnEnable() {
  AddEvent(EventName::RoundReset, IntAction::Of<&FighterData::SetAttributes>(this));
  if (isUserData) {
    AddEvent(EventName::PlayerWin,
             IntAction::Of<static_cast<void (FighterData::*)(int)>(&FighterData::SetProgressLevelToNext)>(this));
    AddEvent(EventName::RoundReset, IntAction::Of<&FighterData::AddExtraPower>(this));
  }
  // A fighter that arrives while its slot is already filled (a character change, or an opponent
  // placed into a running level) gets its numbers at once rather than at the next reset.
  const bool slotFilled = isUserData ? bool(Fighter::Player) : bool(Fighter::Opponent);
  // A minion checks the opponent's slot here, as it is not user data either.
  if (slotFilled) SetAttributes(0);
}

void FighterData::OnStart() {
  // The player is left out because its numbers carry over: running the heal rules once more here
  // could change its current health.
  if (!isUserData) SetAttributes(0);
}

// Four cases: a normal reset or a revival, for the player or for anyone else. During a revival the
// others match no branch, so an opponent keeps the health it had left when the player fell.
void FighterData::SetAttributes(int) {
  const int p = Attributes::ProgressLevelCache();
  AttributeData& a = attributes;
  if (isUserData && !Fighter::IsResurrectionEnabled) {
    // Must be read before the capacity is overwritten, since the difference is what an upgrade
    // adds to the current health.
    const int oldCapacity = a.healthCapacity;
    a.healthCapacity = GetPlayerHealth(a.healthLevel);
    a.powerCurrent = int(GetPlayerPower(a.powerLevel));
    float health;
    // Progress levels run in groups of four. The first of each group (1, 5, 9) refills completely,
    // as does a player with less than 1 health; the fourth (4, 8) heals 80% of capacity; otherwise
    // wounds carry over. With capacity 100 and 10 left, level 4 gives 90.
    if (a.healthCurrent < 1.0f || p % 4 == 1) {
      health = float(a.healthCapacity);
    } else if (p % 4 == 0) {
      health = a.healthCurrent + 0.8f * float(a.healthCapacity);
    } else {
      // Going from health level 2 to 3 lifts capacity from 150 to 175, so 90 current health
      // becomes 115. Without an upgrade the difference is 0 and nothing heals.
      health = a.healthCurrent + float(a.healthCapacity - oldCapacity);
    }
    a.healthCurrent = std::min(float(a.healthCapacity), health);
  } else if (isUserData) {
    // A revived player returns with 60% of capacity, for example 60 of 100. powerCurrent keeps its
    // earlier value.
    a.healthCapacity = GetPlayerHealth(a.healthLevel);
    a.healthCurrent = 0.6f * float(a.healthCapacity);
  } else if (!Fighter::IsResurrectionEnabled) {
    const FighterController* fc = fighterController.Get();
    if (fc && fc->isNotHumanoid) {
      // Durability scales with the combos allowed: at progress level 1 with 3 combos it is 100 * 3
      // * 0.1 = 30 times HitPowerMultiply. That multiplier is also in the player's power, so
      // changing it moves both together.
      a.healthCapacity =
          int(GetOpponentHealth(p) * float(fc->allowedComboCount) * GameSettings.HitPowerMultiply * 0.1f);
    } else {
      a.healthCapacity = int(GetOpponentHealth(p));
    }
    // Derived from the capacity just set, so it has to follow both branches above; a non-humanoid
    // target's power therefore shrinks or grows with its combo allowance.
    a.powerCurrent = int(float(a.healthCapacity) / GameSettings.OpponentPowerMultiply * GetProgressLevelDifficulty(p));
    a.healthCurrent = float(a.healthCapacity);
  }
  // Raised last and in every case, even when a revival changed nothing, so listeners read finished
  // numbers.
  Events::AttributesSet(0);
}

void FighterData::AddExtraPower(int) {
  const int p = Attributes::ProgressLevelCache();
  // Rounds replayed on the same progress level must not heal again. The marker starts at 0, so the
  // first reset at level 1 passes.
  if (lastExtraPowerLevel == p) return;
  // Adds health, not power: 20% of capacity, capped. With capacity 200, 100 becomes 140.
  attributes.healthCurrent =
      std::min(float(attributes.healthCapacity), attributes.healthCurrent + 0.2f * float(attributes.healthCapacity));
  lastExtraPowerLevel = p;
}

void FighterData::UpgradeHealth() { Upgrade(true); }
void FighterData::UpgradePower() { Upgrade(false); }

void FighterData::Upgrade(bool health) {
  if (isUserData) {
    const int cost = health ? GetRequiredCoinUpgradeHealth() : GetRequiredCoinUpgradePower();
    if (!Attributes::SpendCoin(cost)) {
      // The advertisement finishes later, when this fighter may already be gone, so the callback
      // holds a handle and checks it rather than capturing the raw pointer.
      engine::Handle<FighterData> self(this);
      LevelSelector::ShowRewardedAd(
          health ? "UpgradeHealth" : "UpgradePower", Attributes::ProgressLevelCache(),
          [self, health](bool success) {
            if (FighterData* d = self.Get()) d->GiveAwardCoin(health, success);
          },
          false);
      return;
    }
  }
  // A reference into attributes, so the increment is already visible when SetAttributes
  // recalculates from it.
  int& level = health ? attributes.healthLevel : attributes.powerLevel;
  if (level < kMaxUpgradeLevel) level += 1;
  // Comes before the events below, so their listeners find the new capacity and power in place.
  // The player's usual heal rules apply too: a purchase at progress level 5 also refills health.
  SetAttributes(0);
  if (isUserData) {
    if (health) {
      Attributes::SetHealthLevel(level);
      Events::PlayerHealthUpgraded(level);
    } else {
      Attributes::SetPowerLevel(level);
      Events::PlayerPowerUpgraded(level);
    }
  } else {
    (health ? Events::OpponentHealthUpgraded : Events::OpponentPowerUpgraded)(level);
  }
}

void FighterData::GiveAwardCoinToUpgradeHealth(bool success) { GiveAwardCoin(true, success); }
void FighterData::GiveAwardCoinToUpgradePower(bool success) { GiveAwardCoin(false, success); }

void FighterData::GiveAwardCoin(bool health, bool success) {
  if (!success) return;
  // The reward is exactly the current price, paid in as coins, and the purchase is then run again
  // through the normal path. With 30 coins and a price of 50, the retry starts from 80.
  Attributes::AddCoin(health ? GetRequiredCoinUpgradeHealth() : GetRequiredCoinUpgradePower());
  Upgrade(health);
}

// Levels from outside (a script's call, the debug overlay) stay within what the game can store.
void FighterData::SetHealthLevelManually(int healthLevel) {
  healthLevel = std::clamp(healthLevel, 0, kMaxUpgradeLevel);
  // Capacity catches up at the next SetAttributes, which sees the jump as an upgrade: from level 0
  // to 4 it adds 100 capacity and, where wounds carry over, 100 current health.
  attributes.healthLevel = healthLevel;
  if (isUserData) Attributes::SetHealthLevel(healthLevel);
  Events::PlayerHealthUpgraded(healthLevel);
}

void FighterData::SetPowerLevelManually(int powerLevel) {
  powerLevel = std::clamp(powerLevel, 0, kMaxUpgradeLevel);
  attributes.powerLevel = powerLevel;
  if (isUserData) Attributes::SetPowerLevel(powerLevel);
  Events::PlayerPowerUpgraded(powerLevel);
}

namespace {
const engine::Registration<FighterData> kFighterData("FighterData", [](auto& t) {
  t.Field("attributes", &FighterData::attributes);
  t.Field("UIIconOffset", &FighterData::UIIconOffset);
  t.Field("UIIconAngles", &FighterData::UIIconAngles);
  t.Field("screenX", &FighterData::screenX);
  t.Field("cameraDistance", &FighterData::cameraDistance);
  t.Field("cameraAngle", &FighterData::cameraAngle);
  t.Operation("SetAttributes", &FighterData::SetAttributes);
  t.Operation("AddExtraPower", &FighterData::AddExtraPower);
  t.Operation("UpgradeHealth", &FighterData::UpgradeHealth);
  t.Operation("UpgradePower", &FighterData::UpgradePower);
  t.Operation("SetHealthLevelManually", &FighterData::SetHealthLevelManually);
  t.Operation("SetPowerLevelManually", &FighterData::SetPowerLevelManually);
});
}  // namespace

}  // namespace game
