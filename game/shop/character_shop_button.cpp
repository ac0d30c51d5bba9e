// One cell of the shop's grid (see character_shop_button.h).
#include "game/shop/character_shop_button.h"

#include "engine/core/fields.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/attributes.h"
#include "game/shop/character_data.h"
#include "game/shop/shop.h"

namespace game {
namespace {

// Prepares one shop cell for a character and keeps its look in step with a single state.
// SetReadyForShop is the entry: it links the data to this cell, works out the state from ownership
// and progress, then sets the click, portrait and level text. Equipt is not worked out there; it
// arrives later through SetEquipt. Object references that are empty are skipped, so a cell with
// missing parts still works with the rest.
void SetActive(const engine::Handle<engine::GameObject>& o, bool active) {
  if (engine::GameObject* g = o.Get()) g->SetActive(active);
}

}  // namespace

void CharacterShopButton::SetReadyForShop(CharacterData& characterData, bool isOwned, Shop& shop) {
  // The back link lets code that holds the data reach its cell. Preparing another cell with the
  // same data moves the link to that one.
  characterData.shopButton = this;
  SetCharacterButtonState(CheckItemStatus(characterData.requiredLevel, isOwned));
  SetButtonClickEvent(characterData, shop);
  SetCharacterImage(characterData.image);
  SetRequiredLevelText(characterData.requiredLevel);
}

CharacterButtonState CharacterShopButton::CheckItemStatus(int requiredLevel, bool isOwned) {
  // Ownership wins over level, so an owned character stays unlocked whatever the progress.
  if (isOwned) return CharacterButtonState::Unlocked;
  // Strictly greater: with a required level of 5, progress 5 is still Locked and progress 6 is
  // Claimable.
  return Attributes::ProgressLevelCache() > requiredLevel ? CharacterButtonState::Claimable
                                                          : CharacterButtonState::Locked;
}

void CharacterShopButton::SetCharacterButtonState(CharacterButtonState state) {
  state_ = state;
  // Every object is set on each call, so any state can follow any other without leftovers.
  // Unlocked shows the plain background with neither sign nor badge.
  SetActive(backgroundSelected, state == CharacterButtonState::Equipt);
  SetActive(backgroundDeselected, state != CharacterButtonState::Equipt);
  SetActive(claimWithAdObject, state == CharacterButtonState::Claimable);
  SetActive(requiredLvlObject, state == CharacterButtonState::Locked);
  // Only the image component is switched off, so the sprite set on it is kept and appears once the
  // state changes.
  if (engine::Image* image = characterImage.Get()) image->SetEnabled(state != CharacterButtonState::Locked);
}

void CharacterShopButton::SetButtonClickEvent(const CharacterData& cData, Shop& shop) {
  engine::Button* button = GetComponent<engine::Button>();
  if (!button) return;
  // A cell may be prepared more than once. Without this the old listener would stay and one click
  // would ask for two characters. Zero means none was added yet.
  if (clickListener_ != 0) button->RemoveListener(clickListener_);
  // Copied by value because the listener outlives this call and must not depend on cData still
  // being there.
  const int id = cData.id;
  const int requiredLevel = cData.requiredLevel;
  // A handle instead of the reference, so a click after the shop is gone finds null and does
  // nothing.
  engine::Handle<Shop> target(&shop);
  clickListener_ = button->AddListener(engine::ButtonMoment::Click, [target, id, requiredLevel] {
    Shop* s = target.Get();
    // The level is read again at click time, so progress made after the cell was prepared counts
    // even while it still looks locked. Whether the character is already owned is not tested here.
    if (s && requiredLevel < Attributes::ProgressLevelCache()) s->ShowRewardedToUnlock(id);
  });
}

void CharacterShopButton::SetRequiredLevelText(int requiredLevel) {
  engine::GameObject* badge = requiredLvlObject.Get();
  // The text is looked up by its child name, so renaming that child leaves the old label in place
  // without an error.
  engine::Transform* t = badge ? badge->transform().Find("Text") : nullptr;
  if (engine::Text* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr)
    text->SetText("LVL " + std::to_string(requiredLevel));
}

void CharacterShopButton::SetCharacterImage(const std::string& sprite) {
  if (engine::Image* image = characterImage.Get()) image->sprite = sprite;
}

namespace {
const engine::Registration<CharacterShopButton> kCharacterShopButton("CharacterShopButton", [](auto& t) {
  t.Field("characterImage", &CharacterShopButton::characterImage);
  t.Field("backgroundSelected", &CharacterShopButton::backgroundSelected);
  t.Field("backgroundDeselected", &CharacterShopButton::backgroundDeselected);
  t.Field("claimWithAdObject", &CharacterShopButton::claimWithAdObject);
  t.Field("requiredLvlObject", &CharacterShopButton::requiredLvlObject);
});
}  // namespace

}  // namespace game
