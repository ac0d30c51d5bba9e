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
};

}  // namespace engine
