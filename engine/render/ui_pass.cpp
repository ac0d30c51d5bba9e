// Turning the interface's elements into triangles, and the triangles into few batches.
#include "engine/render/ui_pass.h"

#include <algorithm>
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
static_assert(sizeof(TextInputs) == 104, "TextInputs is compared as bytes: no padding");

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

inline bool MakeImage(World& world, InterfacePassState& state, TextLayout& slot, const UiElement& e, Image& image) {
  ImageInputs in;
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
  if (slot.made && SameBytes(slot.imageInputs, in)) return false;
  RemakeImage(state, slot, in, sprite, image);
  return true;
}

// Out of line: most frames compare and keep.
[[gnu::noinline]] void RemakeImage(InterfacePassState& state, TextLayout& slot, const ImageInputs& in,
                                   const UiSprite* named, Image& image) {
  slot.made = true;
  slot.imageInputs = in;
  slot.vertices.clear();
  const Color color = Tinted(in.color, in.tint, in.alpha);
  if (color.a <= 0.0f) return;
  const FillShape fill = image.Fill();
  if (fill.count < 3) return;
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
  if (!sprite && !font) return;
  slot.texture = sprite ? &sprite->texture : &font->Atlas();
  const uint32_t packed = RenderFrame::PackColor(color);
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

inline bool MakeText(TextLayout& slot, const UiElement& e, Text& text, const Font& font) {
  TextInputs in;
  in.textVersion = text.text.Version();
  in.fontSize = text.fontSize;
  in.rect = e.space.local;
  in.alignment = int32_t(text.alignment.Get());
  in.flags = (text.wrap ? 1u : 0u) | (text.bold ? 2u : 0u);
  in.origin = e.space.origin;
  in.scale = e.space.scale;
  in.color = text.color;
  in.tint = e.tint;
  in.outlineColor = text.outlineColor;
  in.alpha = e.alpha;
  in.outlineWidth = text.outlineWidth;
  if (slot.made && SameBytes(slot.textInputs, in)) return false;
  RemakeText(slot, e, in, text, font);
  return true;
}

// Out of line: most frames compare and keep.
[[gnu::noinline]] void RemakeText(TextLayout& slot, const UiElement& e, const TextInputs& in, Text& text,
                                  const Font& font) {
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
  v.color = RenderFrame::PackColor(color);
  v.outlineColor = RenderFrame::PackColor(WithAlpha(text.outlineColor, color.a));
  v.mode = text.bold ? 2.0f : 1.0f;
  v.outline = text.outlineWidth > 0.0f ? std::max(outline, 1e-3f) : 0.0f;
  slot.vertices.resize(slot.glyphs.size() * 4, v);
  UiVertex* out = slot.vertices.data();
  for (const PlacedGlyph& g : slot.glyphs) {
    const Vec2 corners[4] = {g.min, Vec2(g.max.x, g.min.y), g.max, Vec2(g.min.x, g.max.y)};
    const Vec2 uvs[4] = {Vec2(g.uvMin.x, g.uvMax.y), g.uvMax, Vec2(g.uvMax.x, g.uvMin.y), g.uvMin};
    for (int k = 0; k < 4; ++k, ++out) {
      out->position = e.space.ToScreen(corners[k]);
      out->uv = uvs[k];
    }
  }
  // Screen points are origin + scale x point, which keeps (or, where the scale is negative,
  // reverses) the order of points on each axis: the glyphs' corners' span maps to the vertices'.
  const Vec2 a = e.space.ToScreen(slot.glyphMin), b = e.space.ToScreen(slot.glyphMax);
  slot.bounds = Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
  return;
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

// Adds the element's triangles to the frame; the index of its piece, or -1 when it draws nothing.
int Emit(InterfacePassState& state, RenderFrame& frame, const TextLayout& slot) {
  if (slot.vertices.empty()) return -1;
  int b = BatchFor(state, slot);
  if (b < 0) {
    b = int(state.batches.size());
    InterfacePassState::Batch& fresh = state.batches.emplace_back();
    fresh.texture = slot.texture;
    fresh.bounds = slot.bounds;
  }
  InterfacePassState::Batch& batch = state.batches[size_t(b)];
  const int index = int(state.pieces.size());
  InterfacePassState::Piece& piece = state.pieces.emplace_back();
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

// Whether a piece that moved to `bounds` overlaps a piece of another batch that the batches' order
// draws on the other side of it than the elements' order does (drawing it in its batch would then
// change the picture). Pieces are numbered in the elements' order.
bool OverlapsOutOfOrder(InterfacePassState& state, int piece, int own, const Rect& bounds) {
  for (int b = 0; b < int(state.batches.size()); ++b) {
    const InterfacePassState::Batch& batch = state.batches[size_t(b)];
    if (b == own || !Overlap(batch.bounds, bounds)) continue;
    for (int p = batch.firstPiece; p >= 0; p = state.pieces[size_t(p)].nextInBatch)
      if ((p < piece) != (b < own) && Overlap(state.pieces[size_t(p)].bounds, bounds)) return true;
  }
  return false;
}

// Whether a changed graphic's new triangles can be written over its old ones in the frame's lists:
// the same number of vertices drawn the same way from the same texture, and, where they moved, over
// nothing of another batch that would then be drawn out of the elements' order. Then they are.
bool RewriteInPlace(InterfacePassState& state, RenderFrame& frame, const InterfacePassState::Element& kept,
                    const TextLayout& slot) {
  if (kept.piece < 0) return slot.vertices.empty();
  InterfacePassState::Piece& piece = state.pieces[size_t(kept.piece)];
  InterfacePassState::Batch& batch = state.batches[size_t(piece.batch)];
  const uint32_t count = uint32_t(slot.vertices.size());
  if (count == 0) {
    // Nothing to draw for now: its room and its place in its batch wait for it.
    if (piece.vertexCount != 0) {
      batch.indexCount -= IndexCount(piece.vertexCount, piece.fan);
      piece.vertexCount = 0;
      state.recount = true;
    }
    return true;
  }
  if (count > piece.room || slot.texture->get() != batch.texture->get()) return false;
  if (count != piece.vertexCount || slot.fan != piece.fan) {
    batch.indexCount = batch.indexCount - IndexCount(piece.vertexCount, piece.fan) + IndexCount(count, slot.fan);
    piece.vertexCount = count;
    piece.fan = slot.fan;
    state.recount = true;
  }
  if (!(slot.bounds == piece.bounds)) {
    if (state.batches.size() > 1 && OverlapsOutOfOrder(state, kept.piece, piece.batch, slot.bounds)) return false;
    piece.bounds = slot.bounds;
    batch.bounds = Union(batch.bounds, slot.bounds);
  }
  std::copy(slot.vertices.begin(), slot.vertices.end(), frame.uiVertices.begin() + piece.firstVertex);
  return true;
}

// Every element's triangles gathered afresh into batches and the frame's lists.
void Gather(InterfacePassState& state, RenderFrame& frame) {
  state.pieces.clear();
  state.batches.clear();
  frame.uiVertices.clear();
  frame.uiIndices.clear();
  frame.uiBatches.clear();
  for (InterfacePassState::Element& kept : state.elements)
    kept.piece = Emit(state, frame, state.layouts[size_t(kept.slot)]);
  WriteBatches(state, frame);
  state.keptVertices = frame.uiVertices.size();
  state.keptIndices = frame.uiIndices.size();
  state.keptBatches = frame.uiBatches.size();
  state.kept = true;
}

}  // namespace

// Each element's triangles are made again where what they come from changed. While the elements are
// the graphics of the last frame in the same order and every change can be written over the old
// triangles, the frame's lists are only rewritten there; otherwise everything is gathered afresh.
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
  bool keep = state.kept && !swept && elements.size() == state.elements.size() &&
              frame.uiVertices.size() == state.keptVertices && frame.uiIndices.size() == state.keptIndices &&
              frame.uiBatches.size() == state.keptBatches;
  state.recount = false;
  // While the hierarchy holds, every graphic of the last frame lives: one that kept its slot
  // number still owns that slot.
  const bool lived = state.hierarchy == world.HierarchyVersion();
  state.hierarchy = world.HierarchyVersion();
  state.elements.resize(elements.size());
  InterfacePassState::Element* keptList = state.elements.data();
  for (size_t i = 0; i < elements.size(); ++i) {
    const UiElement& e = elements[i];
    Graphic& graphic = *e.graphic;
    InterfacePassState::Element& kept = keptList[i];
    TextLayout* slot;
    // The slot it had is still its own while the graphic lives (layouts only grow): while no graphic
    // was destroyed, surely; otherwise while the slot's handle says so.
    if (keep && kept.graphic == &graphic &&
        (lived || (graphic.RenderSlot() == kept.slot && state.layouts[size_t(kept.slot)].owner.Get() == &graphic))) {
      // Nothing it is made from changed since its inputs were last compared: nothing to do.
      if (kept.seenElement == e.version && kept.seenLook == graphic.LookVersion()) continue;
      slot = &state.layouts[size_t(kept.slot)];
    } else {
      keep = false;
      slot = &SlotFor(state, graphic);
      kept.graphic = &graphic;
      kept.slot = graphic.RenderSlot();
    }
    kept.seenLook = graphic.LookVersion();
    kept.seenElement = e.version;
    bool made = false;
    if (slot->kind == TextLayout::kImage) made = MakeImage(world, state, *slot, e, static_cast<Image&>(graphic));
    else if (slot->kind == TextLayout::kText && font) made = MakeText(*slot, e, static_cast<Text&>(graphic), *font);
    if (made && keep) keep = RewriteInPlace(state, frame, kept, *slot);
  }
  if (!keep) {
    Gather(state, frame);
  } else if (state.recount) {
    WriteBatches(state, frame);
    state.keptIndices = frame.uiIndices.size();
    state.keptBatches = frame.uiBatches.size();
  }
}

}  // namespace engine
