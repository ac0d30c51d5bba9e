// The interface pass: the interface model's elements (engine/ui), in their draw order, become screen
// triangles of the frame description: images (sprite or plain, tinted, whole or filled by their
// fill shape), texts laid out from the font's atlas with their outline, each with the alpha of the
// canvas groups above it. Consecutive elements with the same texture share a batch; plain images
// share the text's atlas, so a panel of labels and bars is one draw.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/font.h"
#include "engine/render/render_frame.h"
#include "engine/ui/text.h"

namespace engine {

class World;

class Text;

// What the pass keeps of one graphic between frames: an image's sprite as resolved from its name,
// a text's glyphs as last laid out and its vertices as last emitted, and what each was made from
// (the name's or the text's version, the placement and style), so a graphic that has not changed
// costs a few comparisons and a copy: no name lookup, no string compare, no layout.
struct TextLayout {
  Handle<Graphic> owner;               // the graphic it belongs to; empty once that graphic is destroyed
  bool taken = false;                  // false: free for the next graphic
  uint32_t spriteVersion = 0;          // 0: not resolved
  const TextureRef* sprite = nullptr;  // into InterfacePassState::sprites, whose entries stay put
  uint32_t textVersion = 0;
  float fontSize = 0.0f;
  Rect rect;
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = false;
  bool valid = false;
  std::vector<PlacedGlyph> glyphs;
  uint32_t layoutSerial = 0;  // counts the times the glyphs were laid out
  // A text's vertices as last emitted, four a glyph, and what they were made from: the layout, the
  // screen placement and the style every vertex carries. Taken again whole while none changed.
  std::vector<UiVertex> vertices;
  uint32_t verticesLayout = 0;  // the layoutSerial they were made from; 0: none
  Vec2 verticesOrigin{0.0f}, verticesScale{0.0f};
  UiVertex verticesStyle;  // colour, outline colour, mode and outline (position and uv unused)
};

// What the pass keeps between frames, so a steady frame allocates nothing.
struct InterfacePassState {
  // By each graphic's RenderSlot, for as long as the graphic lives (a text hidden for a while keeps
  // its layout, so showing it again allocates nothing); the slots of destroyed graphics are freed
  // now and then and taken again by new ones, keeping their capacity.
  std::vector<TextLayout> layouts;
  std::vector<int> freeSlots;
  uint64_t nextSweep = 0;
  std::map<std::string, TextureRef, std::less<>> sprites;  // by sprite name; null when missing
  std::shared_ptr<const Font> font;
  bool fontTried = false;
};

void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state);

}  // namespace engine
