// Turning the interface's elements into triangles, and the triangles into few batches.
#include "engine/render/ui_pass.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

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

Rect BoundsOf(const std::vector<UiVertex>& vertices) {
  Vec2 lo = vertices.front().position, hi = lo;
  for (const UiVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  return Rect::FromMinMax(lo, hi);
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

// The image's triangles, made again only when something they come from changed.
void MakeImage(World& world, InterfacePassState& state, TextLayout& slot, const UiElement& e, Image& image) {
  ImageInputs in;
  in.rect = e.screenRect;
  in.color = image.color;
  in.tint = e.tint;
  in.alpha = e.alpha;
  in.fillAmount = image.fillAmount;
  in.sprite = image.sprite.empty() ? nullptr : SpriteFor(world, state, slot, image);
  in.type = image.type;
  in.fillMethod = image.fillMethod;
  in.fillOrigin = image.fillOrigin;
  in.fillClockwise = image.fillClockwise;
  in.preserveAspect = image.preserveAspect;
  if (slot.made && slot.imageInputs == in) return;
  slot.made = true;
  slot.imageInputs = in;
  slot.vertices.clear();
  const Color color = Tinted(in.color, in.tint, in.alpha);
  if (color.a <= 0.0f) return;
  const FillShape fill = image.Fill();
  if (fill.count < 3) return;
  Rect r = in.rect;
  const UiSprite* sprite = in.sprite && in.sprite->texture ? in.sprite : nullptr;
  if (sprite && in.preserveAspect && r.height > 0.0f) {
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
  for (int i = 0; i < fill.count; ++i) {
    const Vec2 p = fill.points[size_t(i)];
    UiVertex v;
    v.position = r.Min() + p * r.Size();
    v.uv = sprite ? uvMin + Vec2(p.x, 1.0f - p.y) * uvSize : font->WhiteUv();
    v.color = packed;
    slot.vertices.push_back(v);
  }
  // Four points are the two triangles of a quad either way; other fills are fans.
  slot.fan = fill.count != 4;
  slot.bounds = BoundsOf(slot.vertices);
}

// The text's triangles, made again only when something they come from changed; its glyphs laid out
// again only when the text, its size, its rectangle, its alignment or its wrapping changed.
void MakeText(TextLayout& slot, const UiElement& e, Text& text, const Font& font) {
  TextInputs in;
  in.textVersion = text.text.Version();
  in.fontSize = text.fontSize;
  in.rect = e.space.local;
  in.alignment = text.alignment;
  in.wrap = text.wrap;
  in.bold = text.bold;
  in.origin = e.space.origin;
  in.scale = e.space.scale;
  in.color = text.color;
  in.tint = e.tint;
  in.outlineColor = text.outlineColor;
  in.alpha = e.alpha;
  in.outlineWidth = text.outlineWidth;
  if (slot.made && slot.textInputs == in) return;
  slot.made = true;
  slot.textInputs = in;
  slot.vertices.clear();
  const Color color = Tinted(in.color, in.tint, in.alpha);
  if (color.a <= 0.0f || text.text.empty() || text.fontSize <= 0.0f) return;
  TextInputs& laid = slot.layoutInputs;
  if (!slot.laidOut || laid.textVersion != in.textVersion || laid.fontSize != in.fontSize || laid.rect != in.rect ||
      laid.alignment != in.alignment || laid.wrap != in.wrap) {
    slot.laidOut = true;
    laid = in;
    if (++slot.layoutSerial == 0) slot.layoutSerial = 1;
    font.Layout(text.text.str(), text.fontSize, in.rect, text.alignment, text.wrap, slot.glyphs);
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
  for (const PlacedGlyph& g : slot.glyphs) {
    const Vec2 corners[4] = {g.min, Vec2(g.max.x, g.min.y), g.max, Vec2(g.min.x, g.max.y)};
    const Vec2 uvs[4] = {Vec2(g.uvMin.x, g.uvMax.y), g.uvMax, Vec2(g.uvMax.x, g.uvMin.y), g.uvMin};
    for (int k = 0; k < 4; ++k) {
      v.position = e.space.ToScreen(corners[k]);
      v.uv = uvs[k];
      slot.vertices.push_back(v);
    }
  }
  slot.bounds = BoundsOf(slot.vertices);
}

// Every few seconds, forgets the layouts of destroyed texts.
void SweepLayouts(InterfacePassState& state, uint64_t frame) {
  constexpr uint64_t kSweepFrames = 300;
  if (frame < state.nextSweep) return;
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

void Emit(InterfacePassState& state, RenderFrame& frame, const TextLayout& slot) {
  if (slot.vertices.empty()) return;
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
  piece.vertexCount = uint32_t(slot.vertices.size());
  piece.batch = b;
  piece.fan = slot.fan;
  piece.bounds = slot.bounds;
  if (batch.lastPiece >= 0) state.pieces[size_t(batch.lastPiece)].nextInBatch = index;
  else batch.firstPiece = index;
  batch.lastPiece = index;
  batch.bounds = Union(batch.bounds, slot.bounds);
  batch.indexCount += slot.fan ? 3 * (piece.vertexCount - 2) : 6 * (piece.vertexCount / 4);
  frame.uiVertices.insert(frame.uiVertices.end(), slot.vertices.begin(), slot.vertices.end());
}

// The batches into the frame, each one's triangles in the order of its elements.
void WriteBatches(InterfacePassState& state, RenderFrame& frame) {
  uint32_t total = 0;
  for (const InterfacePassState::Batch& b : state.batches) total += b.indexCount;
  frame.uiIndices.resize(total);
  uint32_t* out = frame.uiIndices.data();
  uint32_t first = 0;
  for (const InterfacePassState::Batch& b : state.batches) {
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

}  // namespace

void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state) {
  EventSystem* events = world.FindSystem<EventSystem>();
  if (!events) return;
  const std::vector<UiElement>& elements = events->Elements();
  if (elements.empty()) return;
  if (!state.fontTried) {
    state.fontTried = true;
    state.font = Font::Default(world.resources());
  }
  const Font* font = state.font.get();
  SweepLayouts(state, frame.frameNumber);
  state.pieces.clear();
  state.batches.clear();
  for (const UiElement& e : elements) {
    // Both kinds are final, so the exact type says it (cheaper than a dynamic cast per element).
    const std::type_info& type = typeid(*e.graphic);
    if (type == typeid(Image)) {
      TextLayout& slot = SlotFor(state, *e.graphic);
      MakeImage(world, state, slot, e, static_cast<Image&>(*e.graphic));
      Emit(state, frame, slot);
    } else if (type == typeid(Text) && font) {
      TextLayout& slot = SlotFor(state, *e.graphic);
      MakeText(slot, e, static_cast<Text&>(*e.graphic), *font);
      Emit(state, frame, slot);
    }
  }
  WriteBatches(state, frame);
}

}  // namespace engine
