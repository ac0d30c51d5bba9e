// The buttons' operations (see ui_events.h).
#include "game/ui/ui_events.h"

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/flow/level_selector.h"

namespace game {

namespace {

FighterData* PlayerData() {
  FighterController* p = Fighter::Player.Get();
  return p ? p->fighterData.Get() : nullptr;
}

}  // namespace

void UIEvents::Button(int val) {
  if (GameSettings.FightPlayType == PlayType::SingleAttackAndGuard) {
    val = world().random().Range(1, 3);  // Tap or TapAndHold
  }
  Events::PlayerInputDecided(val);
}

void UIEvents::UpgradeHealth() {
  if (FighterData* data = PlayerData()) data->UpgradeHealth();
}

void UIEvents::UpgradePower() {
  if (FighterData* data = PlayerData()) data->UpgradePower();
}

void UIEvents::BtnOpenSettings() { Events::SettingsOpened(0); }
void UIEvents::BtnCloseSettings() { Events::SettingsClosed(0); }
void UIEvents::BtnOpenShop() { Events::ShopOpened(0); }
void UIEvents::BtnCloseShop() { Events::ShopClosed(0); }

void UIEvents::Resurrect() {
  if (resurrectPending_) return;  // one advertisement at a time
  resurrectPending_ = true;
  engine::Handle<UIEvents> self(this);
  LevelSelector::ShowRewardedAd(
      "ExtraHit", Attributes::ProgressLevelCache(),
      [self](bool success) {
        if (UIEvents* e = self.Get()) e->ResurrectResult(success);
      },
      false);
}

void UIEvents::ResurrectResult(bool success) {
  resurrectPending_ = false;
  if (!success) {
    engine::Log::Info("Revival: the advertisement gave no reward; the loss screen stays");
    return;
  }
  Events::PlayerResurrected(Attributes::ProgressLevelCache());
}

namespace {
const engine::Registration<UIEvents> kUIEvents("UIEvents", [](auto& t) {
  t.template Base<BrioBase>();
  t.Operation("Button", &UIEvents::Button);
  t.Operation("UpgradeHealth", &UIEvents::UpgradeHealth);
  t.Operation("UpgradePower", &UIEvents::UpgradePower);
  t.Operation("UpgradeHealthBtn", &UIEvents::UpgradeHealthBtn);
  t.Operation("UpgradePowerBtn", &UIEvents::UpgradePowerBtn);
  t.Operation("BtnOpenSettings", &UIEvents::BtnOpenSettings);
  t.Operation("BtnCloseSettings", &UIEvents::BtnCloseSettings);
  t.Operation("BtnOpenShop", &UIEvents::BtnOpenShop);
  t.Operation("BtnCloseShop", &UIEvents::BtnCloseShop);
  t.Operation("Resurrect", &UIEvents::Resurrect);
});
}  // namespace

}  // namespace game
