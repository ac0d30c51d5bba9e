// The interface pass: the interface model's elements (engine/ui), in their draw order, become screen
// triangles of the frame description: images (sprite or plain, tinted, whole or filled by their
// fill shape), texts laid out from the font's atlas with their outline, each with the alpha of the
// canvas groups above it.
//
// Draw calls: the font's atlas also holds the plain white block and the built-in shapes, so labels,
// bars, panels and icons all sample one texture. Elements are gathered into batches by texture; an
// element may join an earlier batch of its texture when it overlaps nothing drawn since that batch
// (what it covers then comes out the same), so a render target shown in the middle of the HUD (a
// fighter's portrait) costs its own draw and does not split the rest in two.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/font.h"
#include "engine/render/render_frame.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

class World;

// What an image's sprite name draws: a texture, the part of it (uvMin at the upper-left) and the
// part's proportions.
struct UiSprite {
  TextureRef texture;  // null: nothing of its own (the name is empty or its file is missing)
  Vec2 uvMin{0.0f}, uvMax{1.0f};
  float aspect = 0.0f;  // width over height; 0 when the texture's own
};

// What an image's triangles were made from; equal inputs make equal triangles. Compared as bytes
// (no padding), so a steady graphic costs a few wide compares.
struct ImageInputs {
  Rect rect;
  Color color, tint;
  float alpha = 0.0f;
  float fillAmount = 0.0f;
  uint64_t sprite = 0;  // the UiSprite's address (eight bytes wide wherever pointers are narrower)
  int32_t type = 0, fillMethod = 0, fillOrigin = 0;
  uint32_t flags = 0;  // 1: fill clockwise, 2: preserve aspect
};

// What a text's triangles were made from: its layout's inputs, its placement and its style.
struct TextInputs {
  uint32_t textVersion = 0;
  float fontSize = 0.0f;
  Rect rect;  // the element's own rectangle
  int32_t alignment = 0;
  uint32_t flags = 0;  // 1: wrap, 2: bold
  Vec2 origin{0.0f}, scale{0.0f};
  Color color, tint, outlineColor;
  float alpha = 0.0f, outlineWidth = 0.0f;
};

// What the pass keeps of one graphic between frames: an image's sprite as resolved from its name,
// a text's glyphs as last laid out, and the triangles as last made with what they were made from,
// so a graphic that has not changed costs a comparison and a copy: no name lookup, no string
// compare, no layout, no vertex math. While neither the graphic's own fields (its LookVersion) nor
// its element (UiElement::version) changed, it is not even compared (InterfacePassState::Element).
struct TextLayout {
  Handle<Graphic> owner;             // the graphic it belongs to; empty once that graphic is destroyed
  bool taken = false;                // false: free for the next graphic
  uint32_t spriteVersion = 0;        // 0: not resolved
  const UiSprite* sprite = nullptr;  // into InterfacePassState::sprites, whose entries stay put
  // A text's glyphs and the layout inputs they came from (the first five of TextInputs).
  bool laidOut = false;
  Vec2 glyphMin{0.0f}, glyphMax{0.0f};  // the laid-out glyphs' corners span this (local units)
  // What the graphic is: both kinds are final, so its exact type says it, once.
  enum Kind : uint8_t { kOther, kImage, kText } kind = kOther;
  TextInputs layoutInputs;
  std::vector<PlacedGlyph> glyphs;
  uint32_t layoutSerial = 0;  // counts the times the glyphs were laid out
  // The triangles as last made: vertices, drawn as a fan (an image's fill) or as quads of four
  // (glyphs, and every whole image); the texture they sample and their screen bounds.
  bool made = false;
  ImageInputs imageInputs;
  TextInputs textInputs;
  std::vector<UiVertex> vertices;
  bool fan = false;
  const TextureRef* texture = nullptr;  // the font's atlas or a UiSprite's texture
  Rect bounds;
};

// What the pass keeps between frames, so a steady frame allocates nothing.
struct InterfacePassState {
  // By each graphic's RenderSlot, for as long as the graphic lives (a text hidden for a while keeps
  // its layout, so showing it again allocates nothing); the slots of destroyed graphics are freed
  // now and then and taken again by new ones, keeping their capacity.
  std::vector<TextLayout> layouts;
  std::vector<int> freeSlots;
  uint64_t nextSweep = 0;
  std::map<std::string, UiSprite, std::less<>> sprites;  // by sprite name
  std::shared_ptr<const Font> font;
  bool fontTried = false;
  // The frame's batching: each drawn element's piece of the vertex list and its batch.
  struct Piece {
    // Its room in the vertex list, of which it draws the first vertexCount (none while its graphic
    // draws nothing for a while: it keeps its room and its batch for when it draws again).
    uint32_t firstVertex = 0, vertexCount = 0, room = 0;
    int batch = 0;
    int nextInBatch = -1;
    bool fan = false;
    Rect bounds;
  };
  struct Batch {
    const TextureRef* texture = nullptr;
    Rect bounds;  // of its pieces (at least)
    int firstPiece = -1, lastPiece = -1;
    uint32_t indexCount = 0;
  };
  std::vector<Piece> pieces;
  std::vector<Batch> batches;
  // Each element's part in the frame's interface lists as last built (the frame keeps them: see
  // RenderFrame::Clear). A frame of the same graphics in the same order, where each changed graphic
  // fits its piece's room, keeps its texture and a place that overlaps nothing of another batch out
  // of order, only rewrites those graphics' vertices there (and the indices, where a count changed).
  struct Element {
    const Graphic* graphic = nullptr;
    int slot = -1;
    int piece = -1;  // -1: nothing drawn
    // The graphic's LookVersion and the element's version its slot's inputs were last compared
    // for here.
    uint32_t seenLook = 0;
    uint64_t seenElement = 0;
  };
  std::vector<Element> elements;
  size_t keptVertices = 0, keptIndices = 0, keptBatches = 0;  // the sizes of the lists it built
  bool recount = false;  // a kept piece's vertex count changed: the index list is written again
  bool kept = false;
  // The world's hierarchy version of the last frame: while it holds, no graphic was destroyed, so
  // an element's graphic that kept its slot number is still that slot's owner.
  uint64_t hierarchy = 0;
};

// Writes the frame's interface lists (uiVertices, uiIndices, uiBatches), rewriting in place what
// changed since the frame it last wrote.
void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state);

}  // namespace engine
