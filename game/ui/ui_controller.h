// The screen controller: the top bar with the level and the coins, the upgrade panel between rounds,
// the win screen with its coin reward and the claim multiplied for a rewarded advertisement, the
// unlock-progress screen after it, the loss screen, the shop button and the shop and settings panels.
// Everything it shows follows the hub's events; the screens' buttons call its operations (and those
// of UIEvents on the same object).
//
// The round's screens: at the reset the top bar, the upgrade panel (from level 2, unless a revival is
// pending) and the shop button (from level 2) are up; when the round begins the panel and the button
// close; one second of game time after the knock-out the win or the loss screen opens; the next reset
// closes them all.
//
// Coins: a win pays R = 100 x the level won at once (the top bar keeps the old total until the next
// reset); a claim for a watched advertisement adds (multiplier - 1) x R more. A loss pays 25 x the
// level, shown at once; a revival takes it back.
//
// The fight half (ui_controller_fight.cpp): the two health bars with their numbers, the opponent's
// "PERFECT!" when a combo of its lands in full, and three offers, each for a rewarded advertisement:
//   a boost (one of two at a time): the power boost doubles the player's blows for a while, the
//     guard boost stuns the opponent; one is offered as the round begins and again whenever a boost
//     runs out, and both close when one is used, at the finishing call and at the end of the round;
//   the heal-up, offered while the player's health is below 40 %, which fills it up again;
//   an equipment item (a third of the player's landed blows offer one while the player fights bare
//     handed), which the player keeps until the stage's own equipment replaces it.
// An advertisement that is not watched to its reward changes nothing: the offer stays up.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class BarController;
class HealthBar;
class PerfectText;
class KOParent;
class UIAnimationItem;

class UIController : public BrioBase {
 public:
  // The most recently enabled controller (the canvas has one).
  static inline engine::Handle<UIController> Instance;

  // Set in the scene.
  engine::Handle<engine::GameObject> topBar;
  engine::Handle<UIAnimationItem> win;            // children "Extra" and "BGAlt"
  engine::Handle<UIAnimationItem> lost;           // child text "GainedReward/CoinAmountText"
  engine::Handle<UIAnimationItem> unlockPercent;  // child text "UX/GetCurrent/GainedReward/CoinAmountText"
  engine::Handle<engine::Text> levelText;
  engine::Handle<engine::Text> healthButtonText;
  engine::Handle<engine::Text> healthUpgradeRequiredText;
  engine::Handle<engine::Text> powerButtonText;
  engine::Handle<engine::Text> powerUpgradeRequiredText;
  engine::Handle<engine::Text> coinText;
  engine::Handle<engine::Text> winRewardText;  // optional: the reward on the win screen
  engine::Handle<UIAnimationItem> upgradePanelObj;
  // Each has the children "CoinPanel/GetWithCoin", "CoinPanel/GetWithAd" and "UpIcon".
  engine::Handle<engine::CanvasGroup> healthUpgradeButton;
  engine::Handle<engine::CanvasGroup> powerUpgradeButton;
  engine::Handle<UIAnimationItem> shopButton;
  engine::Handle<UIAnimationItem> shopPanel;
  engine::Handle<UIAnimationItem> settingsPanel;
  // The win screen's claim group: "GetExtraCoinBtn" and "NoThanksBtn" (with "NoThanksBtn/NoThanksText").
  engine::Handle<engine::GameObject> claimMoreParent;
  engine::Handle<engine::GameObject> claimCurrentParent;
  engine::Handle<BarController> claimBar;  // the win screen's multiplier bar
  // The loss screen's revival button: hidden once a revived round has been lost again.
  engine::Handle<engine::GameObject> reviveButton;
  engine::Handle<KOParent> kOParent;  // the knock-out sign
  float resultDelay = 1.0f;           // game seconds from the knock-out to the result screen

  bool coinTextUpdateEnabled = true;
  int multiplier = 0;

  // The fight half, set in the scene.
  engine::Handle<engine::Text> statusPlayerHealth;
  engine::Handle<engine::Text> statusOpponentHealth;
  engine::Handle<HealthBar> playerHealthBar;
  engine::Handle<HealthBar> opponentHealthBar;
  engine::Handle<PerfectText> opponentPerfectText;
  engine::Handle<UIAnimationItem> powerBoostButton;
  engine::Handle<UIAnimationItem> guardBoostButton;
  engine::Handle<UIAnimationItem> healUpButton;
  engine::Handle<UIAnimationItem> equipmentButton;  // children "EquipmentIcons" and "PowText"
  engine::Handle<engine::GameObject> tutorial;      // the fight hint (may be empty)
  engine::RoutineId prevTimerCo{};                  // the hint's pending timer routine
  int skillIndex = 0;                               // the skill of the pending boost request

  // The win reward: 100 x the cached progress level - 100 (after a win, 100 x the level won).
  static int WinReward();
  // The loss reward: 25 x the progress level.
  static int LossReward();

  void UpdateLevelUI();
  void UpdateHealthButtonUI(int);
  void UpdatePowerButtonUI(int);
  void UpdateCoin(int);
  void ResetUI(int);
  void PlayerWin(int);
  void PWinInvoke();
  void PlayerLost(int);
  void PLostInvoke();
  // The claim-more button: the bar (when there is one) settles on the multiplier, then the
  // advertisement is asked for.
  void ClaimMore(BarController* bar);
  void ClaimMoreBtn() { ClaimMore(claimBar.Get()); }
  void ClaimCallBack(int multiplier);
  void ClaimMoreResult(bool success);
  void ShowUnlockPercent();
  void Restart();
  void RestartGame(int) { Restart(); }
  void Next();
  void NextButton(int) { Next(); }
  void ShowUpgradePanel(int);
  void HideUpgradePanel(int);
  void CheckUpgradeAvailable(int);
  void ShowShopButton(int);
  void HideShopButton(int);
  void OpenSettingsPanel(int);
  void CloseSettingsPanel(int);
  void OpenShopPanel(int);
  void CloseShopPanel(int);
  // The knock-out sign: on the player's win; on the player's loss only to a humanoid opponent (a
  // target that is no fighter knocks nobody out); hidden at every round reset.
  void PlayKOAnim(int);
  void PlayLoseKoAnim(int);
  void HideKOAnim(int);
  // Hides the whole interface, or shows it again (a debug shortcut).
  void ToggleUI(int);

  // The health displays.
  void UpdatePlayerStatus(int);
  void UpdateOpponentStatus(int);
  void PlayOpponentPerfectAnim(int);
  void HideOpponentPerfectAnim(int);
  // The boost offers. The buttons call UsePowerCombo with their skill: 0 the guard boost (the
  // opponent is stunned), 1 the power boost (the player's blows are doubled).
  void ShowRandomBoost(int);
  void ShowPowerBoostButton(int);
  void ShowGuardBoostButton(int);
  void HidePowerBoostButton(int);
  void HideGuardBoostButton(int);
  void HideGuardBoostButtonDependsOnHit(int val);
  void UsePowerCombo(int skill);
  void UsePowerComboResult(bool success);
  // The heal-up offer.
  void ShowHealUpButton(int);
  void HideHealUpButton(int);
  void HealUPNow();
  void HealUpResult(bool success);
  // The equipment offer (its press is UIEvents.UseEquipment).
  void ShowEquipmentButton(int);
  void HideEquipmentButton(int);
  // A routine that runs `action` once `delay` seconds of real time have passed (checked at once and
  // then at the end of every frame), whatever the time scale.
  engine::Routine TimerCo(float delay, std::function<void()> action);
  // The fight hint, shown a moment after the player may attack on the first levels (not wired to
  // the hub in this game: see docs/fight-hud.md).
  void ShowTutorial(int val);
  void HideTutorial(int);
  void ShowTutInvoke();
  void ShowTutInvokeWithCheck();

  // What is up now (the bot and the tests read these).
  bool OfferShown(const engine::Handle<UIAnimationItem>& offer) const;
  bool AdPending() const { return boostAdPending_ || healAdPending_; }

  // What is up now (the bot and the tests read these).
  bool WinShown() const;
  bool LostShown() const;
  bool UnlockShown() const;
  bool ClaimPending() const { return claimPending_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  void SetChildText(engine::GameObject* parent, const char* path, const std::string& text);
  void SetChildActive(engine::GameObject* parent, const char* path, bool active);
  void SetClaimInteractable(bool interactable);

  void OnOpponentComboBegin(int);
  void StopTimer();

  bool claimPending_ = false;  // the bar is settling or the advertisement runs
  bool revivedRound_ = false;  // the round being played is a revival
  bool boostAdPending_ = false;
  bool healAdPending_ = false;
  int opponentComboHits_ = 0;  // the opponent's unguarded blows in its running combo
  // The offers' draws: a stream of their own, so an offer never changes how the fight plays out.
  engine::Random offerRandom_;
  bool offerRandomSeeded_ = false;
};

}  // namespace game
