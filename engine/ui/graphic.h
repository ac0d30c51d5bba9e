// What the interface draws: images and texts. A graphic is drawn and can be hit by touches while its
// component is enabled and its object active; raycastTarget decides whether it stops touches (and so
// counts for "is the pointer over an interface element").
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // The colour as drawn: alpha multiplied by the canvas groups above.
  Color EffectiveColor() const;

  // Where the interface pass keeps what it worked out for this graphic (its sprite, its glyphs);
  // -1 before its first drawn frame. Engine-internal.
  int RenderSlot() const { return renderSlot_; }
  void SetRenderSlot(int slot) { renderSlot_ = slot; }

 private:
  int renderSlot_ = -1;
};

}  // namespace engine
