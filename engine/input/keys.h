// The engine's key codes, independent of any platform's: the backend translates its own codes into
// these, and scripts name keys by the names below ("W", "Space", "LeftShift", "F1").
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// clang-format off
enum class Key : uint8_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Up, Down, Left, Right,
  Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, Backquote,
  Count
};
// clang-format on

inline constexpr int kKeyCount = int(Key::Count);

// "A".."Z", "0".."9", "Up", "Space", "LeftShift", "F1", ... Key::None for an unknown name.
// Matching ignores case, so scripts may write "space" or "f1".
Key KeyFromName(std::string_view name);
// The name KeyFromName reads; "None" for Key::None and out-of-range values.
std::string_view KeyName(Key key);

}  // namespace engine
