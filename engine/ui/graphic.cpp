// Graphic colours and the text's registration.
#include "engine/ui/graphic.h"

#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Lets content set a text's fields by name, and works out a graphic's drawn colour from its own
// and its canvas groups.
const Registration<Text> kText("Text", [](auto& t) {
  t.Field("color", &Text::color);
  t.Field("raycastTarget", &Text::raycastTarget);
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("outlineWidth", &Text::outlineWidth);
  t.Field("bold", &Text::bold);
  t.Field("wrap", &Text::wrap);
});

}  // namespace

Color Graphic::EffectiveColor() const {
  Color c = color;
  // Scales a copy, so the stored colour stays as set: 0.5 under a group alpha of 0.5 gives 0.25.
  c.a *= GroupStateOf(gameObject()).alpha;
  return c;
}

}  // namespace engine
