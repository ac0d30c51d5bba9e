// Ease curves for tweens: the fraction of the way from start to end at a fraction of the time.
// Every curve runs from 0 at t = 0 to 1 at t = 1; the back curves overshoot (by `parameter`, default
// 1.70158) and the flash curves flash to the end value `parameter` times (default 2) while settling
// along their envelope (linear, in, out, in-out quadratic). Content names them by enumerator name
// ("OutBack"), which fields of type Ease read.
#pragma once

#include <string_view>

#include "engine/core/fields.h"

namespace engine {

enum class Ease : int {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Flash,
  InFlash,
  OutFlash,
  InOutFlash,
  Count,
};

inline constexpr float kDefaultBackOvershoot = 1.70158f;
inline constexpr float kDefaultFlashes = 2.0f;

// t is clamped to [0, 1]. A parameter below 0 means the curve's default.
float EaseValue(Ease ease, float t, float parameter = -1.0f);

std::string_view EaseName(Ease ease);
// The curve of that name; false when there is none.
bool EaseFromName(std::string_view name, Ease& out);

template <>
struct FieldCodec<Ease> {
  static const char* Kind() { return "ease"; }
  static bool Read(Ease& v, const nlohmann::json& j, LoadContext& ctx);
  static nlohmann::json Show(Ease v) { return std::string(EaseName(v)); }
};

}  // namespace engine
