// Draw order, hit testing and the pointers that press buttons.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// One walk over the interface. Drawing gathers every element; hit testing keeps only the topmost
// element under its point that stops touches, with no list, no sort and no tints.
struct Walk {
  std::vector<UiElement>* out = nullptr;  // null when hit testing
  int layers = 0;
  int sequence = 0;
  Vec2 point{0.0f};
  Graphic* hit = nullptr;
  int hitOrder = 0, hitLayer = 0, hitSequence = 0;
};

// Draw order: sorting order, then canvas layer, then depth-first order.
bool DrawsBefore(int order, int layer, int sequence, int otherOrder, int otherLayer, int otherSequence) {
  if (order != otherOrder) return order < otherOrder;
  if (layer != otherLayer) return layer < otherLayer;
  return sequence < otherSequence;
}

struct Found {
  const RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  const CanvasGroup* group = nullptr;
  const Canvas* canvas = nullptr;
  const Button* button = nullptr;
};

// What a component is to the walk. Decided by its registered type where it has one (a pointer
// comparison), otherwise by its exact type; the interface's own components are final.
enum class Kind : uint8_t { Rect, Graphic, Group, Canvas, Button, Other };

Kind KindOfType(Component& c, const std::type_info& type) {
  if (type == typeid(RectTransform)) return Kind::Rect;
  if (type == typeid(Image) || type == typeid(Text)) return Kind::Graphic;
  if (type == typeid(CanvasGroup)) return Kind::Group;
  if (type == typeid(Canvas)) return Kind::Canvas;
  if (type == typeid(Button)) return Kind::Button;
  return dynamic_cast<Graphic*>(&c) ? Kind::Graphic : Kind::Other;  // a graphic of another kind
}

Kind KindOf(Component& c) {
  // Each registered type is looked at once and remembers the answer; this runs for every component
  // of every element of every hit test and every drawn frame.
  const ComponentType* t = c.Type();
  if (!t) return KindOfType(c, typeid(c));
  if (t->interfaceKind < 0) t->interfaceKind = int8_t(KindOfType(c, typeid(c)));
  return Kind(t->interfaceKind);
}

Found Scan(const GameObject& o) {
  Found f;
  for (const auto& c : o.Components()) {
    Component* p = c.get();
    if (p->IsDestroying()) continue;
    switch (KindOf(*p)) {
      case Kind::Rect:
        if (!f.rect) f.rect = static_cast<const RectTransform*>(p);
        break;
      case Kind::Graphic:
        if (!f.graphic) f.graphic = static_cast<Graphic*>(p);
        break;
      case Kind::Group:
        if (!f.group) f.group = static_cast<const CanvasGroup*>(p);
        break;
      case Kind::Canvas:
        if (!f.canvas) f.canvas = static_cast<const Canvas*>(p);
        break;
      case Kind::Button:
        if (!f.button) f.button = static_cast<const Button*>(p);
        break;
      case Kind::Other:
        break;
    }
  }
  return f;
}

struct Layer {
  const Canvas* canvas;
  int order;
  int index;
};

// What an object hands down to its children: its space, its canvas groups' state, its canvas layer
// and the nearest button at or above it (whose target graphic may lie below: its state tints it).
struct Inherited {
  UiSpace space;
  GroupState group;
  Layer layer;
  const Button* button;
};

void Visit(Walk& walk, const GameObject& o, const Inherited& parent, float scale, bool root) {
  if (!o.ActiveInHierarchy()) return;
  const Found f = Scan(o);
  if (!root && f.canvas && !f.canvas->Enabled()) return;
  Inherited here = parent;
  UiSpace& space = here.space;
  GroupState& group = here.group;
  Layer& layer = here.layer;
  const Button*& button = here.button;
  if (f.button) button = f.button;
  if (!root) {
    if (f.rect) {
      const Vec3& ls = o.transform().LocalScale();
      space = space.Child(f.rect->anchorMin, f.rect->anchorMax, f.rect->pivot, f.rect->anchoredPosition,
                          f.rect->sizeDelta, Vec2(ls.x, ls.y));
    }
    if (f.canvas && f.canvas->overrideSorting) layer = Layer{f.canvas, f.canvas->sortingOrder, walk.layers++};
  }
  if (f.group && f.group->Enabled()) {
    if (f.group->ignoreParentGroups) group = GroupState{};
    group.alpha *= f.group->alpha;
    group.interactable = group.interactable && f.group->interactable;
    group.blocksRaycasts = group.blocksRaycasts && f.group->blocksRaycasts;
  }
  if (f.graphic && f.graphic->IsActiveAndEnabled()) {
    const int sequence = walk.sequence++;
    if (!walk.out) {
      if (f.graphic->raycastTarget && group.blocksRaycasts && space.ScreenRect().Contains(walk.point) &&
          (!walk.hit ||
           DrawsBefore(walk.hitOrder, walk.hitLayer, walk.hitSequence, layer.order, layer.index, sequence))) {
        walk.hit = f.graphic;
        walk.hitOrder = layer.order;
        walk.hitLayer = layer.index;
        walk.hitSequence = sequence;
      }
    } else {
      UiElement& e = walk.out->emplace_back();
      e.graphic = f.graphic;
      e.space = space;
      e.screenRect = space.ScreenRect();
      e.alpha = group.alpha;
      e.blocksRaycasts = group.blocksRaycasts;
      e.canvas = layer.canvas;
      e.scaleFactor = scale;
      e.sortingOrder = layer.order;
      e.layer = layer.index;
      e.sequence = sequence;
      if (button && button->IsActiveAndEnabled() && button->TargetGraphic() == f.graphic)
        e.tint = button->CurrentTint();
    }
  }
  for (const Transform* child : o.transform().Children()) Visit(walk, child->gameObject(), here, scale, false);
}

void WalkCanvases(const std::vector<Canvas*>& canvases, Walk& walk) {
  for (const Canvas* canvas : canvases) {
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    const UiSpace space = canvas->CoveredSpace();
    const Inherited top{space, GroupState{}, Layer{canvas, canvas->sortingOrder, walk.layers++}, nullptr};
    Visit(walk, canvas->gameObject(), top, space.scale.x, true);
  }
}

}  // namespace

EventSystem::EventSystem() {
  canvases_.reserve(32);
  elements_.reserve(512);
}

EventSystem& EventSystem::Get() { return World::Current().GetSystem<EventSystem>(); }

void EventSystem::AddCanvas(Canvas& canvas) {
  canvas.enableSerial_ = ++canvasSerial_;
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void EventSystem::SortCanvases() {
  // Topmost canvases in enable order; drawing then sorts the elements into sorting order.
  std::sort(canvases_.begin(), canvases_.end(),
            [](const Canvas* a, const Canvas* b) { return a->enableSerial_ < b->enableSerial_; });
}

void EventSystem::Collect(std::vector<UiElement>& out) {
  out.clear();
  Walk walk;
  walk.out = &out;
  SortCanvases();
  WalkCanvases(canvases_, walk);
  // The walk leaves them in depth-first order, so mostly in draw order already (only canvases that
  // sort above or below the others move): an insertion sort, falling back to a full sort past a few
  // moves per element. Every element's place is unique, so both give the same order.
  const auto before = [](const UiElement& a, const UiElement& b) {
    return DrawsBefore(a.sortingOrder, a.layer, a.sequence, b.sortingOrder, b.layer, b.sequence);
  };
  const size_t budget = 4 * out.size() + 16;
  size_t moves = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    if (!before(out[i], out[i - 1])) continue;
    const UiElement e = out[i];
    size_t j = i;
    do {
      out[j] = out[j - 1];
      --j;
    } while (j > 0 && before(e, out[j - 1]));
    out[j] = e;
    moves += i - j;
    if (moves > budget) {
      std::sort(out.begin(), out.end(), before);
      break;
    }
  }
}

const std::vector<UiElement>& EventSystem::Elements() {
  Collect(elements_);
  return elements_;
}

Graphic* EventSystem::Raycast(Vec2 point) {
  Walk walk;
  walk.point = point;
  SortCanvases();
  WalkCanvases(canvases_, walk);
  return walk.hit;
}

bool EventSystem::IsPointerOverElement(int pointerId) {
  World& world = *world_;
  const InputSystem* input = world.FindSystem<InputSystem>();
  const Touch* t = input ? input->FindTouch(pointerId) : nullptr;
  if (!t || t->phase == TouchPhase::Cancelled) return false;
  return Raycast(t->position) != nullptr;
}

Button* EventSystem::ButtonFor(const Graphic& graphic) { return graphic.gameObject().GetComponentInParent<Button>(); }

// ---- pointers ---------------------------------------------------------------------------------------

EventSystem::Pointer* EventSystem::FindPointer(int id) {
  for (auto& p : pointers_)
    if (p.used && p.id == id) return &p;
  return nullptr;
}

EventSystem::Pointer* EventSystem::AddPointer(int id) {
  if (Pointer* p = FindPointer(id)) return p;
  for (auto& p : pointers_) {
    if (p.used) continue;
    p.used = true;
    p.id = id;
    p.pressed.Reset();
    return &p;
  }
  return nullptr;
}

void EventSystem::PointerDown(Pointer& p, Button* button) {
  p.pressed.Reset();
  if (!button || !button->IsInteractable()) return;
  p.pressed = Handle<Button>(button);
  ++button->pressCount_;
  button->Run(ButtonMoment::Press);
}

void EventSystem::PointerUp(Pointer& p, Button* over, bool click) {
  Button* pressed = p.pressed.Get();
  p.pressed.Reset();
  p.used = false;
  if (!pressed || !pressed->IsActiveAndEnabled()) return;
  if (pressed->pressCount_ > 0) --pressed->pressCount_;
  Handle<Button> guard(pressed);
  pressed->Run(ButtonMoment::Release);
  if (click && guard && over == pressed && pressed->IsInteractable()) pressed->Run(ButtonMoment::Click);
}

void EventSystem::Input(World& world) {
  const InputSystem* input = world.FindSystem<InputSystem>();
  if (!input) return;
  for (const Touch& t : *input) {
    if (t.phase == TouchPhase::Began) {
      Pointer* p = AddPointer(t.fingerId);
      if (!p) continue;
      Graphic* hit = Raycast(t.position);
      PointerDown(*p, hit ? ButtonFor(*hit) : nullptr);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
      Pointer* p = FindPointer(t.fingerId);
      if (!p) continue;
      Button* over = nullptr;
      if (t.phase == TouchPhase::Ended)
        if (Graphic* hit = Raycast(t.position)) over = ButtonFor(*hit);
      PointerUp(*p, over, t.phase == TouchPhase::Ended);
    }
  }
}

// ---- buttons by script -------------------------------------------------------------------------------

Button* EventSystem::ReachableButton(GameObject& object, const char* action) const {
  Button* b = object.GetComponent<Button>();
  if (!b) {
    Log::Warning("{} \"{}\": no button there", action, object.Name());
    return nullptr;
  }
  if (!b->IsInteractable()) {
    Log::Warning("{} \"{}\": the button is not interactable", action, object.Name());
    return nullptr;
  }
  if (!GroupStateOf(object).blocksRaycasts) {
    Log::Warning("{} \"{}\": the button does not take touches now", action, object.Name());
    return nullptr;
  }
  return b;
}

bool EventSystem::PressButton(GameObject& object) {
  Button* b = ReachableButton(object, "Press");
  if (!b) return false;
  Pointer* p = FindPointer(kScriptPointer);
  if (p && p->pressed) PointerUp(*p, nullptr, false);  // one scripted finger: lift it first
  p = AddPointer(kScriptPointer);
  if (!p) return false;
  PointerDown(*p, b);
  return true;
}

bool EventSystem::ReleaseButton(GameObject& object) {
  Button* b = object.GetComponent<Button>();
  Pointer* p = FindPointer(kScriptPointer);
  if (!b || !p || p->pressed.Get() != b) {
    Log::Warning("Release \"{}\": the button was not pressed", object.Name());
    return false;
  }
  PointerUp(*p, b, true);
  return true;
}

bool EventSystem::ClickButton(GameObject& object) { return PressButton(object) && ReleaseButton(object); }

namespace {
GameObject* FindForScript(World& world, std::string_view path, const char* action) {
  GameObject* o = world.Find(path);
  if (!o) Log::Warning("{} \"{}\": no active object there", action, path);
  return o;
}
}  // namespace

bool EventSystem::PressButton(std::string_view path) {
  GameObject* o = FindForScript(*world_, path, "Press");
  return o && PressButton(*o);
}

bool EventSystem::ReleaseButton(std::string_view path) {
  GameObject* o = FindForScript(*world_, path, "Release");
  return o && ReleaseButton(*o);
}

bool EventSystem::ClickButton(std::string_view path) {
  GameObject* o = FindForScript(*world_, path, "Click");
  return o && ClickButton(*o);
}

// ---- canvas units for scripts ----------------------------------------------------------------------

float EventSystem::ReferenceScale() const {
  const Canvas* first = nullptr;
  for (const Canvas* c : canvases_)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas() && (!first || c->enableSerial_ < first->enableSerial_)) first = c;
  if (first) return first->ScaleFactor();
  const Screen* screen = world_->FindSystem<Screen>();
  const Vec2 size = screen ? screen->Size() : Vec2(float(Screen::kDefaultWidth), float(Screen::kDefaultHeight));
  return size.x / float(Screen::kDefaultWidth);
}

Vec2 EventSystem::CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * ReferenceScale(); }

Vec2 EventSystem::ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / ReferenceScale(); }

}  // namespace engine
