// Reading files that come from outside the game's own build: scripts, answer files, content, saved
// side files. Every read is capped (a device or a huge file is refused, not swallowed), and JSON is
// parsed with every parser fault caught and a nesting limit, so a reader can refuse a file in one
// line: "<file>: <place>: <reason>". The limits are in docs/headless.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace engine {

// The deepest nesting of arrays and objects a JSON file may have. The game's own content goes about
// twenty deep (a fighter's skeleton); anything far past that is damage, or an attempt to exhaust the
// stack of whatever walks the document.
inline constexpr int kMaxJsonDepth = 128;

struct TextFileRead {
  std::optional<std::string> text;
  std::string error;  // "<file>: <reason>" when text is empty
};

// The whole file, when it is a regular file of at most maxBytes; refused otherwise (missing,
// unreadable, a folder, a device or pipe, larger than the cap).
TextFileRead ReadTextFile(const std::string& path, size_t maxBytes);

// Parses JSON text. On a fault returns false with `error` as "<place>: <reason>" (place "line L,
// column C" where the parser knows it). Catches every refusal of the parser: bad syntax, a number
// out of the double range, invalid UTF-8, nesting deeper than kMaxJsonDepth.
bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error);

// An integer JSON value that fits [lo, hi], or nothing (a float, a string, a value out of range).
std::optional<int64_t> JsonInteger(const nlohmann::json& value, int64_t lo, int64_t hi);

// "a byte count" in words for messages: "4 MiB", "512 KiB", "100 bytes".
std::string ByteSize(size_t bytes);

}  // namespace engine
