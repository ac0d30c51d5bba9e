// One icon of a combo sign row: shows the input it stands for, by touch type, with the attack
// buttons' own icons in the button schemes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Image;
}

namespace game {

class ComboStatusController;

class ComboSign : public engine::Component {
 public:
  // The one controller all signs share; found from the first sign's grandparent (sign, row,
  // controller) when empty.
  static inline engine::Handle<ComboStatusController> comboStatusController;

  int touchType = 0;  // a TouchType value; 0 shows nothing new
  engine::Handle<engine::Image> image;

  // Picks the sprite for touchType.
  void Set();

  void OnCreate() override;
};

}  // namespace game
