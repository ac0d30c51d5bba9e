// Turning the interface's elements into triangles.
#include "engine/render/ui_pass.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

struct Emitter {
  RenderFrame& frame;
  const Texture* batchTexture = nullptr;
  bool open = false;

  // Starts a new batch when the texture changes.
  void Use(const TextureRef& texture) {
    if (open && batchTexture == texture.get()) return;
    UiBatch b;
    b.firstIndex = uint32_t(frame.uiIndices.size());
    b.texture = texture;
    frame.uiBatches.push_back(b);
    batchTexture = texture.get();
    open = true;
  }
  uint32_t Vertex(const UiVertex& v) {
    frame.uiVertices.push_back(v);
    return uint32_t(frame.uiVertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    frame.uiIndices.push_back(a);
    frame.uiIndices.push_back(b);
    frame.uiIndices.push_back(c);
    frame.uiBatches.back().indexCount += 3;
  }
};

Color WithAlpha(Color c, float alpha) {
  c.a *= alpha;
  return c;
}

// The graphic's colour as drawn: its canvas groups' alpha and its button's state colour.
Color Tinted(Color c, const UiElement& e) {
  c.r *= e.tint.r;
  c.g *= e.tint.g;
  c.b *= e.tint.b;
  c.a *= e.tint.a * e.alpha;
  return c;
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
  l.valid = false;
  l.verticesLayout = 0;
  g.SetRenderSlot(taken);
  return l;
}

// The image's sprite, looked up by name only when the name changed.
const TextureRef& SpriteFor(World& world, InterfacePassState& state, TextLayout& slot, const Image& image) {
  if (slot.sprite && slot.spriteVersion == image.sprite.Version()) return *slot.sprite;
  const std::string& name = image.sprite;
  auto it = state.sprites.find(name);
  if (it == state.sprites.end()) it = state.sprites.emplace(name, ResolveSprite(world.resources(), name)).first;
  slot.sprite = &it->second;
  slot.spriteVersion = image.sprite.Version();
  return it->second;
}

void DrawImage(World& world, InterfacePassState& state, Emitter& out, const UiElement& e, Image& image,
               const Font* font) {
  const Color color = Tinted(image.color, e);
  if (color.a <= 0.0f) return;
  const FillShape fill = image.Fill();
  if (fill.count < 3) return;
  Rect r = e.screenRect;
  const TextureRef* texture = nullptr;
  if (!image.sprite.empty()) {
    const TextureRef& t = SpriteFor(world, state, SlotFor(state, image), image);
    if (t) texture = &t;
  }
  if (texture && image.preserveAspect && (*texture)->Height() > 0 && r.height > 0.0f) {
    // Fit the sprite's proportions inside the rectangle, centred.
    const float aspect = float((*texture)->Width()) / float((*texture)->Height());
    const Vec2 c = r.Center();
    if (r.width / r.height > aspect) r.width = r.height * aspect;
    else r.height = r.width / aspect;
    r.x = c.x - r.width * 0.5f;
    r.y = c.y - r.height * 0.5f;
  }
  // Plain rectangles use the white block of the font atlas and so batch with the text.
  const bool plain = !texture;
  if (plain && !font) return;
  out.Use(plain ? font->Atlas() : *texture);
  const uint32_t packed = RenderFrame::PackColor(color);
  uint32_t first = 0;
  for (int i = 0; i < fill.count; ++i) {
    const Vec2 p = fill.points[size_t(i)];
    UiVertex v;
    v.position = r.Min() + p * r.Size();
    v.uv = plain ? font->WhiteUv() : Vec2(p.x, 1.0f - p.y);
    v.color = packed;
    const uint32_t idx = out.Vertex(v);
    if (i == 0) first = idx;
  }
  for (int i = 1; i + 1 < fill.count; ++i) out.Triangle(first, first + uint32_t(i), first + uint32_t(i) + 1);
}

// The text's glyphs, laid out again only when the text, its size, its rectangle, its alignment or
// its wrapping changed.
TextLayout& LaidOut(InterfacePassState& state, const UiElement& e, Text& text, const Font& font) {
  TextLayout& l = SlotFor(state, text);
  const Rect& r = e.space.local;
  const bool same = l.valid && l.textVersion == text.text.Version() && l.fontSize == text.fontSize && l.rect == r &&
                    l.alignment == text.alignment && l.wrap == text.wrap;
  if (!same) {
    l.textVersion = text.text.Version();
    l.fontSize = text.fontSize;
    l.rect = r;
    l.alignment = text.alignment;
    l.wrap = text.wrap;
    l.valid = true;
    if (++l.layoutSerial == 0) l.layoutSerial = 1;
    font.Layout(text.text.str(), text.fontSize, r, text.alignment, text.wrap, l.glyphs);
  }
  return l;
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
    l.valid = false;  // keeps its glyphs' capacity for the next graphic
    l.sprite = nullptr;
    state.freeSlots.push_back(int(i));
  }
}

void DrawText(InterfacePassState& state, Emitter& out, const UiElement& e, Text& text, const Font& font) {
  const Color color = Tinted(text.color, e);
  if (color.a <= 0.0f || text.text.empty() || text.fontSize <= 0.0f) return;
  TextLayout& l = LaidOut(state, e, text, font);
  const std::vector<PlacedGlyph>& glyphs = l.glyphs;
  if (glyphs.empty()) return;
  out.Use(font.Atlas());
  // The outline width in the field's units: canvas units, to atlas pixels at this size, to field.
  const float atlasPixels = text.outlineWidth * font.BakeSize() / text.fontSize;
  const float outline = std::clamp(atlasPixels * font.FieldPerPixel(), 0.0f, 0.45f);
  UiVertex v;
  v.color = RenderFrame::PackColor(color);
  v.outlineColor = RenderFrame::PackColor(WithAlpha(text.outlineColor, color.a));
  v.mode = text.bold ? 2.0f : 1.0f;
  v.outline = text.outlineWidth > 0.0f ? std::max(outline, 1e-3f) : 0.0f;
  const UiVertex& kept = l.verticesStyle;
  const bool same = l.verticesLayout == l.layoutSerial && l.verticesOrigin == e.space.origin &&
                    l.verticesScale == e.space.scale && kept.color == v.color && kept.outlineColor == v.outlineColor &&
                    kept.mode == v.mode && kept.outline == v.outline;
  if (!same) {
    l.vertices.clear();
    for (const PlacedGlyph& g : glyphs) {
      const Vec2 corners[4] = {g.min, Vec2(g.max.x, g.min.y), g.max, Vec2(g.min.x, g.max.y)};
      const Vec2 uvs[4] = {Vec2(g.uvMin.x, g.uvMax.y), g.uvMax, Vec2(g.uvMax.x, g.uvMin.y), g.uvMin};
      for (int k = 0; k < 4; ++k) {
        v.position = e.space.ToScreen(corners[k]);
        v.uv = uvs[k];
        l.vertices.push_back(v);
      }
    }
    l.verticesLayout = l.layoutSerial;
    l.verticesOrigin = e.space.origin;
    l.verticesScale = e.space.scale;
    l.verticesStyle = v;
  }
  // Four vertices a glyph, two triangles over them.
  const uint32_t base = uint32_t(out.frame.uiVertices.size());
  out.frame.uiVertices.insert(out.frame.uiVertices.end(), l.vertices.begin(), l.vertices.end());
  for (uint32_t first = base, end = base + uint32_t(l.vertices.size()); first < end; first += 4) {
    out.Triangle(first, first + 1, first + 2);
    out.Triangle(first, first + 2, first + 3);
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
  Emitter out{frame};
  SweepLayouts(state, frame.frameNumber);
  for (const UiElement& e : elements) {
    // Both kinds are final, so the exact type says it (cheaper than a dynamic cast per element).
    const std::type_info& type = typeid(*e.graphic);
    if (type == typeid(Image)) {
      DrawImage(world, state, out, e, static_cast<Image&>(*e.graphic), font);
    } else if (type == typeid(Text)) {
      if (font) DrawText(state, out, e, static_cast<Text&>(*e.graphic), *font);
    }
  }
}

}  // namespace engine
