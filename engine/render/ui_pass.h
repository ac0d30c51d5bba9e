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

// What a text's triangles were made from, in three parts compared apart: its layout and style (what
// the glyphs and their shading come from), its colours, and its placement on the screen. A change
// of colour rewrites the vertices' colours only, a change of placement (a text moving or scaling)
// their positions only.
struct TextInputs {
  // Layout and style.
  uint32_t textVersion = 0;
  float fontSize = 0.0f;
  Rect rect;  // the element's own rectangle
  int32_t alignment = 0;
  uint32_t flags = 0;  // 1: wrap, 2: bold
  float outlineWidth = 0.0f;
  uint32_t unusedLayout = 0;
  // Colours.
  Color color, tint, outlineColor;
  float alpha = 0.0f;
  uint32_t unusedColour = 0;
  // Placement.
  Vec2 origin{0.0f}, scale{0.0f};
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
  // Its piece of the frame's lists (InterfacePassState::pieces), while pieceEpoch is the pass's
  // epoch (the pieces are numbered afresh whenever they are all gathered again); it keeps its piece
  // while it is not drawn, so showing it again rewrites its room.
  int piece = -1;
  uint32_t pieceEpoch = 0;
  // The graphic's LookVersion and its element's version its inputs were last compared for (also in
  // its InterfacePassState::Element, while it keeps its place in the element list).
  uint32_t seenLook = 0;
  uint64_t seenElement = 0;
  // The triangles as last made: vertices, drawn as a fan (an image's fill) or as quads of four
  // (glyphs, and every whole image); the texture they sample and their screen bounds.
  bool made = false;
  // The graphic's own fields may have changed since its inputs were recorded (it was skipped while
  // see-through): they are read again whatever its LookVersion says.
  bool stale = false;
  ImageInputs imageInputs;
  TextInputs textInputs;
  std::vector<UiVertex> vertices;
  Color packedFrom{-1.0f, -1.0f, -1.0f, -1.0f};  // an image's colour as drawn, and packed for its vertices
  uint32_t packed = 0;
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
  // The frame's batching: each listed graphic's piece of the vertex list and its batch.
  struct Piece {
    // Its room in the vertex list, of which it draws the first vertexCount (none while its graphic
    // draws nothing or is not listed: it keeps its room and its batch for when it draws again).
    uint32_t firstVertex = 0, vertexCount = 0, room = 0;
    int batch = -1;  // -1: in none yet
    int nextInBatch = -1;
    bool fan = false;
    // Where its graphic comes in the elements' draw order: numbered with wide gaps when gathered,
    // so a graphic listed later takes a number between its neighbours'.
    uint64_t order = 0;
    uint32_t listed = 0;  // the realignment that last found it listed
    Rect bounds;
  };
  struct Batch {
    const TextureRef* texture = nullptr;
    Rect bounds;                          // of its pieces (at least)
    int firstPiece = -1, lastPiece = -1;  // its pieces in draw order
    uint32_t indexCount = 0;
  };
  std::vector<Piece> pieces;
  std::vector<Batch> batches;
  uint32_t epoch = 0;   // moves on whenever the pieces are gathered afresh
  uint32_t wasted = 0;  // rooms in the vertex list left behind by pieces that outgrew them
  // Each element's part in the frame's interface lists as last built (the frame keeps them: see
  // RenderFrame::Clear). A frame only rewrites the pieces of graphics that changed; graphics that
  // come into the list or leave it only fill or empty their pieces; a graphic that outgrows its room
  // moves to the end of the vertex list; a changed texture or place moves a piece to another batch
  // of its texture where that keeps every overlapping piece in order. Only a change of the draw
  // order (or a place no batch can take) gathers every piece afresh.
  struct Element {
    const Graphic* graphic = nullptr;
    int slot = -1;
    int piece = -1;
    // The graphic's LookVersion and the element's version its slot's inputs were last compared
    // for here.
    uint32_t seenLook = 0;
    uint64_t seenElement = 0;
  };
  std::vector<Element> elements;
  std::vector<Element> leaving;  // while realigning: the last list's records from the first change on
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
