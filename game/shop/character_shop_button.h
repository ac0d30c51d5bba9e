// One cell of the shop's grid: a character's portrait, its required-level badge or advertisement sign,
// and the selected or plain background. A click claims the character for a rewarded advertisement,
// or equips it when it is owned; a click on a locked character does nothing.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {
class Image;
}

namespace game {

struct CharacterData;
class Shop;

enum class CharacterButtonState : int32_t { Equipt = 0, Unlocked = 1, Claimable = 2, Locked = 3 };

class CharacterShopButton : public engine::Component {
 public:
  engine::Handle<engine::Image> characterImage;
  engine::Handle<engine::GameObject> backgroundSelected;
  engine::Handle<engine::GameObject> backgroundDeselected;
  engine::Handle<engine::GameObject> claimWithAdObject;  // the advertisement sign
  engine::Handle<engine::GameObject> requiredLvlObject;  // the badge, with a child text "Text"

  void SetReadyForShop(CharacterData& characterData, bool isOwned, Shop& shop);
  static CharacterButtonState CheckItemStatus(int requiredLevel, bool isOwned);
  void SetCharacterButtonState(CharacterButtonState state);
  void SetButtonClickEvent(const CharacterData& cData, Shop& shop);
  void SetRequiredLevelText(int requiredLevel);
  void SetCharacterImage(const std::string& sprite);
  void SetEquipt() { SetCharacterButtonState(CharacterButtonState::Equipt); }

  CharacterButtonState State() const { return state_; }

 private:
  CharacterButtonState state_ = CharacterButtonState::Locked;
  int clickListener_ = 0;
};

}  // namespace game
