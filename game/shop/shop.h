// The character shop: the owned characters kept in the store ("ShopCharacterData", "0|3|5|"), the
// grid of character buttons, and the player's fighter made from the equipped character's template
// ("PlayerPrefab/p<id>") when the game starts and at every equip. Characters are claimed for a
// rewarded advertisement once the progress level has passed their required level, and equipped for
// free once owned. Lives on the start-up scene's persistent object; the grid is scene content
// (resources/UI/ShopGrid.json) whose content rectangle the shop fills.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/core/brio_base.h"
#include "game/shop/character_data.h"

namespace engine {
class RectTransform;
}

namespace game {

class Shop : public BrioBase {
 public:
  // The template of one grid button, and the content rectangle that holds the grid.
  std::string prefCharacterShopButton = "UI/CharacterShopButton";
  engine::Handle<engine::RectTransform> content;
  float contentCharacterShopButtonHeight = 210.0f;
  // The folder the characters are loaded from.
  std::string characterDataFolder = "CharacterData";

  std::vector<CharacterData> characterDatas;  // display order once sorted
  std::vector<int> ownedItems;                // in the order they were added
  int unlockCharacterID = 0;                  // the character of the pending advertisement

  // The start-up order: owned set, characters, order, grid height, grid, first character.
  void OnCreate() override;
  void OnEnable() override;

  void LoadCharacterStatusFromDisk();
  void LoadCharacterDatas();
  void OrderCharacterDatasByPriority();
  void SetDynamicContentHeight();
  void SetCharacterDatasToShopMenu(int);
  void SetFirstCharacter();
  bool EquipPlayerCharacter(int id, bool dontSave);
  void SaveData();
  int GetCharacterUnlockAt(int level) const;
  void ShowRewardedToUnlock(int id);
  void RewardedResult(bool success);

  bool IsOwned(int id) const;
  const CharacterData* Find(int id) const;
  // The template of a character: "PlayerPrefab/p<id>", with the A/B variant letter for character 0.
  static std::string TemplatePath(int id);
  // The shop of the start-up scene, while it lives.
  static inline engine::Handle<Shop> Instance;
};

}  // namespace game
