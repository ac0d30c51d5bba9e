// Textures, the sprite cache (PNG through stb_image) and named render targets.
#include "engine/render/texture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/resources.h"
#include "engine/render/gpu_resource.h"

namespace engine {

// Makes textures from image files, from shapes computed as distances to an edge, and as render
// targets without pixels. ResolveSprite picks the source from the form of the name and hands over
// to the matching function. Each source keeps its own static map, so asking again for a name
// shares one texture, and the map's reference keeps it alive after other users let go.
Texture::Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels)
    : id_(NewGpuResourceId()), width_(width), height_(height), format_(format), pixels_(std::move(pixels)) {}

Texture::~Texture() { ReleaseGpuResourceId(id_); }

std::shared_ptr<Texture> Texture::RenderTarget(int width, int height) {
  auto t = std::make_shared<Texture>(width, height, TextureFormat::Rgba8, std::vector<uint8_t>{});
  t->renderTarget_ = true;
  return t;
}

TextureRef LoadSprite(Resources& resources, std::string_view path) {
  static std::map<std::string, TextureRef, std::less<>> cache;
  // The cache is keyed by the resolved path, so different spellings of one file share a texture; a
  // path that does not resolve returns null before reaching the cache.
  const std::optional<std::string> full = resources.Resolve(path);
  if (!full) return nullptr;
  if (auto it = cache.find(*full); it != cache.end()) return it->second;
  TextureRef result;
  if (auto bytes = resources.ReadBytes(path)) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which the w * h * 4 copy
    // below relies on.
    stbi_uc* data = stbi_load_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels, 4);
    if (data) {
      result = std::make_shared<Texture>(w, h, TextureFormat::Rgba8,
                                         std::vector<uint8_t>(data, data + size_t(w) * size_t(h) * 4));
      stbi_image_free(data);
    } else {
      Log::Warning("Load failed: {} ({})", path, stbi_failure_reason());
    }
  }
  // A failure is remembered too, so a missing sprite logs once, not every frame.
  cache.emplace(*full, result);
  return result;
}

namespace {

// Coverage of a shape at a point of the unit square centred on the origin (-1..1), antialiased over
// about one texel (aa is a texel in those units): the signed distance to its edge, positive inside.
float ShapeDistance(std::string_view shape, Vec2 p) {
  const float r = glm::length(p);
  if (shape == "circle") return 0.96f - r;
  // The smaller of two distances keeps only the band between both circles: at r = 0.81 each gives
  // 0.15.
  if (shape == "ring") return std::min(0.96f - r, r - 0.66f);
  if (shape == "rounded") {
    // q is measured from a core box of half-size 0.66, which the 0.3 corner radius grows to 0.96.
    // At p = (0.9, 0), q is (0.24, -0.66) and the result 0.06.
    const Vec2 q = glm::abs(p) - Vec2(0.96f - 0.3f);
    return 0.3f - (glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f));
  }
  // The sum grows by the square root of 2 per unit across a slanted edge; 0.7071 turns it back
  // into a distance.
  if (shape == "diamond") return (0.96f - (std::abs(p.x) + std::abs(p.y))) * 0.7071f;
  if (shape == "triangle") {
    // Equilateral, pointing up, centred in the square.
    const float k = std::sqrt(3.0f), rr = 0.82f;
    Vec2 q(std::abs(p.x) - rr, p.y + 0.24f + rr / k);
    // Folds the slanted side onto the base, so one segment test serves all three sides.
    if (q.x + k * q.y > 0.0f) q = Vec2(q.x - k * q.y, -k * q.x - q.y) * 0.5f;
    q.x -= std::clamp(q.x, -2.0f * rr, 0.0f);
    return glm::length(q) * (q.y < 0.0f ? -1.0f : 1.0f);
  }
  if (shape == "star") {
    const float a = std::atan2(p.x, p.y);
    const float k = std::cos(5.0f * a) * 0.5f + 0.5f;
    // A radial difference, not a true distance: the edge swings from 0.42 between the tips to 0.96
    // at them.
    return (0.42f + 0.54f * k * k) - r;
  }
  if (shape == "heart") {
    // Point at the bottom, two lobes on top (the heart of unit height, scaled into the square).
    constexpr float kScale = 0.62f;
    Vec2 q(std::abs(p.x) * kScale, p.y * kScale + 0.52f);
    auto dot2 = [](Vec2 v) { return glm::dot(v, v); };
    float d;
    if (q.y + q.x > 1.0f) {
      d = std::sqrt(dot2(q - Vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    } else {
      d = std::sqrt(std::min(dot2(q - Vec2(0.0f, 1.0f)), dot2(q - 0.5f * std::max(q.x + q.y, 0.0f) * Vec2(1.0f)))) *
          (q.x - q.y > 0.0f ? 1.0f : -1.0f);
    }
    // d is negative inside and in scaled units; this flips the sign and undoes the scale.
    return -d / kScale;
  }
  if (shape == "soft") return 1.0f - r;
  return -1.0f;
}

}  // namespace

namespace {
// The position here is the shape's index, and each name must match a branch of ShapeDistance, or
// it draws blank.
constexpr const char* kShapes[kBuiltinShapeCount] = {"circle",   "ring",    "rounded", "star",
                                                     "triangle", "diamond", "heart",   "soft"};
}  // namespace

int BuiltinShapeIndex(std::string_view shape) {
  for (int i = 0; i < kBuiltinShapeCount; ++i)
    if (shape == kShapes[i]) return i;
  return -1;
}

// The index must be within kShapes. Rows start stride bytes apart and only size bytes of each are
// written, so a shape can go into part of a larger image.
void DrawBuiltinShape(int index, int size, uint8_t* out, size_t stride) {
  const std::string_view shape = kShapes[index];
  const float texel = 2.0f / float(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Row 0 is the top: y grows down in the image, up in the shape.
      const Vec2 p((float(x) + 0.5f) * texel - 1.0f, 1.0f - (float(y) + 0.5f) * texel);
      const float d = ShapeDistance(shape, p);
      // The edge itself gets half coverage (d = 0 gives 128), and the ramp is one texel wide.
      float a = std::clamp(d / texel + 0.5f, 0.0f, 1.0f);
      // Replaces the sharp edge with a squared falloff: d = 0.5 gives 0.25.
      if (shape == "soft") a = std::clamp(d, 0.0f, 1.0f) * std::clamp(d, 0.0f, 1.0f);
      out[size_t(y) * stride + size_t(x)] = uint8_t(a * 255.0f + 0.5f);
    }
  }
}

TextureRef BuiltinSprite(std::string_view shape) {
  static std::map<std::string, TextureRef, std::less<>> made;
  if (auto it = made.find(shape); it != made.end()) return it->second;
  const int index = BuiltinShapeIndex(shape);
  if (index < 0) return nullptr;
  constexpr int kSize = kBuiltinShapeSize;
  std::vector<uint8_t> coverage(size_t(kSize) * kSize);
  DrawBuiltinShape(index, kSize, coverage.data(), kSize);
  std::vector<uint8_t> px(size_t(kSize) * kSize * 4, 255);
  // Colour stays white; only alpha carries the shape.
  for (size_t i = 0; i < coverage.size(); ++i) px[i * 4 + 3] = coverage[i];
  TextureRef t = std::make_shared<Texture>(kSize, kSize, TextureFormat::Rgba8, std::move(px));
  made.emplace(std::string(shape), t);
  return t;
}

TextureRef ResolveSprite(Resources& resources, std::string_view name) {
  if (name.empty()) return nullptr;
  if (name.substr(0, 8) == "builtin/") {
    TextureRef t = BuiltinSprite(name.substr(8));
    if (!t) Log::Warning("Load failed: {} (no such built-in shape)", name);
    return t;
  }
  if (name.substr(0, 3) == "rt:") return NamedRenderTarget(name.substr(3));
  // A name with a dot is taken as a path; a bare "coin" becomes "sprites/coin.png".
  if (name.find('.') != std::string_view::npos) return LoadSprite(resources, name);
  return LoadSprite(resources, "sprites/" + std::string(name) + ".png");
}

TextureRef NamedRenderTarget(std::string_view name, int width, int height) {
  static std::map<std::string, TextureRef, std::less<>> targets;
  // The first call for a name fixes its size; later calls get that target whatever size they pass.
  if (auto it = targets.find(name); it != targets.end()) return it->second;
  TextureRef t = Texture::RenderTarget(width, height);
  targets.emplace(std::string(name), t);
  return t;
}

}  // namespace engine
