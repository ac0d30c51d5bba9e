// The operations the interface's buttons call. The attack buttons call Button with their input
// value: X with 1 (Tap), O with 2 (TapAndHold), and the guard button goes through ButtonEffect.
// Under the single-attack scheme the one attack button plays either attack at random. The upgrade
// buttons buy a level of the player's health or power (for coins, or for a rewarded advertisement
// when the coins are short and the level allows it), the panel buttons raise the hub's open and
// close events, and the revival button asks for a rewarded advertisement.
#pragma once

#include "game/core/brio_base.h"

namespace game {

class UIEvents : public BrioBase {
 public:
  // The progress level at which the player last took an equipment item for a rewarded
  // advertisement; -1 while none is in force. Kept for the whole run, not stored.
  static inline int LastRewardedEquipmentLevel = -1;

  // Raises PlayerInputDecided with the button's input (a TouchType value).
  void Button(int val);

  void UpgradeHealth();
  void UpgradePower();
  void UpgradeHealthBtn(int) { UpgradeHealth(); }
  void UpgradePowerBtn(int) { UpgradePower(); }
  void BtnOpenSettings();
  void BtnCloseSettings();
  void BtnOpenShop();
  void BtnCloseShop();
  // The revival: a rewarded advertisement "ExtraHit"; only a watched one revives.
  void Resurrect();
  void ResurrectResult(bool success);
  // An advertisement for a revival is running.
  bool ResurrectPending() const { return resurrectPending_; }

 private:
  bool resurrectPending_ = false;
};

}  // namespace game
