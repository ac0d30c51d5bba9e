// Texts: a string drawn in the rectangle with a size, colour, alignment, optional outline and bold.
// Texts do not stop touches unless raycastTarget is set: a label on a button must not steal its
// presses, and a caption over the arena must not swallow the player's taps.
#pragma once

#include <string>

#include "engine/core/versioned_string.h"
#include "engine/ui/graphic.h"

namespace engine {

// clang-format off
enum class TextAlignment {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

class Text final : public Graphic {
 public:
  Text() { raycastTarget = false; }

  VersionedString text{look_};            // laid out again only when changed
  Watched<float> fontSize{look_, 40.0f};  // canvas units
  Watched<TextAlignment> alignment{look_, TextAlignment::MiddleCenter};
  Watched<Color> outlineColor{look_, Color::Black()};
  Watched<float> outlineWidth{look_, 0.0f};  // canvas units; 0 draws no outline
  Watched<bool> bold{look_, false};
  // Wrap at the rectangle's width (otherwise one line per '\n', overflowing sideways).
  Watched<bool> wrap{look_, true};

  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine
