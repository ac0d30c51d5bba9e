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

  VersionedString text;    // laid out again only when changed
  float fontSize = 40.0f;  // canvas units
  TextAlignment alignment = TextAlignment::MiddleCenter;
  Color outlineColor = Color::Black();
  float outlineWidth = 0.0f;  // canvas units; 0 draws no outline
  bool bold = false;
  // Wrap at the rectangle's width (otherwise one line per '\n', overflowing sideways).
  bool wrap = true;

  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace engine
