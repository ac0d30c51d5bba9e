// Animatable component values: named floats ("CanvasGroup.alpha", "Image.fillAmount") that clips
// may key besides transforms, so an interface text's state machine can fade its canvas group while
// it scales. A module registers the values of its components once, with a setter and a getter:
//
//   const engine::AnimatedFloat<CanvasGroup> kAlpha("CanvasGroup", "alpha",
//       [](CanvasGroup& g, float v) { g.alpha = v; }, [](const CanvasGroup& g) { return g.alpha; });
//
// The type name is the component's registered name; the value animated is that of the first
// component of exactly that type on the animated object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;

struct AnimatedProperty {
  std::string name;      // "<Type>.<value>"
  std::string typeName;  // "<Type>"
  std::function<void(Component&, float)> set;
  std::function<float(const Component&)> get;
  // The component of this property's type on the object, or null.
  Component* ComponentOn(const GameObject& object) const;
};

class AnimatedProperties {
 public:
  static const AnimatedProperty* Find(std::string_view name);
  static void Add(AnimatedProperty property);
};

template <class T>
struct AnimatedFloat {
  AnimatedFloat(const char* typeName, const char* value, void (*set)(T&, float), float (*get)(const T&)) {
    AnimatedProperty p;
    p.name = std::string(typeName) + "." + value;
    p.typeName = typeName;
    p.set = [set](Component& c, float v) { set(static_cast<T&>(c), v); };
    p.get = [get](const Component& c) { return get(static_cast<const T&>(c)); };
    AnimatedProperties::Add(std::move(p));
  }
};

}  // namespace engine
