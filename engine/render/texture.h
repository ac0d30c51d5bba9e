// Images the renderer samples: sprites loaded from PNG files under content/, the font atlas, and
// render targets that a camera draws into (a fighter's portrait in the HUD). Pixels live on the CPU;
// the backend uploads a texture when it first sees it and again whenever its version moves on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

enum class TextureFormat : uint8_t { Rgba8, R8 };

class Texture {
 public:
  Texture(int width, int height, TextureFormat format, std::vector<uint8_t> pixels);
  // A render target of the given size: a camera draws into it, an image shows it.
  static std::shared_ptr<Texture> RenderTarget(int width, int height);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  bool IsRenderTarget() const { return renderTarget_; }
  // Row 0 is the top of the image.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Changing pixels moves the version on, so the backend uploads them again.
  std::vector<uint8_t>& EditPixels() {
    ++version_;
    return pixels_;
  }
  uint32_t Version() const { return version_; }
  // Linear filtering (default) or nearest, for pixel art.
  bool smooth = true;

 private:
  uint32_t id_;
  int width_, height_;
  TextureFormat format_;
  std::vector<uint8_t> pixels_;
  uint32_t version_ = 1;
  bool renderTarget_ = false;
};

using TextureRef = std::shared_ptr<Texture>;

// Sprites by content path ("sprites/coin.png"), decoded once and shared. A missing or undecodable
// file logs "Load failed: <path>" once and returns null.
TextureRef LoadSprite(Resources& resources, std::string_view path);
// Render targets by name ("PlayerPortrait"), made on first use at the given size (the first to ask
// decides it: a camera drawing into it, or 256 x 256 for an image showing it first).
TextureRef NamedRenderTarget(std::string_view name, int width = 256, int height = 256);

// The white shapes content can use as sprites without any image file, tinted by the image colour:
// "circle", "ring", "rounded" (a square with round corners), "star", "triangle" (pointing up),
// "diamond", "heart", "soft" (a round glow). Null for another name.
TextureRef BuiltinSprite(std::string_view shape);
// The built-in shapes by index, so a texture atlas can keep them in a table: the index of a name
// (-1 for another), and each shape's coverage drawn into size x size bytes of `out` (row 0 at the
// top, rows `stride` bytes apart), the same values as the alpha of BuiltinSprite's texture.
inline constexpr int kBuiltinShapeCount = 8;
inline constexpr int kBuiltinShapeSize = 128;
int BuiltinShapeIndex(std::string_view shape);
void DrawBuiltinShape(int index, int size, uint8_t* out, size_t stride);

// What an image's sprite name draws: "builtin/<shape>", "rt:<render target>", a content path with
// an extension ("sprites/coin.png"), or a bare name looked up as "sprites/<name>.png". Null when
// the name is empty or the file is missing (logged once).
TextureRef ResolveSprite(Resources& resources, std::string_view name);

}  // namespace engine
