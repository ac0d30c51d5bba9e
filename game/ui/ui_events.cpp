// The buttons' operations (see ui_events.h).
#include "game/ui/ui_events.h"

#include <nlohmann/json.hpp>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/flow/level_selector.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/ui_animation_item.h"
#include "game/ui/ui_controller.h"

namespace game {

namespace {

// Carries out the presses of the interface's buttons: they raise hub events, buy upgrades on the
// player's fighter data or ask for a rewarded advertisement. Revival and equipment each hold a
// pending flag from the request to the callback, which blocks a second request of the same kind.
// The equipment path depends on order: SetEquipment stores an index, and UseEquipmentResult later
// instantiates the item at that index. AutoEquip enters the same path without an advertisement
// when a player fighter is set.
FighterData* PlayerData() {
  FighterController* p = Fighter::Player.Get();
  return p ? p->fighterData.Get() : nullptr;
}

}  // namespace

void UIEvents::Button(int val) {
  if (GameSettings.FightPlayType == PlayType::SingleAttackAndGuard) {
    // The button's own value is dropped under this scheme. The upper bound is excluded, so the
    // draw gives 1 or 2.
    val = world().random().Range(1, 3);  // Tap or TapAndHold
  }
  Events::PlayerInputDecided(val);
}

void UIEvents::UpgradeHealth() {
  // Without a player fighter or its data the press does nothing.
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
  // Cleared for either outcome, so the player can ask again after an advertisement without a
  // reward.
  resurrectPending_ = false;
  if (!success) {
    engine::Log::Info("Revival: the advertisement gave no reward; the loss screen stays");
    return;
  }
  Events::PlayerResurrected(Attributes::ProgressLevelCache());
}

// ---- the equipment reward -----------------------------------------------------------------------

void UIEvents::OnEnable() {
  // Seeded once per object: enabling it again continues the sequence instead of repeating the same
  // picks. The constant gives this stream a seed different from the world's own.
  if (!equipmentRandomSeeded_) {
    equipmentRandom_.Seed(world().seed() ^ 0x65717569706d6e74ull);
    equipmentRandomSeeded_ = true;
  }
  AddEvent(EventName::PlayerFighterSet, IntAction::Of<&UIEvents::AutoEquip>(this));
}

int UIEvents::SetEquipment() {
  // An empty list returns before the draw and leaves the stored index unchanged. With three items
  // the draw gives 0, 1 or 2.
  if (equipments.empty()) return -1;
  selectedEquipment_ = equipmentRandom_.Range(0, int(equipments.size()));
  return selectedEquipment_;
}

int UIEvents::ExtraPowerPercent(int index) {
  if (index < 0 || index >= int(equipments.size()) || equipments[size_t(index)].empty()) return 0;
  const std::string& path = equipments[size_t(index)];
  const std::shared_ptr<const nlohmann::json> doc = world().resources().LoadResource(path);
  // root points into the loaded document, so doc has to be held for as long as root is read.
  const nlohmann::json* root = doc && doc->is_object() && doc->contains("root") ? &(*doc)["root"] : nullptr;
  if (root && root->is_object() && root->contains("components") && (*root)["components"].is_array()) {
    for (const nlohmann::json& c : (*root)["components"]) {
      if (!c.is_object() || c.value("type", "") != "EquipmentPlacer") continue;
      const auto it = c.find("extraPowerPercent");
      // The first EquipmentPlacer decides. A missing bonus or one that is not a whole number, such
      // as 12.5, gives 0 without an error; the error below is for a template with no such
      // component.
      return it != c.end() && it->is_number_integer() ? it->get<int>() : 0;
    }
  }
  engine::Log::Error("Equipment offer: {} has no readable equipment", path);
  return 0;
}

void UIEvents::UseEquipment() {
  if (equipmentPending_) return;  // one advertisement at a time
  equipmentPending_ = true;
  engine::Handle<UIEvents> self(this);
  LevelSelector::ShowRewardedAd(
      "UseEquipment", Attributes::ProgressLevelCache(),
      [self](bool success) {
        if (UIEvents* e = self.Get()) {
          // Cleared here and not in UseEquipmentResult, because AutoEquip calls that function too
          // and must not end the wait for an advertisement still running.
          e->equipmentPending_ = false;
          e->UseEquipmentResult(success);
        }
      },
      false);
}

void UIEvents::UseEquipmentResult(bool success) {
  if (!success) {
    engine::Log::Info("Equipment: the advertisement gave no reward; the offer stays");
    return;
  }
  // The stored index starts at 0, so an empty list is caught by the upper bound.
  if (selectedEquipment_ < 0 || selectedEquipment_ >= int(equipments.size()) ||
      equipments[size_t(selectedEquipment_)].empty())
    return;
  engine::GameObject* copy = world().Instantiate(equipments[size_t(selectedEquipment_)]);
  EquipmentPlacer* placer = copy ? copy->GetComponent<EquipmentPlacer>() : nullptr;
  if (!placer) {
    engine::Log::Error("Equipment: {} could not be put on the player", equipments[size_t(selectedEquipment_)]);
    // A copy without a placer is removed again, so a failed attempt leaves no stray object in the
    // world.
    if (copy) world().Destroy(*copy);
    return;
  }
  // The target is set before the component is enabled, so it is already the player when enabling
  // takes effect.
  placer->target = TargetType::Player;
  placer->SetEnabled(true);
  LastRewardedEquipmentLevel = Attributes::ProgressLevelCache();
  if (UIController* ui = GetComponent<UIController>()) {
    if (UIAnimationItem* offer = ui->equipmentButton.Get()) offer->CloseUIItem(true);
  }
}

void UIEvents::AutoEquip(int) {
  if (LastRewardedEquipmentLevel == -1) return;
  // UseEquipmentResult notes the current level, which would prolong the reward with each new
  // fighter. For an item taken at level 4 and a fighter set at level 5, it writes 5 and the last
  // line puts 4 back. The stored index still names the rewarded item, since ShowEquipmentButton
  // makes no new pick while the level is not -1.
  const int level = LastRewardedEquipmentLevel;
  UseEquipmentResult(true);
  LastRewardedEquipmentLevel = level;
}

namespace {
// The strings are the names under which the operations and the equipment list are found, so they
// have to match what refers to them even if a method is renamed.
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
  t.Field("equipments", &UIEvents::equipments);
  t.Operation("UseEquipment", &UIEvents::UseEquipment);
  t.Operation("AutoEquip", &UIEvents::AutoEquip);
});
}  // namespace

}  // namespace game
