// A fighter's attributes and the upgrade economy: FighterData sits beside every FighterController.
// It works out health and power from the upgrade levels (the player) or from the progress level
// (the opponent and minions), heals the player between rounds and levels, and sells health and
// power upgrades for coins, or for a rewarded advertisement when the coins are short. It also holds
// the per-fighter values the cameras read.
//
// Subscriptions, made when enabled in this order: RoundReset -> SetAttributes (everyone), then for
// the player PlayerWin -> SetProgressLevelToNext and RoundReset -> AddExtraPower, so on a reset the
// player's attributes are recomputed before the between-levels heal.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "game/combat/attribute_data.h"
#include "game/core/brio_base.h"

namespace game {

class FighterController;

class FighterData : public BrioBase {
 public:
  AttributeData attributes;
  bool usingPowerBoost = false;  // the player's power boost is running
  bool usingGuardBoost = false;  // the player's reaction is Guard; cleared at PlayerReady
  engine::Vec3 UIIconOffset{0.0f};
  engine::Vec3 UIIconAngles{0.0f};
  float screenX = 0.3f;
  float cameraDistance = 6.0f;
  float cameraAngle = 120.0f;

  // Formulas. The progress level is the cached one (Attributes.ProgressLevelCache).
  static int GetPlayerHealth(int healthLevel);
  static float GetOpponentHealth(int progressLevel);
  static float GetPlayerPower(int powerLevel);
  static float GetProgressLevelDifficulty(int progressLevel);
  int GetRequiredCoinUpgradeHealth() const;
  int GetRequiredCoinUpgradePower() const;

  static int GetProgressLevel();
  static int SetProgressLevelToNext();
  static void SetProgressLevel(int level);
  void SetProgressLevelToNext(int);

  void SetAttributes(int);
  void AddExtraPower(int);
  void UpgradeHealth();
  void UpgradePower();
  void GiveAwardCoinToUpgradeHealth(bool success);
  void GiveAwardCoinToUpgradePower(bool success);
  // Debug controls: set a level without recomputing the attributes.
  void SetHealthLevelManually(int healthLevel);
  void SetPowerLevelManually(int powerLevel);

  bool IsUserData() const { return isUserData; }

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  void Upgrade(bool health);
  void GiveAwardCoin(bool health, bool success);

  bool isUserData = false;
  engine::Handle<FighterController> fighterController;
  int lastExtraPowerLevel = 0;
};

}  // namespace game
