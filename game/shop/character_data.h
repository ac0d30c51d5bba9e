// One playable character as the shop knows it: its id (the fighter template is "PlayerPrefab/p<id>"),
// the portrait on its shop button, its display priority and the level that must have been passed
// before it can be claimed. Each is a content file under resources/CharacterData/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"

namespace engine {
class Resources;
}

namespace game {

class CharacterShopButton;

struct CharacterData {
  int id = 0;
  std::string image;  // the portrait's sprite name
  int priority = 0;   // display order: higher first
  int requiredLevel = 0;
  // The button showing this character; empty until the grid is prepared.
  engine::Handle<CharacterShopButton> shopButton;
};

// The character data at a resource path ("CharacterData/c3"), or nothing (logged) when the file is
// missing or is not a character: an object with an integer "id" from 0, and optional "image" (a
// string), "priority" and "requiredLevel" (integers).
std::optional<CharacterData> LoadCharacterData(engine::Resources& resources, std::string_view path);

// The owned ids as the store keeps them: every id in decimal followed by "|" ("0|3|5|").
std::string FormatOwnedCharacters(const std::vector<int>& ids);
// The stored string back to ids: white space trimmed at both ends, split at every "|", empty and
// single-blank pieces skipped. A piece that is not a decimal integer of 32 bits (damage) is skipped
// too, and counted in `skipped` when given, so the rest of the owned set still loads.
std::vector<int> ParseOwnedCharacters(std::string_view stored, int* skipped = nullptr);

}  // namespace game
