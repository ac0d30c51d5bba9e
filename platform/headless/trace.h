// The headless trace: one JSON line per happening, each with the frame number and game time, in
// the order things happened. Same seed, same script, same build: the same bytes. Anything that
// would differ between two otherwise equal runs (the save folder's path) is written as a fixed
// placeholder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {
class World;
}  // namespace engine

namespace platform::headless {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Opens the file for writing (truncating). False, logged, if it cannot be opened.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Close();

  // The clock every line is stamped with.
  void SetClock(const engine::World* world) { world_ = world; }
  // Text replaced by a placeholder in every string written ("<data>" for the save folder).
  void AddRedaction(std::string text, std::string placeholder);

  // Writes {"frame":…,"t":…,"kind":kind, …fields}.
  void Write(std::string_view kind, nlohmann::json fields = nlohmann::json::object());

  int64_t Lines() const { return lines_; }

 private:
  std::string Redact(std::string s) const;
  void RedactAll(nlohmann::json& j) const;

  std::FILE* file_ = nullptr;
  const engine::World* world_ = nullptr;
  std::vector<std::pair<std::string, std::string>> redactions_;
  int64_t lines_ = 0;
};

}  // namespace platform::headless
