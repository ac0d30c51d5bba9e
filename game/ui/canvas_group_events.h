// Lets an animation show and hide its interface object: clips key transforms only, so a text's
// animation calls Show at its start and Hide at its end (as animation events) to set the canvas
// group on its object. The combo, tired and bonus texts use it.
#pragma once

#include "engine/core/component.h"

namespace game {

class CanvasGroupEvents : public engine::Component {
 public:
  void Show();  // alpha 1
  void Hide();  // alpha 0
};

}  // namespace game
