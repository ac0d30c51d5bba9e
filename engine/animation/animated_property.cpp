// The registry of animatable values, and those of the interface's components.
#include "engine/animation/animated_property.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Stable addresses: clips keep pointers to the entries.
std::vector<std::unique_ptr<AnimatedProperty>>& List() {
  // Built on the first call, so the constants below, and registrations run at static
  // initialisation in other source files, find a ready list whichever file is initialised first.
  static std::vector<std::unique_ptr<AnimatedProperty>> list;
  return list;
}

// The object itself is empty: its constructor does the work by calling Add, here under the name
// "CanvasGroup.alpha".
const AnimatedFloat<CanvasGroup> kGroupAlpha(
    "CanvasGroup", "alpha", [](CanvasGroup& g, float v) { g.alpha = v; }, [](const CanvasGroup& g) { return g.alpha; });
const AnimatedFloat<Image> kFill(
    "Image", "fillAmount", [](Image& i, float v) { i.fillAmount = v; },
    [](const Image& i) { return i.fillAmount.Get(); });
// Each colour channel is a property of its own, so a clip can key "Image.color.a" for a fade
// without having to supply red, green and blue.
const AnimatedFloat<Image> kImageR(
    "Image", "color.r", [](Image& i, float v) { i.color.SetMember(&Color::r, v); },
    [](const Image& i) { return i.color->r; });
const AnimatedFloat<Image> kImageG(
    "Image", "color.g", [](Image& i, float v) { i.color.SetMember(&Color::g, v); },
    [](const Image& i) { return i.color->g; });
const AnimatedFloat<Image> kImageB(
    "Image", "color.b", [](Image& i, float v) { i.color.SetMember(&Color::b, v); },
    [](const Image& i) { return i.color->b; });
const AnimatedFloat<Image> kImageA(
    "Image", "color.a", [](Image& i, float v) { i.color.SetMember(&Color::a, v); },
    [](const Image& i) { return i.color->a; });
const AnimatedFloat<Text> kTextR(
    "Text", "color.r", [](Text& t, float v) { t.color.SetMember(&Color::r, v); },
    [](const Text& t) { return t.color->r; });
const AnimatedFloat<Text> kTextG(
    "Text", "color.g", [](Text& t, float v) { t.color.SetMember(&Color::g, v); },
    [](const Text& t) { return t.color->g; });
const AnimatedFloat<Text> kTextB(
    "Text", "color.b", [](Text& t, float v) { t.color.SetMember(&Color::b, v); },
    [](const Text& t) { return t.color->b; });
const AnimatedFloat<Text> kTextA(
    "Text", "color.a", [](Text& t, float v) { t.color.SetMember(&Color::a, v); },
    [](const Text& t) { return t.color->a; });
const AnimatedFloat<Text> kFontSize(
    "Text", "fontSize", [](Text& t, float v) { t.fontSize = v; }, [](const Text& t) { return t.fontSize.Get(); });
const AnimatedFloat<RectTransform> kAnchorX(
    "RectTransform", "anchoredPosition.x", [](RectTransform& r, float v) { r.anchoredPosition.SetMember(&Vec2::x, v); },
    [](const RectTransform& r) { return r.anchoredPosition->x; });
const AnimatedFloat<RectTransform> kAnchorY(
    "RectTransform", "anchoredPosition.y", [](RectTransform& r, float v) { r.anchoredPosition.SetMember(&Vec2::y, v); },
    [](const RectTransform& r) { return r.anchoredPosition->y; });
const AnimatedFloat<RectTransform> kSizeX(
    "RectTransform", "sizeDelta.x", [](RectTransform& r, float v) { r.sizeDelta.SetMember(&Vec2::x, v); },
    [](const RectTransform& r) { return r.sizeDelta->x; });
const AnimatedFloat<RectTransform> kSizeY(
    "RectTransform", "sizeDelta.y", [](RectTransform& r, float v) { r.sizeDelta.SetMember(&Vec2::y, v); },
    [](const RectTransform& r) { return r.sizeDelta->y; });

}  // namespace

// Compares registered type names for equality, so a component of a derived type does not match. A
// component already being destroyed is passed over, which lets a replacement added beside it be
// found in the same frame.
Component* AnimatedProperty::ComponentOn(const GameObject& object) const {
  for (const auto& c : object.Components())
    if (!c->IsDestroying() && c->Type() && c->Type()->name == typeName) return c.get();
  return nullptr;
}

// A linear search by full name, null when nothing matches. Entries are never erased, so the
// pointer stays good once static initialisation is over.
const AnimatedProperty* AnimatedProperties::Find(std::string_view name) {
  for (const auto& p : List())
    if (p->name == name) return p.get();
  return nullptr;
}

// Registering a name again overwrites the entry where it stands instead of adding another:
// pointers handed out by Find stay valid and call the new setter and getter, and the last
// registration wins.
void AnimatedProperties::Add(AnimatedProperty property) {
  for (auto& p : List()) {
    if (p->name == property.name) {
      *p = std::move(property);
      return;
    }
  }
  // Each entry has its own allocation, so growing the vector moves only the owning pointers and
  // not the entries that clips point to.
  List().push_back(std::make_unique<AnimatedProperty>(std::move(property)));
}

}  // namespace engine
