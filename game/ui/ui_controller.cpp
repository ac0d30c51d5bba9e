// The screen controller (see ui_controller.h).
#include "game/ui/ui_controller.h"

#include <string>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/combat/bar_controller.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/feedback/perfect_text.h"
#include "game/flow/game_loop.h"
#include "game/flow/level_selector.h"
#include "game/presentation/fight_effects.h"
#include "game/ui/progress_widgets.h"
#include "game/ui/ui_animation_item.h"

namespace game {

namespace {

// The player's data, or null while there is no player or it has no data. The callers return early
// on null and leave their texts and buttons as they were.
FighterData* PlayerData() {
  FighterController* p = Fighter::Player.Get();
  return p ? p->fighterData.Get() : nullptr;
}

void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get()) t->SetText(value);
}

void Open(const engine::Handle<UIAnimationItem>& item) {
  if (UIAnimationItem* i = item.Get()) i->OpenUIItem();
}

// Closes with the object disabled at the end. CloseUIItem ignores a panel that is not open, so
// callers such as ResetUI can close several panels without asking which one is up.
void Close(const engine::Handle<UIAnimationItem>& item) {
  if (UIAnimationItem* i = item.Get()) i->CloseUIItem(true);
}

// A panel counts as shown from the start of its opening to the start of its closing, since isShown
// changes at once and not when the animation ends. A panel under an inactive parent does not
// count.
bool Shown(const engine::Handle<UIAnimationItem>& item) {
  const UIAnimationItem* i = item.Get();
  return i && i->isShown && i->gameObject().ActiveInHierarchy();
}

// Finds a descendant by a path relative to the parent, and gives null when the parent or the path
// is missing. The helpers built on it then skip, so a screen layout may lack some of the children
// named here.
engine::GameObject* Child(engine::GameObject* parent, const char* path) {
  if (!parent) return nullptr;
  engine::Transform* t = parent->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

// Pays for the level just won, since the cached level has already moved on: after winning level 3
// the cache holds 4, and 100 * 4 - 100 gives 300. Called before the cache moves on, it would give
// 100 less.
int UIController::WinReward() { return 100 * Attributes::ProgressLevelCache() - 100; }
// A loss does not advance the level, so nothing is subtracted: losing on level 4 pays 25 * 4 =
// 100.
int UIController::LossReward() { return 25 * Attributes::ProgressLevel(); }

// Takes over as the current instance and ties the handlers to the game's events. Several handlers
// share an event, RoundReset above all, and the int they receive is mostly unused, which is why
// direct calls in this class pass 0.
void UIController::OnEnable() {
  Instance = this;
  // Seeded once per controller from the world's seed, so the same world seed gives the same
  // starting state, and disabling and enabling the controller again does not restart the sequence.
  if (!offerRandomSeeded_) {
    offerRandom_.Seed(world().seed() ^ 0x6f66666572735eedull);
    offerRandomSeeded_ = true;
  }
  // The event names the loser and the handler the winner: the opponent's loss is what starts the
  // win flow. The separate PlayerWin event, bound further down, plays the knockout effect.
  AddEvent(EventName::OpponentLost, IntAction::Of<&UIController::PlayerWin>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&UIController::PlayerLost>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&UIController::ResetUI>(this));
  AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&UIController::UpdateHealthButtonUI>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&UIController::UpdatePowerButtonUI>(this));
  AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&UIController::UpdatePlayerStatus>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&UIController::UpdatePlayerStatus>(this));
  AddEvent(EventName::AttributesSet, IntAction::Of<&UIController::UpdatePlayerStatus>(this));
  AddEvent(EventName::AttributesSet, IntAction::Of<&UIController::UpdateOpponentStatus>(this));
  // The hit events name the one who strikes, so the status to refresh is the other fighter's:
  // PlayerHit updates the opponent and OpponentHit the player.
  AddEvent(EventName::PlayerHit, IntAction::Of<&UIController::UpdateOpponentStatus>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&UIController::UpdatePlayerStatus>(this));
  AddEvent(EventName::CoinEarned, IntAction::Of<&UIController::UpdateCoin>(this));
  AddEvent(EventName::CoinSpent, IntAction::Of<&UIController::UpdateCoin>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&UIController::ShowUpgradePanel>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&UIController::HideUpgradePanel>(this));
  AddEvent(EventName::PlayerHealthUpgraded, IntAction::Of<&UIController::CheckUpgradeAvailable>(this));
  AddEvent(EventName::PlayerPowerUpgraded, IntAction::Of<&UIController::CheckUpgradeAvailable>(this));
  // Coins also change what the upgrade panel can sell (a watched claim, a revival's refund).
  AddEvent(EventName::CoinEarned, IntAction::Of<&UIController::CheckUpgradeAvailable>(this));
  AddEvent(EventName::CoinSpent, IntAction::Of<&UIController::CheckUpgradeAvailable>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&UIController::ShowShopButton>(this));
  AddEvent(EventName::RoundBegin, IntAction::Of<&UIController::HideShopButton>(this));
  // A boost is offered when the round begins and again when a used one ends; the end of the round,
  // the use of a boost and FinishHim take the buttons away.
  AddEvent(EventName::RoundBegin, IntAction::Of<&UIController::ShowRandomBoost>(this));
  AddEvent(EventName::PowerBoostEnd, IntAction::Of<&UIController::ShowRandomBoost>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&UIController::HidePowerBoostButton>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&UIController::HidePowerBoostButton>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&UIController::HidePowerBoostButton>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&UIController::HideGuardBoostButton>(this));
  AddEvent(EventName::PowerBoostUse, IntAction::Of<&UIController::HideGuardBoostButton>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&UIController::HideGuardBoostButton>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&UIController::HideHealUpButton>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&UIController::HideHealUpButton>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&UIController::ShowHealUpButton>(this));
  AddEvent(EventName::PlayerHit, IntAction::Of<&UIController::ShowEquipmentButton>(this));
  AddEvent(EventName::RoundEnd, IntAction::Of<&UIController::HideEquipmentButton>(this));
  AddEvent(EventName::FinishHim, IntAction::Of<&UIController::HideEquipmentButton>(this));
  AddEvent(EventName::SettingsOpened, IntAction::Of<&UIController::OpenSettingsPanel>(this));
  AddEvent(EventName::SettingsClosed, IntAction::Of<&UIController::CloseSettingsPanel>(this));
  AddEvent(EventName::ShopOpened, IntAction::Of<&UIController::OpenShopPanel>(this));
  AddEvent(EventName::ShopClosed, IntAction::Of<&UIController::CloseShopPanel>(this));
  AddEvent(EventName::OpponentHit, IntAction::Of<&UIController::PlayOpponentPerfectAnim>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&UIController::HideOpponentPerfectAnim>(this));
  // The perfect text counts the blows of one combo of the opponent's.
  AddEvent(EventName::OpponentComboBegin, IntAction::Of<&UIController::OnOpponentComboBegin>(this));
  AddEvent(EventName::PlayerWin, IntAction::Of<&UIController::PlayKOAnim>(this));
  AddEvent(EventName::PlayerLost, IntAction::Of<&UIController::PlayLoseKoAnim>(this));
  AddEvent(EventName::RoundReset, IntAction::Of<&UIController::HideKOAnim>(this));
}

void UIController::OnDisable() {
  BrioBase::OnDisable();
  // Cleared only while it still points here, so a controller enabled later, which has already
  // taken the place, keeps it.
  if (Instance.Get() == this) Instance.Reset();
}

// Fills the texts once from the current values, because the events refresh them only on a change.
void UIController::OnStart() {
  UpdateLevelUI();
  UpdateHealthButtonUI(0);
  UpdatePowerButtonUI(0);
  UpdateCoin(0);
}

void UIController::UpdateLevelUI() { SetText(levelText, "LEVEL " + std::to_string(FighterData::GetProgressLevel())); }

void UIController::UpdateHealthButtonUI(int) {
  const FighterData* data = PlayerData();
  if (!data) return;
  SetText(healthButtonText, "(" + std::to_string(data->attributes.healthLevel) + ") HEALTH");
  SetText(healthUpgradeRequiredText, std::to_string(data->GetRequiredCoinUpgradeHealth()));
}

void UIController::UpdatePowerButtonUI(int) {
  const FighterData* data = PlayerData();
  if (!data) return;
  SetText(powerButtonText, "POWER (" + std::to_string(data->attributes.powerLevel) + ")");
  SetText(powerUpgradeRequiredText, std::to_string(data->GetRequiredCoinUpgradePower()));
}

// Skipped while the win flow holds the counter still, from PlayerWin until ResetUI turns it on
// again. The coins themselves are not affected.
void UIController::UpdateCoin(int) {
  if (coinTextUpdateEnabled) SetText(coinText, std::to_string(Attributes::CoinAmount()));
}

// Brings the screen back to the state before a fight: result panels closed, top bar up, the claim
// unlocked and the coin counter live again.
void UIController::ResetUI(int) {
  if (engine::GameObject* bar = topBar.Get()) bar->SetActive(true);
  Close(lost);
  Close(win);
  Close(unlockPercent);
  // The win screen starts with the group that offers more, and the other claim group hidden.
  if (engine::GameObject* g = claimMoreParent.Get()) g->SetActive(true);
  if (engine::GameObject* g = claimCurrentParent.Get()) g->SetActive(false);
  coinTextUpdateEnabled = true;
  claimPending_ = false;
  // A result still waiting for its delay is dropped; otherwise its screen would open over the new
  // round.
  CancelInvoke("PWinInvoke");
  CancelInvoke("PLostInvoke");
  // A revival resets the round with the revival pending: that round is the revived one.
  revivedRound_ = Fighter::IsResurrectionEnabled;
}

// ---- the upgrade panel --------------------------------------------------------------------------

void UIController::ShowUpgradePanel(int) {
  // There is no upgrade panel on the first level or in a revived round. Hiding it here also covers
  // a panel left open from before.
  if (Attributes::ProgressLevel() == 1 || Fighter::IsResurrectionEnabled) {
    HideUpgradePanel(0);
    return;
  }
  // The buttons are brought up to date before the panel opens, so it does not appear with old
  // prices or states.
  CheckUpgradeAvailable(0);
  Open(upgradePanelObj);
}

void UIController::HideUpgradePanel(int) {
  CheckUpgradeAvailable(0);
  Close(upgradePanelObj);
}

// Sets both upgrade buttons by what the player can pay. Up to level 4 coins are the only way, so a
// button the player cannot afford is locked. From level 5 both buttons stay pressable, and one
// that coins do not cover offers an advertisement instead.
void UIController::CheckUpgradeAvailable(int) {
  const FighterData* data = PlayerData();
  if (!data) return;
  const bool a = Attributes::IsCoinEnough(data->GetRequiredCoinUpgradeHealth());
  const bool b = Attributes::IsCoinEnough(data->GetRequiredCoinUpgradePower());
  const bool early = Attributes::ProgressLevel() <= 4;
  // One rule for both buttons. With too few coins on level 4, the button is locked and shows its
  // coin price and NotEnough; on level 5 it stays pressable and shows GetWithAd, with NotEnough
  // hidden.
  auto apply = [&](const engine::Handle<engine::CanvasGroup>& button, bool affordable) {
    engine::CanvasGroup* group = button.Get();
    if (!group) return;
    engine::GameObject* o = &group->gameObject();
    if (early) {
      group->interactable = affordable;
      // The price shows how it will be paid, and a button that cannot be paid shows why.
      SetChildActive(o, "CoinPanel/GetWithCoin", true);
      SetChildActive(o, "CoinPanel/GetWithAd", false);
      SetChildActive(o, "UpIcon", affordable);
      SetChildActive(o, "NotEnough", !affordable);
    } else {
      group->interactable = true;
      SetChildActive(o, "CoinPanel/GetWithCoin", affordable);
      SetChildActive(o, "CoinPanel/GetWithAd", !affordable);
      SetChildActive(o, "UpIcon", affordable);
      SetChildActive(o, "NotEnough", false);
    }
  };
  apply(healthUpgradeButton, a);
  apply(powerUpgradeButton, b);
}

// The shop button is kept away on the first level, like the upgrade panel, but unlike the panel it
// does come back in a revived round.
void UIController::ShowShopButton(int) {
  if (Attributes::ProgressLevel() == 1) {
    Close(shopButton);
  } else {
    Open(shopButton);
  }
}

void UIController::HideShopButton(int) { Close(shopButton); }

void UIController::OpenSettingsPanel(int) { Open(settingsPanel); }
void UIController::CloseSettingsPanel(int) { Close(settingsPanel); }
void UIController::OpenShopPanel(int) { Open(shopPanel); }
void UIController::CloseShopPanel(int) { Close(shopPanel); }

void UIController::PlayKOAnim(int) {
  if (KOParent* ko = kOParent.Get()) ko->PlayKOEffect();
}

void UIController::PlayLoseKoAnim(int) {
  const FighterController* opponent = Fighter::Opponent.Get();
  // No knockout effect when a non-humanoid opponent beats the player. With no opponent present the
  // effect still plays.
  if (opponent && opponent->isNotHumanoid) return;
  if (KOParent* ko = kOParent.Get()) ko->PlayKOEffect();
}

void UIController::HideKOAnim(int) {
  if (KOParent* ko = kOParent.Get()) ko->HideKOEffect();
}

// ---- the win ------------------------------------------------------------------------------------

void UIController::PlayerWin(int) {
  // Switched off before the coins are added, so an update raised by AddCoin leaves the old amount
  // on the counter during the win screens.
  coinTextUpdateEnabled = false;
  Attributes::AddCoin(WinReward());
  // The base reward is already paid at this point; the delay only holds back the screen, and
  // ClaimMoreResult later adds just the extra part.
  Invoke("PWinInvoke", resultDelay);
}

// Opens and fills the win screen after the delay. The reward is worked out again and not carried
// over, so it matches the amount paid as long as the cached level has not changed in between.
void UIController::PWinInvoke() {
  const int reward = WinReward();
  Open(win);
  SetChildText(claimMoreParent.Get(), "NoThanksBtn/NoThanksText", std::to_string(reward));
  SetText(winRewardText, "+" + std::to_string(reward));
  SetClaimInteractable(true);
  // The unlock screen that follows shows the same reward. It is written now for a player who
  // declines the claim; ClaimMoreResult overwrites it with the multiplied amount.
  if (UIAnimationItem* u = unlockPercent.Get())
    SetChildText(&u->gameObject(), "UX/GetCurrent/GainedReward/CoinAmountText", std::to_string(reward));
  if (BarController* bar = claimBar.Get()) bar->ResetBar();
  claimPending_ = false;
  engine::GameObject* screen = win ? &win->gameObject() : nullptr;
  // True after the last level of a stage: winning level 4 leaves 5 in the cache, and 5 % 4 is 1.
  // After other levels it depends on the setting, being true when the alternative layout is off.
  const bool extra = Attributes::ProgressLevelCache() % 4 == 1 || !GameSettings.ShowAltUI;
  if (extra) {
    // The bar stays hidden through the following screens until ResetUI shows it again.
    if (engine::GameObject* bar = topBar.Get()) bar->SetActive(false);
  }
  SetChildActive(screen, "Extra", extra);
  SetChildActive(screen, "BGAlt", !extra);
}

// Starts the claim for a multiplied reward: stop the bar, take its multiplier, show the
// advertisement, then pay. claimPending_ is set first, so a second press before the result does
// nothing.
void UIController::ClaimMore(BarController* bar) {
  if (claimPending_) return;
  claimPending_ = true;
  SetClaimInteractable(false);
  if (!bar) {
    // Without a bar there is no multiplier to stop on, so the claim goes ahead with 5.
    ClaimCallBack(5);
    return;
  }
  // The bar reports back later, so the callback holds a handle and does nothing if this controller
  // is gone by then.
  engine::Handle<UIController> self(this);
  bar->StopBar(
      [self](int m) {
        if (UIController* c = self.Get()) c->ClaimCallBack(m);
      },
      nullptr);
}

// The multiplier is stored because the advertisement's result carries only success or failure.
// ClaimMoreResult reads it when it pays.
void UIController::ClaimCallBack(int m) {
  multiplier = m;
  engine::Handle<UIController> self(this);
  LevelSelector::ShowRewardedAd(
      "Claim5x", Attributes::ProgressLevel() - 1,
      [self](bool success) {
        if (UIController* c = self.Get()) c->ClaimMoreResult(success);
      },
      true);
}

void UIController::ClaimMoreResult(bool success) {
  // Cleared before anything else: ShowUnlockPercent returns while a claim is pending, so on
  // success the screen would not move on.
  claimPending_ = false;
  if (!success) {
    // Nothing paid: the win screen stays, and its claim may be tried again.
    engine::Log::Info("Claim: the advertisement gave no reward; the win screen stays");
    // Undoes what ClaimMore locked, button and bar, so the next try starts as the first did.
    SetClaimInteractable(true);
    if (BarController* bar = claimBar.Get()) bar->ResetBar();
    return;
  }
  const int reward = WinReward();
  // One share was paid in PlayerWin, so only the rest is added. With a reward of 300 and a
  // multiplier of 5 this adds 4 * 300 = 1200, and the text below shows the full 1500.
  Attributes::AddCoin((multiplier - 1) * reward);
  if (UIAnimationItem* u = unlockPercent.Get())
    SetChildText(&u->gameObject(), "UX/GetCurrent/GainedReward/CoinAmountText", std::to_string(multiplier * reward));
  ShowUnlockPercent();
}

// Leads from the win screen to the unlock screen, both after a paid claim and when called by name
// without one.
void UIController::ShowUnlockPercent() {
  if (claimPending_) return;  // the claim's advertisement decides first
  Close(win);
  Open(unlockPercent);
}

// Moves on after a win. The opponent's data gets one health and one power upgrade before the round
// is reset, so the stronger values are in place for the reset.
void UIController::Next() {
  if (FighterController* o = Fighter::Opponent.Get()) {
    if (FighterData* data = o->fighterData.Get()) {
      data->UpgradeHealth();
      data->UpgradePower();
    }
  }
  UpdateLevelUI();
  GameLoop::ResetRound(false);
  // Comes after the reset because ResetUI turns the counter back on; before that the call would
  // change nothing, and the coins won would not show.
  UpdateCoin(0);
}

void UIController::Restart() { GameLoop::ResetRound(true); }

// ---- the loss -----------------------------------------------------------------------------------

void UIController::PlayerLost(int) {
  Attributes::AddCoin(LossReward());
  Invoke("PLostInvoke", resultDelay);
}

void UIController::PLostInvoke() {
  if (engine::GameObject* bar = topBar.Get()) bar->SetActive(false);
  Open(lost);
  if (UIAnimationItem* l = lost.Get())
    SetChildText(&l->gameObject(), "GainedReward/CoinAmountText", std::to_string(LossReward()));
  // One revival a level: a revived round that is lost again offers the retry alone.
  if (engine::GameObject* b = reviveButton.Get()) b->SetActive(!revivedRound_);
}

bool UIController::WinShown() const { return Shown(win); }
bool UIController::LostShown() const { return Shown(lost); }
bool UIController::UnlockShown() const { return Shown(unlockPercent); }

// Works as a switch on the controller's own canvas group: the first call adds one with alpha 0,
// which makes the interface invisible, and the next removes it, which brings it back.
void UIController::ToggleUI(int) {
  if (engine::CanvasGroup* g = GetComponent<engine::CanvasGroup>()) {
    world().Destroy(*g);
  } else {
    gameObject().AddComponent<engine::CanvasGroup>().alpha = 0.0f;
  }
}

// ---- helpers ------------------------------------------------------------------------------------

void UIController::SetChildText(engine::GameObject* parent, const char* path, const std::string& text) {
  engine::GameObject* o = Child(parent, path);
  if (engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr) t->SetText(text);
}

void UIController::SetChildActive(engine::GameObject* parent, const char* path, bool active) {
  if (engine::GameObject* o = Child(parent, path)) o->SetActive(active);
}

// Locks or unlocks the claim button itself, while claimPending_ guards the calls. ClaimMore and
// ClaimMoreResult change the two together.
void UIController::SetClaimInteractable(bool interactable) {
  engine::GameObject* o = Child(claimMoreParent.Get(), "GetExtraCoinBtn");
  if (engine::Button* b = o ? o->GetComponent<engine::Button>() : nullptr) b->interactable = interactable;
}

namespace {
const engine::Registration<UIController> kUIController("UIController", [](auto& t) {
  // The template keyword is needed because t has a deduced type in this generic lambda; without it
  // the angle bracket would be read as a comparison.
  t.template Base<BrioBase>();
  t.Field("topBar", &UIController::topBar);
  t.Field("win", &UIController::win);
  t.Field("lost", &UIController::lost);
  t.Field("unlockPercent", &UIController::unlockPercent);
  t.Field("levelText", &UIController::levelText);
  t.Field("healthButtonText", &UIController::healthButtonText);
  t.Field("healthUpgradeRequiredText", &UIController::healthUpgradeRequiredText);
  t.Field("powerButtonText", &UIController::powerButtonText);
  t.Field("powerUpgradeRequiredText", &UIController::powerUpgradeRequiredText);
  t.Field("coinText", &UIController::coinText);
  t.Field("winRewardText", &UIController::winRewardText);
  t.Field("upgradePanelObj", &UIController::upgradePanelObj);
  t.Field("healthUpgradeButton", &UIController::healthUpgradeButton);
  t.Field("powerUpgradeButton", &UIController::powerUpgradeButton);
  t.Field("shopButton", &UIController::shopButton);
  t.Field("shopPanel", &UIController::shopPanel);
  t.Field("kOParent", &UIController::kOParent);
  t.Field("settingsPanel", &UIController::settingsPanel);
  t.Field("claimMoreParent", &UIController::claimMoreParent);
  t.Field("claimCurrentParent", &UIController::claimCurrentParent);
  t.Field("claimBar", &UIController::claimBar);
  t.Field("reviveButton", &UIController::reviveButton);
  t.Field("resultDelay", &UIController::resultDelay);
  t.Field("statusPlayerHealth", &UIController::statusPlayerHealth);
  t.Field("statusOpponentHealth", &UIController::statusOpponentHealth);
  t.Field("playerHealthBar", &UIController::playerHealthBar);
  t.Field("opponentHealthBar", &UIController::opponentHealthBar);
  t.Field("opponentPerfectText", &UIController::opponentPerfectText);
  t.Field("powerBoostButton", &UIController::powerBoostButton);
  t.Field("guardBoostButton", &UIController::guardBoostButton);
  t.Field("healUpButton", &UIController::healUpButton);
  t.Field("equipmentButton", &UIController::equipmentButton);
  t.Field("tutorial", &UIController::tutorial);
  t.Operation("UpdateLevelUI", &UIController::UpdateLevelUI);
  // The names of the two delayed operations must stay equal to the strings used with Invoke and
  // CancelInvoke above.
  t.Operation("PWinInvoke", &UIController::PWinInvoke);
  t.Operation("PLostInvoke", &UIController::PLostInvoke);
  // The name ClaimMore leads to ClaimMoreBtn here, not to the ClaimMore method that takes a bar,
  // so callers by name pass no bar pointer.
  t.Operation("ClaimMore", &UIController::ClaimMoreBtn);
  t.Operation("ClaimCallBack", &UIController::ClaimCallBack);
  t.Operation("ShowUnlockPercent", &UIController::ShowUnlockPercent);
  t.Operation("Restart", &UIController::Restart);
  t.Operation("RestartGame", &UIController::RestartGame);
  t.Operation("Next", &UIController::Next);
  t.Operation("NextButton", &UIController::NextButton);
  t.Operation("ShowUpgradePanel", &UIController::ShowUpgradePanel);
  t.Operation("HideUpgradePanel", &UIController::HideUpgradePanel);
  t.Operation("CheckUpgradeAvailable", &UIController::CheckUpgradeAvailable);
  t.Operation("OpenSettingsPanel", &UIController::OpenSettingsPanel);
  t.Operation("CloseSettingsPanel", &UIController::CloseSettingsPanel);
  t.Operation("OpenShopPanel", &UIController::OpenShopPanel);
  t.Operation("CloseShopPanel", &UIController::CloseShopPanel);
  t.Operation("PlayKOAnim", &UIController::PlayKOAnim);
  t.Operation("PlayLoseKoAnim", &UIController::PlayLoseKoAnim);
  t.Operation("HideKOAnim", &UIController::HideKOAnim);
  t.Operation("ToggleUI", &UIController::ToggleUI);
  t.Operation("UpdatePlayerStatus", &UIController::UpdatePlayerStatus);
  t.Operation("UpdateOpponentStatus", &UIController::UpdateOpponentStatus);
  t.Operation("ShowRandomBoost", &UIController::ShowRandomBoost);
  t.Operation("ShowPowerBoostButton", &UIController::ShowPowerBoostButton);
  t.Operation("ShowGuardBoostButton", &UIController::ShowGuardBoostButton);
  t.Operation("HidePowerBoostButton", &UIController::HidePowerBoostButton);
  t.Operation("HideGuardBoostButton", &UIController::HideGuardBoostButton);
  t.Operation("HideGuardBoostButtonDependsOnHit", &UIController::HideGuardBoostButtonDependsOnHit);
  t.Operation("UsePowerCombo", &UIController::UsePowerCombo);
  t.Operation("ShowHealUpButton", &UIController::ShowHealUpButton);
  t.Operation("HideHealUpButton", &UIController::HideHealUpButton);
  t.Operation("HealUPNow", &UIController::HealUPNow);
  t.Operation("ShowEquipmentButton", &UIController::ShowEquipmentButton);
  t.Operation("HideEquipmentButton", &UIController::HideEquipmentButton);
  t.Operation("ShowTutorial", &UIController::ShowTutorial);
  t.Operation("HideTutorial", &UIController::HideTutorial);
  t.Operation("ShowTutInvoke", &UIController::ShowTutInvoke);
  t.Operation("ShowTutInvokeWithCheck", &UIController::ShowTutInvokeWithCheck);
});
}  // namespace

}  // namespace game
