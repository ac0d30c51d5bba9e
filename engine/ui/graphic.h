// What the interface draws: images and texts. A graphic is drawn and can be hit by touches while its
// component is enabled and its object active; raycastTarget decides whether it stops touches (and so
// counts for "is the pointer over an interface element").
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/watched.h"

namespace engine {

class Graphic : public Component {
 protected:
  // Moves on whenever anything this graphic draws with changes: its colour here, and the fields of
  // the kind of graphic (an image's fill, a text's size, ...). Declared first: the fields watched
  // by it are made after it.
  ChangeMark look_;

 public:
  Watched<Color> color{look_, Color::White()};
  bool raycastTarget = true;  // touches only: not drawn

  // The version of what the graphic looks like (see ChangeMark), for whatever keeps what it drew:
  // it moves on with every change of a field it draws with, its sprite's or its text's string too.
  uint32_t LookVersion() const { return look_.Version(); }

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
