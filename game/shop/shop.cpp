// The character shop (see shop.h).
#include "game/shop/shop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/flow/level_selector.h"
#include "game/shop/character_shop_button.h"

namespace game {
namespace {

// The A/B variant letter of the first character, by GameSettings.BeginScene; 0 when there is none.
char BeginSceneVariant() {
  // BeginScene 1 to 4 maps to 'a' to 'd': 3 gives 'a' + 2 = 'c'. Anything outside that range gives
  // 0, which both callers test as "no variant" and so keep the plain path.
  const int begin = GameSettings.BeginScene;
  return begin >= 1 && begin <= 4 ? char('a' + begin - 1) : 0;
}

}  // namespace

void Shop::OnCreate() {
  // The first shop created claims the handle; a later one leaves it alone while it is still set.
  if (!Instance) Instance = this;
  // The grid's first states read the progress level's cache; fill it now rather than wait for the
  // round loop's first read, so the grid is right from the start.
  Attributes::ProgressLevel();
  // The order matters: the grid asks IsOwned for each button and takes each cell's place from the
  // index in characterDatas, so the owned set must be loaded and the characters sorted before it
  // is filled. SetFirstCharacter may save ownedItems, so it must also follow the load, or it would
  // overwrite the stored set.
  LoadCharacterStatusFromDisk();
  LoadCharacterDatas();
  OrderCharacterDatasByPriority();
  SetDynamicContentHeight();
  SetCharacterDatasToShopMenu(0);
  SetFirstCharacter();
}

void Shop::OnEnable() { AddEvent(EventName::ShopOpened, IntAction::Of<&Shop::SetCharacterDatasToShopMenu>(this)); }

void Shop::LoadCharacterStatusFromDisk() {
  ownedItems.clear();
  engine::Store& store = PlayerPrefs();
  // With nothing stored the set stays empty; SetFirstCharacter then adds character 0 if that is
  // the one equipped.
  if (!store.HasKey(PrefKeys::ShopCharacterData)) return;
  const std::string stored(store.GetString(PrefKeys::ShopCharacterData, ""));
  int skipped = 0;
  ownedItems = ParseOwnedCharacters(stored, &skipped);
  // A damaged piece is dropped and the rest kept: an owned character is never lost to its neighbour's
  // damage. The next save writes the set without it.
  if (skipped > 0)
    engine::Log::Warning(
        "Shop: \"{}\" holds {} piece(s) that are not character ids (a damaged save?): \"{}\"; "
        "kept the ids around them",
        PrefKeys::ShopCharacterData, skipped, stored);
}

void Shop::LoadCharacterDatas() {
  characterDatas.clear();
  engine::Resources& resources = world().resources();
  for (const std::string& path : resources.ListResources(characterDataFolder))
    if (std::optional<CharacterData> c = LoadCharacterData(resources, path)) characterDatas.push_back(std::move(*c));
  // The variant replaces the entry at index 0, so this has to happen while the list is still in
  // resource order, before the sort. BeginScene 2 loads "CharacterDataAB/character1b". If that is
  // missing or fails to load, the ordinary entry stays and the error is logged.
  if (const char v = BeginSceneVariant(); v != 0 && !characterDatas.empty()) {
    const std::string path = std::string("CharacterDataAB/character1") + v;
    if (std::optional<CharacterData> c =
            resources.ResourceExists(path) ? LoadCharacterData(resources, path) : std::nullopt)
      characterDatas[0] = std::move(*c);
    else engine::Log::Error("Load failed: {}", path);
  }
}

// Exchange sort: after pass i, slot i holds the best of what is left. Higher priority comes first,
// and a tie goes to the lower required level. As (priority, level), the list (1,5) (2,9) (2,3)
// becomes (2,3) (1,5) (2,9) after the first pass and (2,3) (2,9) (1,5) after the second.
void Shop::OrderCharacterDatasByPriority() {
  for (size_t i = 0; i < characterDatas.size(); ++i)
    for (size_t j = i; j < characterDatas.size(); ++j) {
      // These refer to slots, not to characters, so they are bound again for each j after a
      // possible swap.
      const CharacterData& a = characterDatas[i];
      const CharacterData& b = characterDatas[j];
      if (b.priority > a.priority || (b.priority == a.priority && b.requiredLevel < a.requiredLevel))
        std::swap(characterDatas[i], characterDatas[j]);
    }
}

void Shop::SetDynamicContentHeight() {
  engine::RectTransform* rect = content.Get();
  if (!rect) return;
  // The division is done in float so that a part-filled row counts as a whole one: 7 characters
  // give ceil(2.33) = 3 rows and a height of 3 * 210 + 50 = 680. The extra 50 leaves 25 above the
  // first row, matching the offset used for the cells, and 25 below the last.
  const float rows = std::ceil(float(characterDatas.size()) / 3.0f);
  rect->sizeDelta.Edit().y = contentCharacterShopButtonHeight * rows + 50.0f;
}

// Runs at creation, at every ShopOpened and after every saved equip. A character whose shopButton
// is still set keeps that button and only has its state refreshed; the int is there for the event
// signature and is not read.
void Shop::SetCharacterDatasToShopMenu(int) {
  const int equipped = Attributes::PlayerEquiptCharacterID();
  engine::RectTransform* rect = content.Get();
  for (size_t i = 0; i < characterDatas.size(); ++i) {
    CharacterData& c = characterDatas[i];
    CharacterShopButton* button = c.shopButton.Get();
    if (!button && rect) {
      engine::GameObject* copy = world().Instantiate(prefCharacterShopButton, &rect->transform());
      button = copy ? copy->GetComponent<CharacterShopButton>() : nullptr;
      if (copy && !button) engine::Log::Error("Shop: \"{}\" has no CharacterShopButton", prefCharacterShopButton);
      if (copy) copy->SetName("Character" + std::to_string(c.id));
      // Three to a row from the top, each row contentCharacterShopButtonHeight high.
      if (engine::RectTransform* cell = copy ? copy->GetComponent<engine::RectTransform>() : nullptr) {
        // Index 4 lands in column 1, row 1: anchored from 1/3 to 2/3 of the width, with its centre
        // at -25 - 1.5 * 210 = -340. The negative width makes the cell 24 narrower than its third,
        // and the height is also cut by 24, so neighbouring cells stay 24 apart.
        const float col = float(i % 3), row = float(i / 3);
        cell->anchorMin = engine::Vec2(col / 3.0f, 1.0f);
        cell->anchorMax = engine::Vec2((col + 1.0f) / 3.0f, 1.0f);
        cell->pivot = engine::Vec2(0.5f, 0.5f);
        cell->sizeDelta = engine::Vec2(-24.0f, contentCharacterShopButtonHeight - 24.0f);
        cell->anchoredPosition = engine::Vec2(0.0f, -25.0f - (row + 0.5f) * contentCharacterShopButtonHeight);
      }
    }
    if (!button) continue;
    button->SetReadyForShop(c, IsOwned(c.id), *this);
    if (c.id == equipped) button->SetEquipt();
  }
}

void Shop::SetFirstCharacter() {
  const int id = Attributes::PlayerEquiptCharacterID();
  // Passing true only creates the fighter: nothing is saved, no event is raised and the grid is
  // not refilled. The id != 0 test avoids a pointless second try when character 0 itself has
  // failed.
  if (!EquipPlayerCharacter(id, true) && id != 0) {
    // A stored id whose fighter is gone (content removed, a damaged save): the player still gets a
    // fighter, the starting one, and the store says so.
    engine::Log::Warning("Shop: the equipped character {} has no fighter; equipping character 0", id);
    Attributes::SetPlayerEquiptCharacterID(0);
    EquipPlayerCharacter(0, true);
  }
  // The id is read again because the fallback above may just have set it to 0. The starting
  // character needs no advertisement: it joins the owned set here, once.
  if (Attributes::PlayerEquiptCharacterID() == 0) {
    if (!IsOwned(0)) ownedItems.push_back(0);
    SaveData();
  }
}

// Character 3 gives "PlayerPrefab/p3"; character 0 with BeginScene 2 gives "PlayerPrefab/p0b".
std::string Shop::TemplatePath(int id) {
  std::string path = "PlayerPrefab/p" + std::to_string(id);
  if (id == 0)
    if (const char v = BeginSceneVariant()) path += v;
  return path;
}

bool Shop::EquipPlayerCharacter(int id, bool dontSave) {
  const std::string path = TemplatePath(id);
  // Checked before anything is stored, so an id without a template changes neither the equipped
  // character nor the owned set.
  if (!world().resources().ResourceExists(path)) {
    engine::Log::Error("Player load fail: {}", path);
    return false;
  }
  if (!dontSave) {
    // Equipping also grants ownership, which is how a rewarded unlock takes effect. The id and the
    // owned set are updated before the grid is refilled, because the refill reads both, and before
    // the event, so its handlers find the new state in place.
    Attributes::SetPlayerEquiptCharacterID(id);
    if (!IsOwned(id)) ownedItems.push_back(id);
    SaveData();
    SetCharacterDatasToShopMenu(0);
    Events::CharacterEquip(Attributes::PlayerEquiptCharacterID());
  }
  engine::GameObject* parent = LevelSelector::LevelStaticParent.Get();
  if (!world().Instantiate(path, parent ? &parent->transform() : nullptr)) {
    engine::Log::Error("Player load fail: {}", path);
    return false;
  }
  return true;
}

void Shop::SaveData() { PlayerPrefs().SetString(PrefKeys::ShopCharacterData, FormatOwnedCharacters(ownedItems)); }

// Needs an exact match on the level and takes the first in display order. When nothing unlocks
// there it returns the equipped id, so that result alone does not prove an unlock.
int Shop::GetCharacterUnlockAt(int level) const {
  for (const CharacterData& c : characterDatas)
    if (c.requiredLevel == level) return c.id;
  return Attributes::PlayerEquiptCharacterID();
}

void Shop::ShowRewardedToUnlock(int id) {
  // Kept in a member because the advertisement's callback brings back only success or failure, not
  // the character.
  unlockCharacterID = id;
  if (IsOwned(id)) {
    EquipPlayerCharacter(id, false);
    return;
  }
  // The callback can arrive after the shop is gone, so it holds a handle and does nothing if that
  // no longer resolves.
  engine::Handle<Shop> self(this);
  LevelSelector::ShowRewardedAd(
      "CharacterShopItem", Attributes::ProgressLevelCache(),
      [self](bool success) {
        if (Shop* shop = self.Get()) shop->RewardedResult(success);
      },
      false);
}

// Without success nothing is granted or saved. With it, the remembered character becomes owned and
// equipped in one step.
void Shop::RewardedResult(bool success) {
  if (success) EquipPlayerCharacter(unlockCharacterID, false);
}

bool Shop::IsOwned(int id) const { return std::find(ownedItems.begin(), ownedItems.end(), id) != ownedItems.end(); }

// The pointer leads into characterDatas, so it must not be kept across a reload or a sort of that
// list. Null means no loaded character has the id.
const CharacterData* Shop::Find(int id) const {
  for (const CharacterData& c : characterDatas)
    if (c.id == id) return &c;
  return nullptr;
}

namespace {
const engine::Registration<Shop> kShop("Shop", [](auto& t) {
  t.Field("prefCharacterShopButton", &Shop::prefCharacterShopButton);
  t.Field("content", &Shop::content);
  t.Field("contentCharacterShopButtonHeight", &Shop::contentCharacterShopButtonHeight);
  t.Field("characterDataFolder", &Shop::characterDataFolder);
  t.Operation("SetCharacterDatasToShopMenu", &Shop::SetCharacterDatasToShopMenu);
  t.Operation("ShowRewardedToUnlock", &Shop::ShowRewardedToUnlock);
  t.Operation("SaveData", &Shop::SaveData);
});
}  // namespace

}  // namespace game
