// Fonts for the interface: a TrueType file under content/ baked once (stb_truetype) into an atlas of
// signed distance fields, so one texture draws crisp text at every size, with outlines and a bolder
// weight, and lays text out (lines, wrapping at spaces, alignment) without any GPU.
//
// Glyphs are baked into the atlas the first time they are drawn (a distance field is slow to make,
// and a game shows few distinct characters); characters the font lacks draw as '?'. The atlas
// also holds a white block and the built-in shapes (texture.h), white with their coverage in the
// field's channel, so plain rectangles and shapes share the text's texture and batch with it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

namespace engine {

class Resources;

struct Glyph {
  float advance = 0.0f;           // pen movement, atlas pixels
  Vec2 offset{0.0f};              // from the pen on the baseline to the quad's lower-left corner (y up)
  Vec2 size{0.0f};                // quad size, atlas pixels (0 for a space)
  Vec2 uvMin{0.0f}, uvMax{0.0f};  // uvMin at the quad's upper-left
};

// A picture in the atlas other than a glyph: where it samples (uvMin at its upper-left) and its size
// in atlas pixels.
struct AtlasRegion {
  Vec2 uvMin{0.0f}, uvMax{0.0f};
  Vec2 size{0.0f};
};

// One glyph of laid-out text: a quad in the text's own units (y up) and where it samples.
struct PlacedGlyph {
  Vec2 min{0.0f}, max{0.0f};
  Vec2 uvMin{0.0f}, uvMax{0.0f};
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "fonts/DejaVuSans-Bold.ttf";

  // Loaded and baked once per file. Null (logged) when the file is missing or not a font.
  static std::shared_ptr<const Font> Load(Resources& resources, std::string_view path);
  static std::shared_ptr<const Font> Default(Resources& resources) { return Load(resources, kDefaultPath); }
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const TextureRef& Atlas() const { return atlas_; }
  // The pixel height (ascent to descent) the atlas was baked at.
  float BakeSize() const { return bakeSize_; }
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }  // negative
  float LineHeight() const { return ascent_ - descent_ + lineGap_; }
  // Distance-field units per atlas pixel: an outline of w atlas pixels is w times this.
  float FieldPerPixel() const { return fieldPerPixel_; }
  Vec2 WhiteUv() const { return whiteUv_; }
  // A built-in shape (BuiltinShapeIndex), drawn into the atlas the first time it is asked for; null
  // for an unknown index or once the atlas has no room (the caller then draws the shape's own
  // texture). The reference stays valid for the font's life.
  const AtlasRegion* Shape(int index) const;

  // The glyph of a code point, baked now if it is new ('?' for one the font lacks, or once the
  // atlas is full). References stay valid for the font's life.
  const Glyph& GlyphFor(uint32_t codepoint) const;
  // Kerning between two code points, atlas pixels.
  float Kerning(uint32_t left, uint32_t right) const;

  // Lays a UTF-8 string out in a rectangle (the text's own units, y up) at a font size in those
  // units: lines split at '\n' and, with wrap, at spaces before the rectangle's width; each line
  // aligned inside the rectangle. Appends to `out` (cleared first). Returns the width and height
  // the text takes.
  Vec2 Layout(std::string_view utf8, float fontSize, const Rect& rect, TextAlignment alignment, bool wrap,
              std::vector<PlacedGlyph>& out) const;
  // The width of one line of text at a font size.
  float MeasureLine(std::string_view utf8, float fontSize) const;

 private:
  struct Source;  // the font file and stb_truetype's view of it
  static constexpr int kMaxGlyphs = 1024;
  static constexpr int16_t kUnknown = -1, kMissing = -2;
  Font();
  bool Open(std::vector<unsigned char> ttf);
  // Bakes a glyph into the atlas; its index, or kMissing.
  int16_t Bake(uint32_t codepoint) const;
  std::unique_ptr<Source> source_;

  TextureRef atlas_;
  float bakeSize_ = 36.0f;
  float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
  float fieldPerPixel_ = 0.0f;
  Vec2 whiteUv_{0.0f};
  // Baked on demand, so the tables change under a const font.
  mutable std::vector<Glyph> glyphs_;                         // reserved: never moves
  mutable std::array<int16_t, 256> direct_{};                 // code points below 256
  mutable std::vector<std::pair<uint32_t, int16_t>> others_;  // the rest, sorted
  mutable int packX_ = 1, packY_ = 1, shelf_ = 0;             // the atlas's shelf packer, from the top
  // Shapes fill shelves of their own from the bottom up; glyphs stop above the highest.
  mutable int shapeX_ = 1, shapeTop_ = 0;
  mutable std::array<AtlasRegion, kBuiltinShapeCount> shapes_{};
  mutable std::array<int8_t, kBuiltinShapeCount> shapeState_{};  // 0 not asked, 1 baked, -1 no room
  mutable bool atlasFullLogged_ = false;
  int16_t fallback_ = 0;
};

// Decodes one UTF-8 character at `i`, moving `i` past it; a malformed byte reads as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine
