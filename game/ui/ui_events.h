// The operations the interface's buttons call. The attack buttons call Button with their input
// value: X with 1 (Tap), O with 2 (TapAndHold), and the guard button goes through ButtonEffect.
// Under the single-attack scheme the one attack button plays either attack at random. The upgrade
// buttons buy a level of the player's health or power (for coins, or for a rewarded advertisement
// when the coins are short and the level allows it), the panel buttons raise the hub's open and
// close events, and the revival button asks for a rewarded advertisement.
//
// The equipment reward: the fight's equipment offer shows one of `equipments` (picked by
// SetEquipment); a watched advertisement puts it on the player and notes the level. Every new player
// fighter (a character change in the shop) gets the same item again, until the stage's own equipment
// replaces it two levels later (the level sequencing sets the level back to -1 then).
#pragma once

#include <string>
#include <vector>

#include "engine/core/random.h"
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

  // The items the equipment offer can show (template resource paths, in the order of the offer's
  // icons); set in the scene.
  std::vector<std::string> equipments;

  // Picks the item to offer: a random index into `equipments` (-1 when there is none).
  int SetEquipment();
  int SelectedEquipment() const { return selectedEquipment_; }
  // The damage bonus of equipments[index], in percent, read off its template (0 when unreadable).
  int ExtraPowerPercent(int index);
  // The equipment offer: a rewarded advertisement "UseEquipment"; only a watched one equips.
  void UseEquipment();
  void UseEquipmentResult(bool success);
  bool EquipmentPending() const { return equipmentPending_; }
  // A new player fighter takes the rewarded item again, without extending the reward.
  void AutoEquip(int);

  void OnEnable() override;

 private:
  bool resurrectPending_ = false;
  bool equipmentPending_ = false;
  int selectedEquipment_ = 0;
  engine::Random equipmentRandom_;  // apart from the fight's draws
  bool equipmentRandomSeeded_ = false;
};

}  // namespace game
