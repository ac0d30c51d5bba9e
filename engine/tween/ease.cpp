// The ease curves (the classic polynomial, sine, exponential, back and bounce shapes, and our flash).
#include "engine/tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/text_file.h"

namespace engine {
namespace {

// Turns a progress from 0 to 1 into an eased value and translates eases to and from their names.
// EaseValue settles both ends and the optional parameter first, then picks a formula, with
// OutBounce and Flash as shared building blocks. kNames is indexed by the enum's value and serves
// EaseName and EaseFromName, while the field codec accepts either a name or that number.
constexpr float kPi = 3.14159265358979f;

// The order must match the Ease enumerators. A name too few would still compile and leave an empty
// entry at the end.
constexpr std::array<std::string_view, size_t(Ease::Count)> kNames = {
    "Linear",     "InSine",   "OutSine",   "InOutSine",   "InQuad", "OutQuad", "InOutQuad", "InCubic",    "OutCubic",
    "InOutCubic", "InQuart",  "OutQuart",  "InOutQuart",  "InExpo", "OutExpo", "InOutExpo", "InBack",     "OutBack",
    "InOutBack",  "InBounce", "OutBounce", "InOutBounce", "Flash",  "InFlash", "OutFlash",  "InOutFlash",
};

// Four arcs of one parabola, where u is the distance from an arc's lowest point and the added
// constant is its height there. As n equals d squared, the first arc reaches 1 at t = 1/d, and the
// next dips to 0.75 at 1.5/d and is back at 1 at 2/d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    const float u = t - 1.5f / d;
    return n * u * u + 0.75f;
  }
  if (t < 2.5f / d) {
    const float u = t - 2.25f / d;
    return n * u * u + 0.9375f;
  }
  const float u = t - 2.625f / d;
  return n * u * u + 0.984375f;
}

// Flashes: the value jumps to the end `flashes` times (|sin| peaks) and falls back to the envelope
// in between, so it blinks while it settles.
float Flash(float envelope, float t, float flashes) {
  return envelope + (1.0f - envelope) * std::fabs(std::sin(kPi * flashes * t));
}

}  // namespace

float EaseValue(Ease ease, float t, float parameter) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Both ends are returned exactly because some formulas miss them: InExpo would give about 0.001
  // at 0, and OutExpo about 0.999 at 1.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // A negative parameter means the default. Zero is a real value here and removes the overshoot,
  // turning InBack into t cubed.
  const float s = parameter >= 0.0f ? parameter : kDefaultBackOvershoot;
  // Rounded to a whole count of at least 1, so the sine is back at zero when t reaches 1: 2.5
  // becomes 3 and 0 becomes 1.
  const float flashes = parameter >= 0.0f ? std::max(1.0f, std::round(parameter)) : kDefaultFlashes;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // The second half mirrors the first, and they meet at 0.5: t = 0.25 gives 0.125 and t = 0.75
      // gives 0.875. The other InOut powers work the same way.
      return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart:
      return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::InExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::InBack:
      // Dips below 0 early on: with s = 1, t = 0.25 gives -0.03125. OutBack mirrors this above 1,
      // so callers must accept values outside 0 to 1.
      return (s + 1.0f) * t * t * t - s * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      const float k = s * 1.525f;
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((k + 1.0f) * 2.0f * t - k)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((k + 1.0f) * (t * 2.0f - 2.0f) + k) + 2.0f) / 2.0f;
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // Each half is a full bounce at double pace and half height, the first one mirrored.
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    case Ease::Flash:
      return Flash(t, t, flashes);
    case Ease::InFlash:
      return Flash(t * t, t, flashes);
    case Ease::OutFlash:
      return Flash(1.0f - (1.0f - t) * (1.0f - t), t, flashes);
    case Ease::InOutFlash:
      // All four flashes blink on the plain t; only the envelope they fall back to is eased.
      return Flash(t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f, t, flashes);
    case Ease::Count:
      break;
  }
  // Reached for Count and for values outside the enum, which then behave as Linear.
  return t;
}

std::string_view EaseName(Ease ease) {
  const int i = int(ease);
  return i >= 0 && i < int(Ease::Count) ? kNames[size_t(i)] : "Linear";
}

// Names must match exactly, case included; on failure `out` is left untouched.
bool EaseFromName(std::string_view name, Ease& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = Ease(int(i));
      return true;
    }
  }
  return false;
}

bool FieldCodec<Ease>::Read(Ease& v, const nlohmann::json& j, LoadContext& ctx) {
  // Numbers follow the order of kNames, so 17 is OutBack, and inserting an ease in the middle
  // would shift the meaning of numbers in existing data. A number written as 17.0 is not an
  // integer to the JSON library and is refused below.
  if (j.is_number_integer()) {
    const std::optional<int64_t> i = JsonInteger(j, 0, int64_t(Ease::Count) - 1);
    if (!i) return ctx.Fail("no ease numbered " + j.dump()), false;
    v = Ease(*i);
    return true;
  }
  if (!j.is_string() || !EaseFromName(j.get<std::string>(), v))
    return ctx.Fail("expected an ease name (\"OutBack\")"), false;
  return true;
}

}  // namespace engine
