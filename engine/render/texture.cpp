// Textures, the sprite cache (PNG through stb_image) and named render targets.
#include "engine/render/texture.h"

#include <stb_image.h>

#include <map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/gpu_resource.h"

namespace engine {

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
  const std::optional<std::string> full = resources.Resolve(path);
  if (!full) return nullptr;
  if (auto it = cache.find(*full); it != cache.end()) return it->second;
  TextureRef result;
  if (auto bytes = resources.ReadBytes(path)) {
    int w = 0, h = 0, channels = 0;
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

TextureRef NamedRenderTarget(std::string_view name, int width, int height) {
  static std::map<std::string, TextureRef, std::less<>> targets;
  if (auto it = targets.find(name); it != targets.end()) return it->second;
  TextureRef t = Texture::RenderTarget(width, height);
  targets.emplace(std::string(name), t);
  return t;
}

}  // namespace engine
