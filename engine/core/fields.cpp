// Readers shared by the field codecs, and the load context's failure record.
#include "engine/core/fields.h"

#include <cstdlib>

namespace engine {

// Reads number lists, colours and layer masks from JSON for the field codecs. Each reader returns
// false after recording a reason in the LoadContext, which keeps the first one with its place and
// ignores later ones, so callers can simply pass the false upwards.
void LoadContext::Fail(std::string reason) {
  if (error.empty()) error = (place.empty() ? "/" : place) + ": " + reason;
}

namespace fields_detail {

bool ReadFloats(float* out, int n, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array() || int(j.size()) != n)
    return ctx.Fail("expected a list of " + std::to_string(n) + " numbers"), false;
  for (int i = 0; i < n; ++i) {
    if (!j[size_t(i)].is_number()) return ctx.Fail("expected a list of " + std::to_string(n) + " numbers"), false;
    out[i] = j[size_t(i)].get<float>();
  }
  return true;
}

bool ReadColor(Color& c, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      const unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
      // The whole text after "#" must parse, so "#12345g" is refused.
      if (end && *end == '\0') {
        if (s.size() == 7) {
          // "#ff8000" gives 255, 128 and 0, so about (1, 0.5, 0), with alpha 1 as no digits name
          // it.
          c = {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f, 1.0f};
        } else {
          c = {float((v >> 24) & 255) / 255.0f, float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f,
               float(v & 255) / 255.0f};
        }
        return true;
      }
    }
    return ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]"), false;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // A list of three numbers leaves the last element at 1, an opaque alpha.
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(v, int(j.size()), j, ctx)) return false;
    c = {v[0], v[1], v[2], v[3]};
    return true;
  }
  return ctx.Fail("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]"), false;
}

bool ReadLayerMask(LayerMask& m, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_number_unsigned() || j.is_number_integer()) {
    m = LayerMask(j.get<int64_t>());
    return true;
  }
  if (!j.is_array()) return ctx.Fail("expected a list of layer names"), false;
  // Starts from nothing, so the list replaces the mask's earlier value instead of adding to it; an
  // empty list gives 0.
  m = 0;
  for (const auto& e : j) {
    if (!e.is_string()) return ctx.Fail("expected a list of layer names"), false;
    const int layer = Layers::NameToLayer(e.get<std::string>());
    if (layer < 0) return ctx.Fail("unknown layer \"" + e.get<std::string>() + "\""), false;
    m |= Layers::MaskOf(layer);
  }
  return true;
}

}  // namespace fields_detail
}  // namespace engine
