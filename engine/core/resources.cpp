// Content files: path confinement, reading, JSON parsing with line and column, listing.
#include "engine/core/resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace engine {
namespace fs = std::filesystem;

// Content-relative paths become files under one root folder, and their contents come back as
// bytes, text or parsed JSON. A resource load passes from LoadResource through LoadJson, ReadText
// and ReadBytes to Resolve, which decides whether the path may be used. Failures on that route are
// logged where they are found and travel back as an empty optional or a null pointer. Parsed
// documents stay in jsonCache_, while a failed load is not remembered and is tried again on the
// next call.
Resources::Resources(std::string contentRoot) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::path(contentRoot), ec);
  root_ = (ec ? fs::path(contentRoot) : root).string();
}

std::optional<std::string> Resources::Resolve(std::string_view relative) const {
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute() || relative.find('\0') != std::string_view::npos) {
    Log::Error("Refused a content path outside the content folder: \"{}\"", relative);
    return std::nullopt;
  }
  std::error_code ec;
  // weakly_canonical follows links and folds "..", so anything still under the root stays inside.
  const fs::path full = fs::weakly_canonical(fs::path(root_) / rel, ec);
  if (ec) {
    Log::Error("Refused a content path that cannot be resolved: \"{}\"", relative);
    return std::nullopt;
  }
  const std::string s = full.string();
  // The separator check matters because a bare prefix match would let "/data/content2/x" pass for
  // the root "/data/content". The length test comes first, which keeps the index in range and also
  // refuses the root itself.
  if (s.size() <= root_.size() || s.compare(0, root_.size(), root_) != 0 || s[root_.size()] != '/') {
    Log::Error("Refused a content path outside the content folder: \"{}\"", relative);
    return std::nullopt;
  }
  return s;
}

// Unlike Resolve this logs nothing, so asking about a file that may be absent leaves no error
// line. A folder counts as not existing.
bool Resources::Exists(std::string_view relative) const {
  const fs::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return false;
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(fs::path(root_) / rel, ec);
  if (ec) return false;
  const std::string s = full.string();
  if (s.size() <= root_.size() || s.compare(0, root_.size(), root_) != 0 || s[root_.size()] != '/') return false;
  return fs::is_regular_file(full, ec);
}

std::optional<std::string> Resources::ReadText(std::string_view relative) const {
  auto bytes = ReadBytes(relative);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<unsigned char>> Resources::ReadBytes(std::string_view relative) const {
  const auto path = Resolve(relative);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) {
    Log::Error("Load failed: {}", relative);
    return std::nullopt;
  }
  // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
  // file of exactly the limit is accepted.
  const uintmax_t size = fs::file_size(*path, ec);
  if (ec || size > kMaxContentFileBytes) {
    Log::Error("Load failed: {}: larger than the limit of {}", relative, ByteSize(kMaxContentFileBytes));
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    Log::Error("Load failed: {}", relative);
    return std::nullopt;
  }
  std::vector<unsigned char> data(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
  // A file that shrank after its size was taken gives a short count and fails here rather than
  // returning a zero-filled tail. An empty file succeeds with an empty vector.
  if (in.bad() || size_t(in.gcount()) != data.size()) {
    Log::Error("Load failed: {}", relative);
    return std::nullopt;
  }
  return data;
}

std::string Resources::PlaceOf(const std::string& text, size_t byteOffset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byteOffset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(std::string_view relative) {
  // The key is the path as spelled by the caller, so two spellings of one file are parsed and kept
  // separately.
  if (auto it = jsonCache_.find(relative); it != jsonCache_.end()) return it->second;
  const auto text = ReadText(relative);
  if (!text) return nullptr;
  if (text->size() > kMaxContentJsonBytes) {
    Log::Error("{}: /: larger than the limit of {} for a JSON file", relative, ByteSize(kMaxContentJsonBytes));
    return nullptr;
  }
  nlohmann::json parsed;
  std::string error;
  if (!ParseJsonText(*text, parsed, error)) {
    Log::Error("{}: {}", relative, error);
    return nullptr;
  }
  // Callers share this one document, which is const so that none can change it for the others.
  auto doc = std::make_shared<const nlohmann::json>(std::move(parsed));
  jsonCache_.emplace(std::string(relative), doc);
  return doc;
}

std::string Resources::ResourceFile(std::string_view resourcePath) {
  return "resources/" + std::string(resourcePath) + ".json";
}

std::shared_ptr<const nlohmann::json> Resources::LoadResource(std::string_view resourcePath) {
  return LoadJson(ResourceFile(resourcePath));
}

bool Resources::ResourceExists(std::string_view resourcePath) const { return Exists(ResourceFile(resourcePath)); }

std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) const {
  std::vector<std::string> out;
  const auto dir = Resolve(std::string(folder) + "/.");
  if (!dir) return out;
  std::error_code ec;
  // A folder that cannot be opened sets ec and yields an empty list without a log line. Subfolders
  // are not entered.
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    // The length test keeps the subtraction below from wrapping when a name is shorter than the
    // extension.
    if (name.size() < extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
      continue;
    out.push_back(std::string(folder) + "/" + name);
  }
  // Directory iteration has no specified order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Resources::ListResources(std::string_view folder) const {
  std::vector<std::string> out;
  // The 10 and 5 below are the lengths of "resources/" and ".json". For "resources/A/p0.json", 19
  // characters, four remain: "A/p0".
  for (const std::string& file : List("resources/" + std::string(folder), ".json")) {
    // "resources/<folder>/<name>.json" -> "<folder>/<name>"
    out.push_back(file.substr(10, file.size() - 10 - 5));
  }
  return out;
}

}  // namespace engine
