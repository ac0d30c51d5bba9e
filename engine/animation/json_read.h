// Small checked readers for the animation file formats: each records the first fault with its JSON
// place ("/layers/0/states/2/speed: expected a number") and answers false, so a loader can refuse a
// whole file with one clear line. Internal to the animation, timeline and tween loaders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/text_file.h"

namespace engine::jsonread {

struct Context {
  std::string error;  // "<place>: <reason>" of the first fault
  bool Fail(const std::string& place, std::string_view reason) {
    if (error.empty()) error = (place.empty() ? std::string("/") : place) + ": " + std::string(reason);
    return false;
  }
  bool Failed() const { return !error.empty(); }
};

inline std::string At(const std::string& place, std::string_view key) { return place + "/" + std::string(key); }
inline std::string At(const std::string& place, size_t index) { return place + "/" + std::to_string(index); }

// Refuses keys outside the allowed set (a misspelt key must not be silently ignored).
inline bool OnlyKeys(const nlohmann::json& j, const std::string& place, std::initializer_list<std::string_view> allowed,
                     Context& ctx) {
  if (!j.is_object()) return ctx.Fail(place, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (auto a : allowed) ok = ok || it.key() == a;
    if (!ok) return ctx.Fail(At(place, it.key()), "unknown key \"" + it.key() + "\"");
  }
  return true;
}

inline bool Float(const nlohmann::json& j, const std::string& place, float& out, Context& ctx) {
  if (!j.is_number()) return ctx.Fail(place, "expected a number");
  out = j.get<float>();
  return true;
}
inline bool Int(const nlohmann::json& j, const std::string& place, int& out, Context& ctx) {
  const std::optional<int64_t> i = JsonInteger(j, INT32_MIN, INT32_MAX);
  if (!i) return ctx.Fail(place, j.is_number_integer() ? "expected an integer of 32 bits" : "expected an integer");
  out = int(*i);
  return true;
}
inline bool Bool(const nlohmann::json& j, const std::string& place, bool& out, Context& ctx) {
  if (!j.is_boolean()) return ctx.Fail(place, "expected true or false");
  out = j.get<bool>();
  return true;
}
inline bool String(const nlohmann::json& j, const std::string& place, std::string& out, Context& ctx) {
  if (!j.is_string()) return ctx.Fail(place, "expected a string");
  out = j.get<std::string>();
  return true;
}
inline bool Vec3Of(const nlohmann::json& j, const std::string& place, Vec3& out, Context& ctx) {
  if (!j.is_array() || j.size() != 3) return ctx.Fail(place, "expected [x, y, z]");
  for (size_t i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return ctx.Fail(At(place, i), "expected a number");
    out[int(i)] = j[i].get<float>();
  }
  return true;
}
// Optional member: absent leaves `out` as it is.
template <class T, class Read>
bool Optional(const nlohmann::json& obj, const std::string& place, const char* key, T& out, Read read, Context& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  return read(*it, At(place, key), out, ctx);
}

}  // namespace engine::jsonread
