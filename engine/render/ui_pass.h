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

// A text's glyphs as last laid out, and what they were laid out from: a text that has not changed
// is not laid out again.
struct TextLayout {
  Handle<Text> owner;  // the text it belongs to; empty once that text is destroyed
  std::string text;
  float fontSize = 0.0f;
  Rect rect;
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = false;
  bool valid = false;
  std::vector<PlacedGlyph> glyphs;
};

// What the pass keeps between frames, so a steady frame allocates nothing.
struct InterfacePassState {
  // By text component, for as long as the text lives (a text hidden for a while keeps its layout, so
  // showing it again allocates nothing); the layouts of destroyed texts are let go now and then.
  std::unordered_map<const Text*, TextLayout> layouts;
  uint64_t nextSweep = 0;
  std::map<std::string, TextureRef, std::less<>> sprites;  // by sprite name; null when missing
  std::shared_ptr<const Font> font;
  bool fontTried = false;
};

void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state);

}  // namespace engine
