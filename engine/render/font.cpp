// Baking the distance-field atlas with stb_truetype (compiled into the system's libstb) and laying
// text out.
#include "engine/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Bakes characters into one 1024-square atlas as distance fields and turns UTF-8 text into quads
// that sample it. Load hands out a font only after Open has set up stb's view of the file, the
// metrics, the atlas and the '?' fallback, which the other methods rely on. Layout and MeasureLine
// decode with NextCodepoint and ask GlyphFor, which calls Bake the first time it meets a
// character. Glyph shelves grow down from the atlas's top and shape shelves up from its bottom,
// both tracked in mutable fields, so even const calls write to shared state.
constexpr int kPadding = 8;  // atlas pixels of field around each glyph
// The field reads 128 on the outline and falls 16 a pixel outwards, so it reaches 0 after 128 / 16
// = 8 pixels, which is the padding.
constexpr unsigned char kOnEdge = 128;
constexpr float kFieldScale = 16.0f;  // field steps per pixel: 8 px of reach each side
constexpr int kAtlasSize = 1024;      // about 900 glyphs at the bake size

}  // namespace

struct Font::Source {
  // stb keeps a pointer into these bytes, not a copy, so they must stay unchanged for as long as
  // info is used.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1.0f;
};

Font::Font() = default;
// Defined here, where Source is complete, because the unique_ptr has to delete it.
Font::~Font() = default;

// Needs i < s.size(). Every path moves i on by at least one byte, so a loop over broken text still
// ends.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[k])); };
  const uint32_t c = byte(i);
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
  else {
    ++i;
    return 0xFFFD;
  }
  if (i + size_t(extra) >= s.size()) {  // cut short
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint32_t b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) {
      // Stops on the offending byte without consuming it, so the next call reads it as the start
      // of a character.
      i += size_t(k);
      return 0xFFFD;
    }
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

std::shared_ptr<const Font> Font::Load(Resources& resources, std::string_view path) {
  static std::map<std::string, std::shared_ptr<const Font>, std::less<>> cache;
  const std::optional<std::string> full = resources.Resolve(path);
  if (!full) return nullptr;
  if (auto it = cache.find(*full); it != cache.end()) return it->second;
  std::shared_ptr<Font> font;
  if (auto bytes = resources.ReadBytes(path)) {
    // The constructor is private, so make_shared cannot reach it.
    font.reset(new Font());
    if (!font->Open(std::move(*bytes))) {
      Log::Error("Load failed: {} (not a TrueType font)", path);
      font.reset();
    }
  }
  // A null is stored too, so a file that failed is neither read nor logged again.
  cache.emplace(*full, font);
  return font;
}

bool Font::Open(std::vector<unsigned char> ttf) {
  source_ = std::make_unique<Source>();
  Source& src = *source_;
  src.data = std::move(ttf);
  // stb is never told the length, so data shorter than the 12-byte font header is refused first.
  if (src.data.size() < 12) return false;
  const int offset = stbtt_GetFontOffsetForIndex(src.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&src.info, src.data.data(), offset)) return false;
  if (stbtt_FindGlyphIndex(&src.info, '?') == 0) return false;
  src.scale = stbtt_ScaleForPixelHeight(&src.info, bakeSize_);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&src.info, &asc, &desc, &gap);
  ascent_ = float(asc) * src.scale;
  descent_ = float(desc) * src.scale;
  lineGap_ = float(gap) * src.scale;
  // A sampled texel reads 0 to 1 rather than 0 to 255, hence the division: about 0.063 per pixel.
  fieldPerPixel_ = kFieldScale / 255.0f;

  atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, TextureFormat::R8,
                                     std::vector<uint8_t>(size_t(kAtlasSize) * kAtlasSize, 0));
  // The white block for plain rectangles in the first corner.
  constexpr int kWhite = 4;
  std::vector<uint8_t>& px = atlas_->EditPixels();
  for (int r = 0; r < kWhite; ++r) std::fill_n(px.data() + size_t(1 + r) * kAtlasSize + 1, kWhite, uint8_t(255));
  // The block covers texels 1 to 4, so its middle is at 1 + 2 = 3 texels, where filtering reads
  // nothing but white.
  whiteUv_ = Vec2((1.0f + kWhite * 0.5f) / kAtlasSize, (1.0f + kWhite * 0.5f) / kAtlasSize);
  packX_ = 1 + kWhite + 1;
  shelf_ = kWhite;
  shapeTop_ = kAtlasSize;

  // GlyphFor returns references into this vector. Reserving the same limit that Bake enforces
  // means it never reallocates under them.
  glyphs_.reserve(kMaxGlyphs);
  direct_.fill(kUnknown);
  fallback_ = Bake('?');
  direct_['?'] = fallback_;
  return fallback_ >= 0;
}

int16_t Font::Bake(uint32_t cp) const {
  Source& src = *source_;
  if (cp != '?' && stbtt_FindGlyphIndex(&src.info, int(cp)) == 0) return kMissing;
  if (int(glyphs_.size()) >= kMaxGlyphs) return kMissing;
  Glyph glyph;
  int advance = 0, bearing = 0, xoff = 0, yoff = 0, w = 0, h = 0;
  stbtt_GetCodepointHMetrics(&src.info, int(cp), &advance, &bearing);
  glyph.advance = float(advance) * src.scale;
  // Null for a glyph without an outline, such as a space, which then keeps a zero size and just
  // its advance. Otherwise w and h include the padding.
  unsigned char* field =
      stbtt_GetCodepointSDF(&src.info, src.scale, int(cp), kPadding, kOnEdge, kFieldScale, &w, &h, &xoff, &yoff);
  if (field) {
    // Shelf packing: left to right, a new shelf when the row is full.
    if (packX_ + w + 1 > kAtlasSize) {
      packX_ = 1;
      packY_ += shelf_ + 1;
      shelf_ = 0;
    }
    if (packY_ + h + 1 > shapeTop_) {
      stbtt_FreeSDF(field, nullptr);
      if (!atlasFullLogged_) Log::Warning("Font atlas full: new characters draw as '?'");
      atlasFullLogged_ = true;
      return kMissing;
    }
    std::vector<uint8_t>& px = atlas_->EditPixels();
    for (int r = 0; r < h; ++r)
      std::copy_n(field + size_t(r) * size_t(w), size_t(w),
                  px.data() + size_t(packY_ + r) * kAtlasSize + size_t(packX_));
    stbtt_FreeSDF(field, nullptr);
    glyph.size = Vec2(float(w), float(h));
    // stb measures yoff downwards from the baseline to the top edge, while the offset wants the
    // bottom edge with y up: yoff -30 and h 40 give 30 - 40 = -10.
    glyph.offset = Vec2(float(xoff), float(-yoff - h));
    glyph.uvMin = Vec2(float(packX_) / kAtlasSize, float(packY_) / kAtlasSize);
    glyph.uvMax = Vec2(float(packX_ + w) / kAtlasSize, float(packY_ + h) / kAtlasSize);
    packX_ += w + 1;
    shelf_ = std::max(shelf_, h);
  }
  glyphs_.push_back(glyph);
  return int16_t(glyphs_.size() - 1);
}

const AtlasRegion* Font::Shape(int index) const {
  if (index < 0 || index >= kBuiltinShapeCount || !atlas_) return nullptr;
  int8_t& state = shapeState_[size_t(index)];
  if (state == 0) {
    constexpr int kSize = kBuiltinShapeSize;
    // Set before trying, so a shape that finds no room is not tried again.
    state = -1;
    // A new shelf above the lowest when the row is full (or on the first shape); one empty texel
    // around each shape, so filtering never reaches a neighbour.
    int top = shapeTop_, x = shapeX_;
    if (shapeTop_ == kAtlasSize || x + kSize + 1 > kAtlasSize) {
      top = shapeTop_ - kSize - 1;
      x = 1;
    }
    // The shelf position is committed only once it clears the lowest glyph shelf, with a texel
    // between.
    if (top >= packY_ + shelf_ + 1) {
      shapeTop_ = top;
      std::vector<uint8_t>& px = atlas_->EditPixels();
      DrawBuiltinShape(index, kSize, px.data() + size_t(top) * kAtlasSize + size_t(x), kAtlasSize);
      AtlasRegion& r = shapes_[size_t(index)];
      r.uvMin = Vec2(float(x) / kAtlasSize, float(top) / kAtlasSize);
      r.uvMax = Vec2(float(x + kSize) / kAtlasSize, float(top + kSize) / kAtlasSize);
      r.size = Vec2(float(kSize));
      shapeX_ = x + kSize + 1;
      state = 1;
    }
  }
  return state > 0 ? &shapes_[size_t(index)] : nullptr;
}

const Glyph& Font::GlyphFor(uint32_t cp) const {
  int16_t index;
  if (cp < 256) {
    // Bake's kMissing is stored like an index and differs from kUnknown, so a character that
    // cannot be baked is attempted once.
    if (direct_[cp] == kUnknown) direct_[cp] = Bake(cp);
    index = direct_[cp];
  } else {
    auto it = std::lower_bound(others_.begin(), others_.end(), cp,
                               [](const std::pair<uint32_t, int16_t>& e, uint32_t c) { return e.first < c; });
    // Bake runs before the insertion and leaves others_ alone, so the iterator is still good and
    // the order holds.
    if (it == others_.end() || it->first != cp) it = others_.insert(it, {cp, Bake(cp)});
    index = it->second;
  }
  return glyphs_[size_t(index >= 0 ? index : fallback_)];
}

float Font::Kerning(uint32_t left, uint32_t right) const {
  return float(stbtt_GetCodepointKernAdvance(&source_->info, int(left), int(right))) * source_->scale;
}

// Adds up in atlas pixels and scales once at the end, stopping at the first line break.
float Font::MeasureLine(std::string_view s, float fontSize) const {
  const float k = fontSize / bakeSize_;
  float x = 0.0f;
  uint32_t prev = 0;
  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = NextCodepoint(s, i);
    if (cp == '\n') break;
    if (prev) x += Kerning(prev, cp);
    x += GlyphFor(cp).advance;
    prev = cp;
  }
  return x * k;
}

// Places glyphs in one pass from a top-left origin with y up, so lower lines have more negative
// baselines. Each line is shifted sideways when it ends, and the whole block is moved into the
// rectangle last, once its height is known.
Vec2 Font::Layout(std::string_view s, float fontSize, const Rect& rect, TextAlignment alignment, bool wrap,
                  std::vector<PlacedGlyph>& out) const {
  out.clear();
  if (fontSize <= 0.0f) return Vec2(0.0f);
  const float k = fontSize / bakeSize_;
  const float lineHeight = LineHeight() * k;
  // Alignment 5, for example, gives column 2 and row 1: right, middle.
  const int column = int(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = int(alignment) / 3;     // 0 upper, 1 middle, 2 lower

  float penX = 0.0f, baseline = -Ascent() * k;  // relative to the rectangle's top-left
  size_t lineStart = 0;
  int lines = 1;
  float widest = 0.0f;
  // The last space on this line: where a wrap breaks it.
  bool canBreak = false;
  size_t breakGlyph = 0;
  float lineWidthAtBreak = 0.0f, penAfterBreak = 0.0f;
  uint32_t prev = 0;

  auto finishLine = [&](size_t end, float width) {
    const float shift = column == 0 ? 0.0f : column == 1 ? (rect.width - width) * 0.5f : rect.width - width;
    for (size_t g = lineStart; g < end; ++g) {
      out[g].min.x += shift;
      out[g].max.x += shift;
    }
    widest = std::max(widest, width);
  };

  for (size_t i = 0; i < s.size();) {
    const uint32_t cp = NextCodepoint(s, i);
    if (cp == '\n') {
      finishLine(out.size(), penX);
      lineStart = out.size();
      penX = 0.0f;
      baseline -= lineHeight;
      ++lines;
      canBreak = false;
      prev = 0;
      continue;
    }
    if (cp == '\r') continue;
    if (prev) penX += Kerning(prev, cp) * k;
    prev = cp;
    const Glyph& g = GlyphFor(cp);
    if (cp == ' ') {
      canBreak = true;
      breakGlyph = out.size();
      // Taken before the space's advance, so the space that ends a wrapped line does not count in
      // its alignment.
      lineWidthAtBreak = penX;
      penX += g.advance * k;
      penAfterBreak = penX;
      continue;
    }
    if (g.size.x > 0.0f) {
      PlacedGlyph p;
      p.min = Vec2(penX + g.offset.x * k, baseline + g.offset.y * k);
      p.max = p.min + g.size * k;
      p.uvMin = g.uvMin;
      p.uvMax = g.uvMax;
      out.push_back(p);
    }
    penX += g.advance * k;
    // Tested after placing a glyph, so the word so far has to be moved. With width 100, a line
    // ending at 70 and the pen at 75 after the space, a word reaching 104 closes the line at 70
    // and leaves the pen at 29. A word with no space before it on its line runs past the edge.
    if (wrap && canBreak && penX > rect.width) {
      // The words after the last space move down to a new line.
      finishLine(breakGlyph, lineWidthAtBreak);
      for (size_t m = breakGlyph; m < out.size(); ++m) {
        out[m].min += Vec2(-penAfterBreak, -lineHeight);
        out[m].max += Vec2(-penAfterBreak, -lineHeight);
      }
      lineStart = breakGlyph;
      penX -= penAfterBreak;
      baseline -= lineHeight;
      ++lines;
      canBreak = false;
    }
  }
  finishLine(out.size(), penX);

  // Descent is negative, so subtracting it adds depth. The last line contributes no line gap.
  const float blockHeight = float(lines - 1) * lineHeight + (Ascent() - Descent()) * k;
  const float drop = row == 0 ? 0.0f : row == 1 ? (rect.height - blockHeight) * 0.5f : rect.height - blockHeight;
  // rect.y is the bottom edge, so the top is y + height. A block 40 high centred in 100 drops by
  // 30.
  const Vec2 move(rect.x, rect.y + rect.height - drop);
  for (PlacedGlyph& p : out) {
    p.min += move;
    p.max += move;
  }
  return Vec2(widest, blockHeight);
}

}  // namespace engine
