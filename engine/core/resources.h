// Content files under the content folder. Every path given here is relative to it; a path that
// would leave it (absolute, "..", a link pointing out) is refused with a log line. Missing files
// (or files over the size limits below) log "Load failed: <path>" and return nothing; malformed JSON logs the file,
// line and column. Resource paths ("PlayerPrefab/p0", "CharacterData") name JSON files under content/resources without
// their extension, as templates and data assets are looked up by the game.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The largest content file read (sounds, fonts, pictures) and the largest JSON content file.
inline constexpr size_t kMaxContentFileBytes = size_t(64) << 20;
inline constexpr size_t kMaxContentJsonBytes = size_t(16) << 20;

class Resources {
 public:
  explicit Resources(std::string contentRoot);

  const std::string& Root() const { return root_; }
  // The absolute path of a file under the content folder, or nothing (logged) if it would leave it.
  std::optional<std::string> Resolve(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  std::optional<std::string> ReadText(std::string_view relative) const;
  std::optional<std::vector<unsigned char>> ReadBytes(std::string_view relative) const;
  // Parsed JSON, cached by path for the life of this object. Null when missing or malformed.
  std::shared_ptr<const nlohmann::json> LoadJson(std::string_view relative);
  // The JSON of a resource path ("OpponentPrefab/o1" -> resources/OpponentPrefab/o1.json).
  std::shared_ptr<const nlohmann::json> LoadResource(std::string_view resourcePath);
  bool ResourceExists(std::string_view resourcePath) const;
  // Every resource directly under a resource folder, as resource paths, sorted by name.
  std::vector<std::string> ListResources(std::string_view folder) const;
  // Every file with the extension directly under a content folder, relative paths sorted by name.
  std::vector<std::string> List(std::string_view folder, std::string_view extension) const;

  static std::string ResourceFile(std::string_view resourcePath);
  // The line and column of a byte offset in a text, "line L, column C".
  static std::string PlaceOf(const std::string& text, size_t byteOffset);

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> jsonCache_;
};

}  // namespace engine
