// The interface pass: the interface model's elements (engine/ui), in their draw order, become screen
// triangles of the frame description: images (sprite or plain, tinted, whole or filled by their
// fill shape), texts laid out from the font's atlas with their outline, each with the alpha of the
// canvas groups above it. Consecutive elements with the same texture share a batch; plain images
// share the text's atlas, so a panel of labels and bars is one draw.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/render_frame.h"

namespace engine {

class World;

// What the pass keeps between frames, so a steady frame allocates nothing.
struct InterfacePassState {
  std::vector<PlacedGlyph> glyphs;
  std::map<std::string, TextureRef, std::less<>> sprites;  // by sprite name; null when missing
  std::shared_ptr<const Font> font;
  bool fontTried = false;
};

void BuildInterface(World& world, RenderFrame& frame, InterfacePassState& state);

}  // namespace engine
