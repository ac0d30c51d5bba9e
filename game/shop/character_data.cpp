// Character data files and the stored owned set (see character_data.h).
#include "game/shop/character_data.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace game {
namespace {

// Reads character files into CharacterData and converts the owned ids to and from their stored
// string. The two sides treat bad input differently: a character file with one wrong field is
// rejected whole, while a damaged piece of the owned string costs only that piece. An optional
// number that is absent passes the check and leaves the struct's default in place.
bool ReadInt(const nlohmann::json& j, const char* key, int& out, int min) {
  if (!j.contains(key)) return true;
  const nlohmann::json& v = j[key];
  if (!v.is_number_integer()) return false;
  const int64_t i = v.get<int64_t>();
  if (i < min || i > INT32_MAX) return false;
  out = int(i);
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<CharacterData> LoadCharacterData(engine::Resources& resources, std::string_view path) {
  const std::shared_ptr<const nlohmann::json> doc = resources.LoadResource(path);
  if (!doc) {
    engine::Log::Error("Load failed: {}", path);
    return std::nullopt;
  }
  const nlohmann::json& j = *doc;
  CharacterData c;
  // The order matters: the object test comes first, and each key is known to exist before it is
  // indexed, because indexing a const json object with a missing key is not allowed. The id needs
  // its own contains test since ReadInt accepts an absent key.
  const bool ok =
      j.is_object() && j.contains("id") && ReadInt(j, "id", c.id, 0) && ReadInt(j, "priority", c.priority, INT32_MIN) &&
      ReadInt(j, "requiredLevel", c.requiredLevel, INT32_MIN) && (!j.contains("image") || j["image"].is_string());
  if (!ok) {
    engine::Log::Error("Character data {}: expected {{\"id\": int >= 0, \"image\", \"priority\", \"requiredLevel\"}}",
                       path);
    return std::nullopt;
  }
  if (j.contains("image")) c.image = j["image"].get<std::string>();
  return c;
}

std::string FormatOwnedCharacters(const std::vector<int>& ids) {
  std::string s;
  // The bar ends each id rather than separating them, so an empty list gives an empty string.
  for (int id : ids) s += std::to_string(id) + "|";
  return s;
}

std::vector<int> ParseOwnedCharacters(std::string_view stored, int* skipped) {
  std::vector<int> ids;
  size_t b = 0, e = stored.size();
  while (b < e && IsBlank(stored[b])) ++b;
  while (e > b && IsBlank(stored[e - 1])) --e;
  stored = stored.substr(b, e - b);
  size_t at = 0;
  // The bound is inclusive so that a last piece without a bar is read too. "0|3|" yields "0", "3"
  // and an empty piece at position 4, then at becomes 5 and the loop ends.
  while (at <= stored.size()) {
    const size_t bar = std::min(stored.find('|', at), stored.size());
    const std::string_view piece = stored.substr(at, bar - at);
    at = bar + 1;
    if (piece.empty() || piece == " ") continue;
    int value = 0;
    const char* first = piece.data();
    const char* last = piece.data() + piece.size();
    const auto [end, err] = std::from_chars(first, last, value);
    // Both tests are needed: "7x" parses as 7 but stops before the end, while "99999999999" fails
    // as out of range. Duplicates and negative numbers pass through unchanged.
    if (err != std::errc() || end != last) {
      // Only ever incremented, so the caller must set the counter to its starting value.
      if (skipped) ++*skipped;
      continue;
    }
    ids.push_back(value);
  }
  return ids;
}

}  // namespace game
