// Key names for scripts, the debug overlay and log lines.
#include "engine/input/keys.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// clang-format off
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Semicolon", "Quote", "Comma", "Period", "Slash",
    "Backslash", "Backquote",
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below, and stop "F1" from matching "F10".
  if (a.size() != b.size()) return false;
  // The cast matters because std::tolower is undefined for negative values, which a plain char
  // above 127 can give.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Scans kNames in order and turns the matching index straight into a Key, so the table must list
// names in exactly the enum's order: "A" sits at index 1, which is Key::A.
Key KeyFromName(std::string_view name) {
  for (int i = 1; i < kKeyCount; ++i)
    if (SameIgnoringCase(kNames[size_t(i)], name)) return Key(i);
  return Key::None;
}

std::string_view KeyName(Key key) {
  const int i = int(key);
  // Key::Count equals kKeyCount, so it fails the upper bound and reads "None" instead of indexing
  // past the table.
  return i > 0 && i < kKeyCount ? kNames[size_t(i)] : kNames[0];
}

}  // namespace engine
