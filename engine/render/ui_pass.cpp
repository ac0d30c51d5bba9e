// Turning the interface's elements into triangles, and the triangles into few batches.
#include "engine/render/ui_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

static_assert(sizeof(ImageInputs) == 80, "ImageInputs is compared as bytes: no padding");
static_assert(offsetof(ImageInputs, color) == 16 && offsetof(ImageInputs, fillAmount) == 52, "ImageInputs' parts");
static_assert(sizeof(TextInputs) == 112, "TextInputs is compared as bytes: no padding");
static_assert(offsetof(TextInputs, color) == 40 && offsetof(TextInputs, origin) == 96, "TextInputs' parts");

// How many batches back an element looks for one of its texture before it starts a new one.
constexpr int kBatchSearch = 8;

// The graphic's colour as drawn: its canvas groups' alpha and its button's state colour.
Color Tinted(Color c, const Color& tint, float alpha) {
  c.r *= tint.r;
  c.g *= tint.g;
  c.b *= tint.b;
  c.a *= tint.a * alpha;
  return c;
}

// Whether two plain structs hold the same bytes, eight at a time, unrolled (inline, unlike memcmp).
template <class T, size_t... I>
bool SameWords(const unsigned char* p, const unsigned char* q, std::index_sequence<I...>) {
  const auto word = [](const unsigned char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return w;
  };
  return ((word(p + 8 * I) ^ word(q + 8 * I)) | ...) == 0;
}
template <class T>
bool SameBytes(const T& a, const T& b) {
  static_assert(sizeof(T) % 8 == 0);
  return SameWords<T>(reinterpret_cast<const unsigned char*>(&a), reinterpret_cast<const unsigned char*>(&b),
                      std::make_index_sequence<sizeof(T) / 8>{});
}
// The same for the bytes from `begin` to `end` of two plain structs.
template <size_t begin, size_t end, class T>
bool SameBytes(const T& a, const T& b) {
  static_assert(begin % 8 == 0 && end % 8 == 0 && end <= sizeof(T));
  return SameWords<T>(reinterpret_cast<const unsigned char*>(&a) + begin,
                      reinterpret_cast<const unsigned char*>(&b) + begin,
                      std::make_index_sequence<(end - begin) / 8>{});
}

Color WithAlpha(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Union(const Rect& a, const Rect& b) {
  return Rect::FromMinMax(glm::min(a.Min(), b.Min()), glm::max(a.Max(), b.Max()));
}

// Whether a lies inside b.
bool Inside(const Rect& a, const Rect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

// The graphic's kept slot, taken the first time it is drawn (or again when its old slot went to
// another graphic after it was destroyed at the same address).
TextLayout& SlotFor(InterfacePassState& state, Graphic& g) {
  const int slot = g.RenderSlot();
  if (slot >= 0 && size_t(slot) < state.layouts.size() && state.layouts[size_t(slot)].owner.Get() == &g)
    return state.layouts[size_t(slot)];
  int taken;
  if (!state.freeSlots.empty()) {
    taken = state.freeSlots.back();
    state.freeSlots.pop_back();
  } else {
    taken = int(state.layouts.size());
    state.layouts.emplace_back();
  }
  TextLayout& l = state.layouts[size_t(taken)];
  l.owner = Handle<Graphic>(&g);
  l.taken = true;
  l.spriteVersion = 0;
  l.sprite = nullptr;
  l.laidOut = false;
  l.made = false;
  l.vertices.clear();  // a graphic that draws nothing (or is not drawn yet) has nothing to emit
  l.piece = -1;
  l.seenLook = 0;
  l.seenElement = 0;
  const std::type_info& type = typeid(g);
  l.kind = type == typeid(Image) ? TextLayout::kImage : type == typeid(Text) ? TextLayout::kText : TextLayout::kOther;
  g.SetRenderSlot(taken);
  return l;
}

// What a sprite name draws. A built-in shape comes from the font's atlas while it has room, so it
// batches with the text and the plain rectangles.
UiSprite Resolve(World& world, const Font* font, std::string_view name) {
  UiSprite s;
  if (font && name.substr(0, 8) == "builtin/") {
    if (const AtlasRegion* r = font->Shape(BuiltinShapeIndex(name.substr(8)))) {
      s.texture = font->Atlas();
      s.uvMin = r->uvMin;
      s.uvMax = r->uvMax;
      s.aspect = r->size.y > 0.0f ? r->size.x / r->size.y : 0.0f;
      return s;
    }
  }
  s.texture = ResolveSprite(world.resources(), name);
  return s;
}

// The image's sprite, looked up by name only when the name changed.
const UiSprite* SpriteFor(World& world, InterfacePassState& state, TextLayout& slot, const Image& image) {
  if (slot.sprite && slot.spriteVersion == image.sprite.Version()) return slot.sprite;
  const std::string& name = image.sprite;
  auto it = state.sprites.find(name);
  if (it == state.sprites.end()) it = state.sprites.emplace(name, Resolve(world, state.font.get(), name)).first;
  slot.sprite = &it->second;
  slot.spriteVersion = image.sprite.Version();
  return slot.sprite;
}

// The image's triangles, made again only when something they come from changed. True when made.
void RemakeImage(InterfacePassState& state, TextLayout& slot, const ImageInputs& in, const UiSprite* named,
                 Image& image);

// Whether two values hold the same bytes.
template <class T>
bool SameValue(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// `look`: whether the graphic's own fields may have changed since its inputs were last compared
// (otherwise only what its element says can have).
inline bool MakeImage(World& world, InterfacePassState& state, TextLayout& slot, const UiElement& e, Image& image,
                      bool look) {
  // See-through, it draws nothing wherever it is: when it drew nothing last time either, nothing
  // changed (a faded-out bar still moving, say). Its inputs are compared again once it shows.
  if (slot.made && slot.vertices.empty() && image.color->a * (e.tint.a * e.alpha) <= 0.0f) {
    slot.stale = true;
    return false;
  }
  ImageInputs in;
  if (!look && slot.made && !slot.stale) {
    if (SameValue(slot.imageInputs.rect, e.screenRect) && SameValue(slot.imageInputs.tint, e.tint) &&
        SameValue(slot.imageInputs.alpha, e.alpha))
      return false;
    in = slot.imageInputs;
    in.rect = e.screenRect;
    in.tint = e.tint;
    in.alpha = e.alpha;
  } else {
    in.rect = e.screenRect;
    in.color = image.color;
    in.tint = e.tint;
    in.alpha = e.alpha;
    in.fillAmount = image.fillAmount;
    const UiSprite* sprite = image.sprite.empty() ? nullptr : SpriteFor(world, state, slot, image);
    in.sprite = uint64_t(reinterpret_cast<uintptr_t>(sprite));
    in.type = int32_t(image.type.Get());
    in.fillMethod = int32_t(image.fillMethod.Get());
    in.fillOrigin = image.fillOrigin;
    in.flags = (image.fillClockwise ? 1u : 0u) | (image.preserveAspect ? 2u : 0u);
    slot.stale = false;
    if (slot.made && SameBytes(slot.imageInputs, in)) return false;
  }
  RemakeImage(state, slot, in, reinterpret_cast<const UiSprite*>(uintptr_t(in.sprite)), image);
  return true;
}

// An image's colour packed for its vertices. Most changes move or fill an image without changing its
// colour: the packed colour is kept.
inline uint32_t PackedColour(TextLayout& slot, const Color& color) {
  if (!SameValue(slot.packedFrom, color)) {
    slot.packedFrom = color;
    slot.packed = RenderFrame::PackColor(color);
  }
  return slot.packed;
}

// Out of line: most frames compare and keep.
[[gnu::noinline]] void RemakeImage(InterfacePassState& state, TextLayout& slot, const ImageInputs& in,
                                   const UiSprite* named, Image& image) {
  const Color color = Tinted(in.color, in.tint, in.alpha);
  // Drawn last time in the same place and shape, and still seen: only its colour changed (a fade, a
  // tint), so only the vertices' colour is written.
  constexpr size_t kShape = offsetof(ImageInputs, fillAmount);
  if (!slot.vertices.empty() && color.a > 0.0f && SameValue(slot.imageInputs.rect, in.rect) &&
      std::memcmp(reinterpret_cast<const char*>(&slot.imageInputs) + kShape,
                  reinterpret_cast<const char*>(&in) + kShape, sizeof(ImageInputs) - kShape) == 0) {
    slot.imageInputs = in;
    const uint32_t packed = PackedColour(slot, color);
    for (UiVertex& v : slot.vertices) v.color = packed;
    return;
  }
  slot.made = true;
  slot.imageInputs = in;
  const FillShape fill = color.a > 0.0f ? image.Fill() : FillShape{};
  if (fill.count < 3) {
    slot.vertices.clear();
    return;
  }
  Rect r = in.rect;
  const UiSprite* sprite = named && named->texture ? named : nullptr;
  if (sprite && image.preserveAspect && r.height > 0.0f) {
    const Texture& t = *sprite->texture;
    const float aspect = sprite->aspect > 0.0f ? sprite->aspect
                         : t.Height() > 0      ? float(t.Width()) / float(t.Height())
                                               : 0.0f;
    if (aspect > 0.0f) {
      // Fit the sprite's proportions inside the rectangle, centred.
      const Vec2 c = r.Center();
      if (r.width / r.height > aspect) r.width = r.height * aspect;
      else r.height = r.width / aspect;
      r.x = c.x - r.width * 0.5f;
      r.y = c.y - r.height * 0.5f;
    }
  }
  // Plain rectangles use the white block of the font atlas and so batch with the text.
  const Font* font = state.font.get();
  if (!sprite && !font) {
    slot.vertices.clear();
    return;
  }
  slot.texture = sprite ? &sprite->texture : &font->Atlas();
  const uint32_t packed = PackedColour(slot, color);
  const Vec2 uvMin = sprite ? sprite->uvMin : Vec2(0.0f), uvSize = sprite ? sprite->uvMax - sprite->uvMin : Vec2(0.0f);
  slot.vertices.resize(size_t(fill.count));
  Vec2 lo = r.Min() + fill.points[0] * r.Size(), hi = lo;
  for (int i = 0; i < fill.count; ++i) {
    const Vec2 p = fill.points[size_t(i)];
    UiVertex& v = slot.vertices[size_t(i)];
    v.position = r.Min() + p * r.Size();
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    v.uv = sprite ? uvMin + Vec2(p.x, 1.0f - p.y) * uvSize : font->WhiteUv();
    v.color = packed;
    v.outlineColor = 0;
    v.mode = 0.0f;
    v.outline = 0.0f;
  }
  // Four points are the two triangles of a quad either way; other fills are fans.
  slot.fan = fill.count != 4;
  slot.bounds = Rect::FromMinMax(lo, hi);
  return;
}

// The text's triangles, made again only when something they come from changed; its glyphs laid out
// again only when the text, its size, its rectangle, its alignment or its wrapping changed. True
// when made.
void RemakeText(TextLayout& slot, const UiElement& e, const TextInputs& in, Text& text, const Font& font);

inline bool MakeText(TextLayout& slot, const UiElement& e, Text& text, const Font& font, bool look) {
  // As an image: see-through and drawing nothing already, nothing changed.
  if (slot.made && slot.vertices.empty() && text.color->a * (e.tint.a * e.alpha) <= 0.0f) {
    slot.stale = true;
    return false;
  }
  TextInputs in;
  if (!look && slot.made && !slot.stale) {
    const TextInputs& was = slot.textInputs;
    if (SameValue(was.rect, e.space.local) && SameValue(was.tint, e.tint) && SameValue(was.alpha, e.alpha) &&
        SameValue(was.origin, e.space.origin) && SameValue(was.scale, e.space.scale))
      return false;
    in = was;
  } else {
    in.textVersion = text.text.Version();
    in.fontSize = text.fontSize;
    in.alignment = int32_t(text.alignment.Get());
    in.flags = (text.wrap ? 1u : 0u) | (text.bold ? 2u : 0u);
    in.outlineWidth = text.outlineWidth;
    in.color = text.color;
    in.outlineColor = text.outlineColor;
  }
  in.rect = e.space.local;
  in.tint = e.tint;
  in.alpha = e.alpha;
  in.origin = e.space.origin;
  in.scale = e.space.scale;
  if (look || slot.stale) {
    slot.stale = false;
    if (slot.made && SameBytes(slot.textInputs, in)) return false;
  }
  RemakeText(slot, e, in, text, font);
  return true;
}

// The vertices' colours: the text's colour, tinted and faded by its groups, and its outline's.
void ColourGlyphs(TextLayout& slot, const TextInputs& in) {
  const Color color = Tinted(in.color, in.tint, in.alpha);
  const uint32_t fill = RenderFrame::PackColor(color),
                 outline = RenderFrame::PackColor(WithAlpha(in.outlineColor, color.a));
  for (UiVertex& v : slot.vertices) {
    v.color = fill;
    v.outlineColor = outline;
  }
}

// The vertices' screen positions and the screen bounds: the glyphs' corners through the placement.
void PlaceGlyphs(TextLayout& slot, const UiSpace& space) {
  UiVertex* out = slot.vertices.data();
  for (const PlacedGlyph& g : slot.glyphs) {
    const Vec2 lo = space.ToScreen(g.min), hi = space.ToScreen(g.max);
    out[0].position = lo;
    out[1].position = Vec2(hi.x, lo.y);
    out[2].position = hi;
    out[3].position = Vec2(lo.x, hi.y);
    out += 4;
  }
  // Screen points are origin + scale x point, which keeps (or, where the scale is negative,
  // reverses) the order of points on each axis: the glyphs' corners' span maps to the vertices'.
  const Vec2 a = space.ToScreen(slot.glyphMin), b = space.ToScreen(slot.glyphMax);
  slot.bounds = Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

// Out of line: most frames compare and keep.
[[gnu::noinline]] void RemakeText(TextLayout& slot, const UiElement& e, const TextInputs& in, Text& text,
                                  const Font& font) {
  // Drawn last time from the same layout and style: only its colours or its placement moved.
  if (!slot.vertices.empty() && SameBytes<0, offsetof(TextInputs, color)>(slot.textInputs, in)) {
    if (!SameBytes<offsetof(TextInputs, color), offsetof(TextInputs, origin)>(slot.textInputs, in)) {
      const Color color = Tinted(in.color, in.tint, in.alpha);
      if (color.a > 0.0f) {
        ColourGlyphs(slot, in);
      } else {
        slot.vertices.clear();
      }
    }
    if (!slot.vertices.empty() && !SameBytes<offsetof(TextInputs, origin), sizeof(TextInputs)>(slot.textInputs, in))
      PlaceGlyphs(slot, e.space);
    slot.textInputs = in;
    return;
  }
  slot.made = true;
  slot.textInputs = in;
  slot.vertices.clear();
  const Color color = Tinted(in.color, in.tint, in.alpha);
  if (color.a <= 0.0f || text.text.empty() || text.fontSize <= 0.0f) return;
  TextInputs& laid = slot.layoutInputs;
  if (!slot.laidOut || laid.textVersion != in.textVersion || laid.fontSize != in.fontSize || laid.rect != in.rect ||
      laid.alignment != in.alignment || (laid.flags & 1u) != (in.flags & 1u)) {
    slot.laidOut = true;
    laid = in;
    if (++slot.layoutSerial == 0) slot.layoutSerial = 1;
    font.Layout(text.text.str(), text.fontSize, in.rect, text.alignment, text.wrap, slot.glyphs);
    if (!slot.glyphs.empty()) {
      Vec2 lo = slot.glyphs.front().min, hi = lo;
      for (const PlacedGlyph& g : slot.glyphs) {
        lo = glm::min(lo, glm::min(g.min, g.max));
        hi = glm::max(hi, glm::max(g.min, g.max));
      }
      slot.glyphMin = lo;
      slot.glyphMax = hi;
    }
  }
  if (slot.glyphs.empty()) return;
  slot.texture = &font.Atlas();
  slot.fan = false;
  // The outline width in the field's units: canvas units, to atlas pixels at this size, to field.
  const float atlasPixels = text.outlineWidth * font.BakeSize() / text.fontSize;
  const float outline = std::clamp(atlasPixels * font.FieldPerPixel(), 0.0f, 0.45f);
  UiVertex v;
  v.mode = text.bold ? 2.0f : 1.0f;
  v.outline = text.outlineWidth > 0.0f ? std::max(outline, 1e-3f) : 0.0f;
  slot.vertices.resize(slot.glyphs.size() * 4, v);
  UiVertex* out = slot.vertices.data();
  for (const PlacedGlyph& g : slot.glyphs) {
    out[0].uv = Vec2(g.uvMin.x, g.uvMax.y);
    out[1].uv = g.uvMax;
    out[2].uv = Vec2(g.uvMax.x, g.uvMin.y);
    out[3].uv = g.uvMin;
    out += 4;
  }
  ColourGlyphs(slot, in);
  PlaceGlyphs(slot, e.space);
}

// Every few seconds, forgets the layouts of destroyed texts. True when it ran.
bool SweepLayouts(InterfacePassState& state, uint64_t frame) {
  constexpr uint64_t kSweepFrames = 300;
  if (frame < state.nextSweep) return false;
  state.nextSweep = frame + kSweepFrames;
  for (size_t i = 0; i < state.layouts.size(); ++i) {
    TextLayout& l = state.layouts[i];
    if (!l.taken || l.owner) continue;
    l.taken = false;
    l.laidOut = false;  // keeps its glyphs' and vertices' capacity for the next graphic
    l.made = false;
    l.sprite = nullptr;
    state.freeSlots.push_back(int(i));
  }
  return true;
}

// The batch an element's triangles join: the last one of its texture, unless something drawn in a
// later batch lies under it (drawing it earlier would then put it beneath what it covered).
int BatchFor(InterfacePassState& state, const TextLayout& slot) {
  const Texture* texture = slot.texture->get();
  const int last = int(state.batches.size()) - 1;
  for (int b = last; b >= 0 && b > last - kBatchSearch; --b) {
    const InterfacePassState::Batch& batch = state.batches[size_t(b)];
    if (batch.texture->get() == texture) return b;
    if (!Overlap(batch.bounds, slot.bounds)) continue;
    for (int p = batch.firstPiece; p >= 0; p = state.pieces[size_t(p)].nextInBatch)
      if (Overlap(state.pieces[size_t(p)].bounds, slot.bounds)) return -1;
  }
  return -1;
}

// The indices of a piece's triangles: a fan's, or two triangles for each four vertices.
uint32_t IndexCount(uint32_t vertices, bool fan) {
  if (fan) return vertices >= 3 ? 3 * (vertices - 2) : 0;
  return 6 * (vertices / 4);
}

// Adds a piece for the element's graphic and its triangles to the frame: its index.
int Emit(InterfacePassState& state, RenderFrame& frame, TextLayout& slot, uint64_t order) {
  const int index = int(state.pieces.size());
  InterfacePassState::Piece& piece = state.pieces.emplace_back();
  piece.order = order;
  slot.piece = index;
  slot.pieceEpoch = state.epoch;
  if (slot.vertices.empty()) return index;  // no room and no batch until it draws
  int b = BatchFor(state, slot);
  if (b < 0) {
    b = int(state.batches.size());
    InterfacePassState::Batch& fresh = state.batches.emplace_back();
    fresh.texture = slot.texture;
    fresh.bounds = slot.bounds;
  }
  InterfacePassState::Batch& batch = state.batches[size_t(b)];
  piece.firstVertex = uint32_t(frame.uiVertices.size());
  piece.vertexCount = piece.room = uint32_t(slot.vertices.size());
  piece.batch = b;
  piece.fan = slot.fan;
  piece.bounds = slot.bounds;
  if (batch.lastPiece >= 0) state.pieces[size_t(batch.lastPiece)].nextInBatch = index;
  else batch.firstPiece = index;
  batch.lastPiece = index;
  batch.bounds = Union(batch.bounds, slot.bounds);
  batch.indexCount += IndexCount(piece.vertexCount, piece.fan);
  frame.uiVertices.insert(frame.uiVertices.end(), slot.vertices.begin(), slot.vertices.end());
  return index;
}

// The batches into the frame, each one's triangles in the order of its elements.
void WriteBatches(InterfacePassState& state, RenderFrame& frame) {
  uint32_t total = 0;
  for (const InterfacePassState::Batch& b : state.batches) total += b.indexCount;
  frame.uiIndices.resize(total);
  frame.uiBatches.clear();
  uint32_t* out = frame.uiIndices.data();
  uint32_t first = 0;
  for (const InterfacePassState::Batch& b : state.batches) {
    if (b.indexCount == 0) continue;  // all its pieces draw nothing for now
    UiBatch& u = frame.uiBatches.emplace_back();
    u.firstIndex = first;
    u.indexCount = b.indexCount;
    u.texture = *b.texture;
    first += b.indexCount;
    for (int p = b.firstPiece; p >= 0; p = state.pieces[size_t(p)].nextInBatch) {
      const InterfacePassState::Piece& piece = state.pieces[size_t(p)];
      const uint32_t v0 = piece.firstVertex, end = v0 + piece.vertexCount;
      if (piece.fan) {
        for (uint32_t v = v0 + 1; v + 1 < end; ++v) {
          out[0] = v0, out[1] = v, out[2] = v + 1;
          out += 3;
        }
      } else {
        for (uint32_t v = v0; v < end; v += 4) {
          out[0] = v, out[1] = v + 1, out[2] = v + 2;
          out[3] = v, out[4] = v + 2, out[5] = v + 3;
          out += 6;
        }
      }
    }
  }
}

// Whether a piece drawn in batch `own` with these bounds keeps the picture: every drawn piece of
// another batch it overlaps is drawn on the same side of it as the elements' order has it.
bool InOrderIn(const InterfacePassState& state, int piece, int own, const Rect& bounds) {
  const uint64_t order = state.pieces[size_t(piece)].order;
  for (int b = 0; b < int(state.batches.size()); ++b) {
    const InterfacePassState::Batch& batch = state.batches[size_t(b)];
    if (b == own || batch.indexCount == 0 || !Overlap(batch.bounds, bounds)) continue;
    for (int p = batch.firstPiece; p >= 0; p = state.pieces[size_t(p)].nextInBatch) {
      const InterfacePassState::Piece& other = state.pieces[size_t(p)];
      if (p != piece && other.vertexCount != 0 && (other.order < order) != (b < own) && Overlap(other.bounds, bounds))
        return false;
    }
  }
  return true;
}

// Takes a piece out of its batch's list (it then draws nothing until placed again).
void Detach(InterfacePassState& state, int index) {
  InterfacePassState::Piece& piece = state.pieces[size_t(index)];
  if (piece.batch < 0) return;
  InterfacePassState::Batch& batch = state.batches[size_t(piece.batch)];
  batch.indexCount -= IndexCount(piece.vertexCount, piece.fan);
  int before = -1;
  for (int p = batch.firstPiece; p != index; p = state.pieces[size_t(p)].nextInBatch) before = p;
  if (before < 0) batch.firstPiece = piece.nextInBatch;
  else state.pieces[size_t(before)].nextInBatch = piece.nextInBatch;
  if (batch.lastPiece == index) batch.lastPiece = before;
  piece.batch = -1;
  piece.nextInBatch = -1;
  piece.vertexCount = 0;
  state.recount = true;
}

// Puts a piece (in no batch) into a batch of its texture where it keeps the picture, in its place in
// the draw order there, or into a new batch drawn last when nothing later lies under it. False
// when neither can take it.
bool Place(InterfacePassState& state, int index, const TextLayout& slot) {
  const Texture* texture = slot.texture->get();
  int chosen = -1;
  for (int b = 0; b < int(state.batches.size()) && chosen < 0; ++b)
    if (state.batches[size_t(b)].texture->get() == texture && InOrderIn(state, index, b, slot.bounds)) chosen = b;
  if (chosen < 0) {
    const int fresh = int(state.batches.size());
    if (!InOrderIn(state, index, fresh, slot.bounds)) return false;
    InterfacePassState::Batch& batch = state.batches.emplace_back();
    batch.texture = slot.texture;
    batch.bounds = slot.bounds;
    chosen = fresh;
  }
  InterfacePassState::Batch& batch = state.batches[size_t(chosen)];
  InterfacePassState::Piece& piece = state.pieces[size_t(index)];
  int before = -1, after = batch.firstPiece;
  while (after >= 0 && state.pieces[size_t(after)].order < piece.order) {
    before = after;
    after = state.pieces[size_t(after)].nextInBatch;
  }
  piece.nextInBatch = after;
  if (before < 0) batch.firstPiece = index;
  else state.pieces[size_t(before)].nextInBatch = index;
  if (after < 0) batch.lastPiece = index;
  piece.batch = chosen;
  piece.bounds = slot.bounds;
  batch.bounds = Union(batch.bounds, slot.bounds);
  return true;
}

// Writes a graphic's triangles as its slot has them over its piece in the frame's lists: in place
// when they fit its room (or at the end of the vertex list), in its batch when that still keeps the
// picture (or in another batch of their texture). False when no batch can take them: the frame is
// then gathered afresh.
bool Rewrite(InterfacePassState& state, RenderFrame& frame, int index, const TextLayout& slot) {
  InterfacePassState::Piece& piece = state.pieces[size_t(index)];
  const uint32_t count = uint32_t(slot.vertices.size());
  if (count == 0) {
    // Nothing to draw for now: its room and its place in its batch wait for it.
    if (piece.vertexCount != 0) {
      state.batches[size_t(piece.batch)].indexCount -= IndexCount(piece.vertexCount, piece.fan);
      piece.vertexCount = 0;
      state.recount = true;
    }
    return true;
  }
  // Drawn pieces of different batches that overlap are always drawn in the elements' order. Moved
  // beyond where it was, or drawing again (what moved under it meanwhile did not look at it), a
  // piece must check that it still keeps that order in its batch; inside where it was drawn, it
  // overlaps nothing it did not overlap before.
  if (piece.batch >= 0 && (slot.texture->get() != state.batches[size_t(piece.batch)].texture->get() ||
                           ((piece.vertexCount == 0 || !Inside(slot.bounds, piece.bounds)) &&
                            state.batches.size() > 1 && !InOrderIn(state, index, piece.batch, slot.bounds))))
    Detach(state, index);
  if (piece.batch < 0) {
    if (!Place(state, index, slot)) return false;
    piece.vertexCount = 0;
  }
  InterfacePassState::Batch& batch = state.batches[size_t(piece.batch)];
  if (count > piece.room) {
    // Outgrown: a room of its own at the end of the vertex list; the old one is left empty until
    // the next gathering, which comes early once much is left behind.
    state.wasted += piece.room;
    if (state.wasted > 1024 && state.wasted > frame.uiVertices.size() / 2) return false;
    piece.firstVertex = uint32_t(frame.uiVertices.size());
    piece.room = count;
    frame.uiVertices.resize(frame.uiVertices.size() + count);
  }
  if (count != piece.vertexCount || slot.fan != piece.fan) {
    batch.indexCount = batch.indexCount - IndexCount(piece.vertexCount, piece.fan) + IndexCount(count, slot.fan);
    piece.vertexCount = count;
    piece.fan = slot.fan;
    state.recount = true;
  }
  if (!(slot.bounds == piece.bounds)) {
    piece.bounds = slot.bounds;
    if (!Inside(slot.bounds, batch.bounds)) batch.bounds = Union(batch.bounds, slot.bounds);
  }
  std::copy(slot.vertices.begin(), slot.vertices.end(), frame.uiVertices.begin() + piece.firstVertex);
  return true;
}

// The gap between the draw-order numbers of neighbouring pieces when gathered.
constexpr uint64_t kOrderGap = uint64_t(1) << 24;

// Every element's triangles gathered afresh into batches and the frame's lists.
void Gather(InterfacePassState& state, RenderFrame& frame) {
  if (++state.epoch == 0) state.epoch = 1;
  state.pieces.clear();
  state.batches.clear();
  state.wasted = 0;
  frame.uiVertices.clear();
  frame.uiIndices.clear();
  frame.uiBatches.clear();
  uint64_t order = 0;
  for (InterfacePassState::Element& kept : state.elements)
    kept.piece = Emit(state, frame, state.layouts[size_t(kept.slot)], order += kOrderGap);
  WriteBatches(state, frame);
  state.keptVertices = frame.uiVertices.size();
  state.keptIndices = frame.uiIndices.size();
  state.keptBatches = frame.uiBatches.size();
  state.kept = true;
}

// Whether the graphic still owns the slot its record names.
inline bool Owns(const InterfacePassState& state, const InterfacePassState::Element& kept) {
  return kept.graphic->RenderSlot() == kept.slot && state.layouts[size_t(kept.slot)].owner.Get() == kept.graphic;
}

// Whether an element is the graphic its record names, with nothing it is made from changed since its
// inputs were last compared.
inline bool Unchanged(const InterfacePassState::Element& kept, const UiElement& e) {
  return kept.graphic == e.graphic && kept.seenElement == e.version && kept.seenLook == e.graphic->LookVersion();
}

// A piece whose graphic left the list draws nothing (it keeps its room and its batch).
void Empty(InterfacePassState& state, int index) {
  InterfacePassState::Piece& piece = state.pieces[size_t(index)];
  if (piece.vertexCount == 0) return;
  state.batches[size_t(piece.batch)].indexCount -= IndexCount(piece.vertexCount, piece.fan);
  piece.vertexCount = 0;
  state.recount = true;
}

// The element list changed from `from` on (graphics came, went, or the list is shorter): the
// records from there are made again, the last list's records taken as they were where their
// graphics follow on; graphics that come back take their pieces again, those new to the list take
// pieces numbered between their neighbours', and the pieces of those that left draw nothing.
// False when the draw order of the kept pieces changed (or there is no number left between two of
// them): everything is then gathered afresh.
bool Realign(InterfacePassState& state, RenderFrame& frame, const std::vector<UiElement>& elements, size_t from,
             bool lived) {
  std::vector<InterfacePassState::Element>& records = state.elements;
  const size_t was = records.size(), now = elements.size();
  from = std::min(from, was);
  // The lists' ends alike (most often all after one graphic that came or went) keep their records,
  // moved along.
  size_t same = 0;
  while (same < was - from && same < now - from) {
    const InterfacePassState::Element& kept = records[was - 1 - same];
    if (kept.graphic != elements[now - 1 - same].graphic || (!lived && !Owns(state, kept))) break;
    ++same;
  }
  std::vector<InterfacePassState::Element>& leaving = state.leaving;
  leaving.assign(records.begin() + std::ptrdiff_t(from), records.begin() + std::ptrdiff_t(was - same));
  if (now >= was) {
    records.resize(now);
    std::copy_backward(records.begin() + std::ptrdiff_t(was - same), records.begin() + std::ptrdiff_t(was),
                       records.begin() + std::ptrdiff_t(now));
  } else {
    std::copy(records.begin() + std::ptrdiff_t(was - same), records.begin() + std::ptrdiff_t(was),
              records.begin() + std::ptrdiff_t(now - same));
    records.resize(now);
  }
  const size_t middle = now - same;  // the records from `from` to here are made again
  const auto orderOf = [&](int piece) { return state.pieces[size_t(piece)].order; };
  uint64_t last = from > 0 ? orderOf(records[from - 1].piece) : 0;
  size_t next = 0;  // the first of the last list's records not yet taken or left behind
  bool fresh = false, back = false;
  for (size_t i = from; i < middle; ++i) {
    Graphic& graphic = *elements[i].graphic;
    InterfacePassState::Element& kept = records[i];
    if (next < leaving.size() && leaving[next].graphic == &graphic && (lived || Owns(state, leaving[next]))) {
      kept = leaving[next++];
      last = orderOf(kept.piece);
      continue;
    }
    TextLayout& slot = SlotFor(state, graphic);
    kept.graphic = &graphic;
    kept.slot = graphic.RenderSlot();
    kept.seenLook = slot.seenLook;
    kept.seenElement = slot.seenElement;
    kept.piece = -1;
    if (slot.piece < 0 || slot.pieceEpoch != state.epoch) {
      fresh = true;
      continue;
    }
    const uint64_t order = orderOf(slot.piece);
    if (order <= last) return false;
    // The last list's graphics drawn before this one that were not met: they left the list (one
    // met later after all would be out of order, which the check above finds).
    while (next < leaving.size() && orderOf(leaving[next].piece) < order) Empty(state, leaving[next++].piece);
    last = order;
    kept.piece = slot.piece;
    back = true;
  }
  if (middle < now && last >= orderOf(records[middle].piece)) return false;
  while (next < leaving.size()) Empty(state, leaving[next++].piece);
  // New pieces for the graphics new to the list, numbered evenly between their neighbours.
  for (size_t i = from; fresh && i < middle;) {
    if (records[i].piece >= 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < middle && records[end].piece < 0) ++end;
    const uint64_t low = i > 0 ? orderOf(records[i - 1].piece) : 0;
    const uint64_t high = end < now ? orderOf(records[end].piece) : low + kOrderGap * (end - i + 1);
    const uint64_t step = (high - low) / (end - i + 1);
    if (step == 0) return false;
    for (size_t k = i; k < end; ++k) {
      TextLayout& slot = state.layouts[size_t(records[k].slot)];
      const int index = int(state.pieces.size());
      state.pieces.emplace_back().order = low + step * (k - i + 1);
      slot.piece = index;
      slot.pieceEpoch = state.epoch;
      records[k].piece = index;
    }
    i = end;
  }
  // The graphics that came back draw as their slots last made them (what changed since is made
  // again as the frame goes on through the list).
  for (size_t i = from; (fresh || back) && i < middle; ++i) {
    const InterfacePassState::Element& kept = records[i];
    const TextLayout& slot = state.layouts[size_t(kept.slot)];
    if (state.pieces[size_t(kept.piece)].vertexCount != slot.vertices.size() &&
        !Rewrite(state, frame, kept.piece, slot))
      return false;
  }
  return true;
}

}  // namespace

// Each element's triangles are made again where what they come from changed, and written over their
// piece of the frame's lists (see InterfacePassState::Element); where that cannot keep the picture,
// everything is gathered afresh.
void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state) {
  EventSystem* events = world.FindSystem<EventSystem>();
  const std::vector<UiElement>* list = events ? &events->Elements() : nullptr;
  if (!list || list->empty()) {
    frame.uiVertices.clear();
    frame.uiIndices.clear();
    frame.uiBatches.clear();
    state.kept = false;
    return;
  }
  const std::vector<UiElement>& elements = *list;
  if (!state.fontTried) {
    state.fontTried = true;
    state.font = Font::Default(world.resources());
  }
  const Font* font = state.font.get();
  // Rewritten frames keep the batches they had, even where an element has moved off what once split
  // its batch: every few seconds the batches are gathered afresh.
  const bool swept = SweepLayouts(state, frame.frameNumber);
  bool keep = state.kept && !swept && frame.uiVertices.size() == state.keptVertices &&
              frame.uiIndices.size() == state.keptIndices && frame.uiBatches.size() == state.keptBatches;
  state.recount = false;
  // While the hierarchy holds, every graphic of the last frame lives: one that kept its slot
  // number still owns that slot.
  const bool lived = state.hierarchy == world.HierarchyVersion();
  state.hierarchy = world.HierarchyVersion();
  bool realigned = false;
  const size_t count = elements.size();
  size_t i = 0;
  while (keep) {
    // The run of graphics in their places with nothing changed.
    InterfacePassState::Element* keptList = state.elements.data();
    const size_t end = std::min(count, state.elements.size());
    if (lived) {
      while (i < end && Unchanged(keptList[i], elements[i])) ++i;
    } else {
      while (i < end && Unchanged(keptList[i], elements[i]) && Owns(state, keptList[i])) ++i;
    }
    if (i == count) break;
    const UiElement& e = elements[i];
    Graphic& graphic = *e.graphic;
    if (i >= state.elements.size() || keptList[i].graphic != &graphic || (!lived && !Owns(state, keptList[i]))) {
      realigned = true;
      keep = Realign(state, frame, elements, i, lived);
      if (!keep) break;
      keptList = state.elements.data();
      if (Unchanged(keptList[i], e)) {
        ++i;
        continue;
      }
    }
    InterfacePassState::Element& kept = keptList[i++];
    TextLayout& slot = state.layouts[size_t(kept.slot)];
    const bool look = kept.seenLook != graphic.LookVersion();
    kept.seenLook = slot.seenLook = graphic.LookVersion();
    kept.seenElement = slot.seenElement = e.version;
    bool made = false;
    if (slot.kind == TextLayout::kImage) made = MakeImage(world, state, slot, e, static_cast<Image&>(graphic), look);
    else if (slot.kind == TextLayout::kText && font) made = MakeText(slot, e, static_cast<Text&>(graphic), *font, look);
    if (made) keep = Rewrite(state, frame, kept.piece, slot);
  }
  // The list ends earlier than the last one did: the graphics after its end left it.
  if (keep && !realigned && state.elements.size() > count) keep = Realign(state, frame, elements, count, lived);
  if (!keep) {
    // Every graphic from here on made where it changed, and then all gathered afresh.
    state.elements.resize(count);
    for (; i < count; ++i) {
      const UiElement& e = elements[i];
      Graphic& graphic = *e.graphic;
      TextLayout& slot = SlotFor(state, graphic);
      InterfacePassState::Element& kept = state.elements[i];
      kept.graphic = &graphic;
      kept.slot = graphic.RenderSlot();
      kept.seenLook = slot.seenLook = graphic.LookVersion();
      kept.seenElement = slot.seenElement = e.version;
      if (slot.kind == TextLayout::kImage) MakeImage(world, state, slot, e, static_cast<Image&>(graphic), true);
      else if (slot.kind == TextLayout::kText && font) MakeText(slot, e, static_cast<Text&>(graphic), *font, true);
    }
    Gather(state, frame);
  } else {
    if (state.recount) WriteBatches(state, frame);
    state.keptVertices = frame.uiVertices.size();
    state.keptIndices = frame.uiIndices.size();
    state.keptBatches = frame.uiBatches.size();
  }
}

}  // namespace engine
