// Draw order, hit testing and the pointers that press buttons.
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cstring>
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

// The most changed objects (and their parents) a patch of the element list takes; more, and the
// list is made again whole.
constexpr size_t kMostTouched = 128;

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

// The bits of a value, for telling whether it changed (a NaN that stays a NaN did not).
template <class T>
uint64_t Bits(const T& v) {
  static_assert(sizeof(T) == sizeof(uint64_t));
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

bool SameColor(const Color& a, const Color& b) {
  static_assert(sizeof(Color) == 2 * sizeof(uint64_t));
  uint64_t x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

}  // namespace

// ---- the kept interface ----------------------------------------------------------------------------

// Every object that takes part, in the order of the walk (canvases in enable order, each depth first),
// with what it is to the interface, what it read last time and what it worked out from that.
struct EventSystem::Plan {
  struct Node {
    // What the object is to the interface: kept while the hierarchy keeps its shape.
    const GameObject* object = nullptr;
    const RectTransform* rect = nullptr;  // below a topmost canvas only
    Graphic* graphic = nullptr;           // an active, enabled graphic
    const CanvasGroup* group = nullptr;   // an enabled group
    // A topmost canvas (at a top node), or a canvas below one, which may override sorting.
    const Canvas* canvas = nullptr;
    const Button* button = nullptr;  // the nearest button at or above the object
    const Vec3* scale = nullptr;     // the object's local scale
    int parent = -1;                 // the node it inherits from; -1 at a top
    int end = 0;                     // one past the last node below it (the walk is depth first)
    int watch = -1;                  // its entry in `watched`
    int from = -1;                   // the node of the list before that it took its values from
    int top = 0;                     // the node of its topmost canvas
    int buttonNode = -1;             // the node of `button`
    int layer = 0;                   // the canvas layer a top or an overriding canvas begins
    int sequence = 0;                // a graphic's place in walk order (increasing, with gaps)
    int element = -1;                // its entry in the drawn list as last laid out; -1 for none
    bool isTop = false;
    bool special = false;     // a top, a canvas or a group: read by ReadAgain in full
    bool overrides = false;   // the canvas overrode sorting when the plan was made
    bool exactTint = false;   // a canvas group above the top: the button works its tint out itself
    bool stale = false;       // its element changed since the drawn list took it (and is listed)
    bool drawsBelow = false;  // a graphic at or below it
    bool hitsBelow = false;   // a graphic at or below it that stopped touches when the list was made
    bool fresh = true;        // nothing worked out yet
    // What it read last time (a plain node with a rectangle reads in `watched` instead).
    uint32_t seenRect = 0;   // the rectangle's version (0: never read)
    uint64_t seenScale = 0;  // the bits of its object's x and y scale
    uint64_t seenGroup[2]{};
    uint64_t seenCanvas[4]{};  // tops: the screen and the scale settings
    int seenOrder = 0;
    // What it worked out.
    Inherited here{};
    Rect screenRect;
    Color tint = Color::White();
    // A button's node: the graphic it tints and with what.
    const Graphic* target = nullptr;
    Color targetTint = Color::White();
    int tinted = -1;  // the node of `target`, whose element carries the tint; -1 for none
  };
  // A plain node with a rectangle: what it reads, kept together so that a reading where little
  // moved costs little.
  struct Watch {
    const ChangeMark* rect;  // the rectangle's change notice
    const Vec3* scale;
    uint64_t seenScale;  // the bits of x and y scale last read
    uint32_t seenRect;   // the rectangle's version last read (0: never)
    int node;
  };
  std::vector<Node> nodes;
  std::vector<Node> previous;           // the list before it was last made again (kept for its room)
  std::vector<Watch> watched;           // the plain nodes with a rectangle and a graphic below, in walk order
  std::vector<Watch> watchedBefore;     // `watched` before the list was last made again
  std::vector<Watch> watchedRest;       // (room for making `watched` again)
  size_t hitWatched = 0;                // the first of `watched` are those above graphics that stop touches
  std::vector<int> taken;               // a node of `previous`: the node that took its values, or -1
  std::vector<int> specials;            // tops, canvases and groups, in walk order
  std::vector<int> buttons;             // the nodes of buttons, in walk order
  std::vector<int> marked;              // nodes that read something new in this reading
  std::vector<int> staleNodes;          // the nodes whose `stale` is set
  std::vector<int> drawn;               // the graphic nodes, in draw order once `ordered`
  std::vector<UiElement> keptElements;  // the drawn list as it was before it was last laid out
  // Patching the list where the shape changed (EventSystem::Patch).
  std::vector<std::pair<const GameObject*, bool>> touched;  // changed objects (true) and their parents
  std::vector<int> dirty;                                   // the nodes whose subtrees are made again
  std::vector<Node> rangeOld;                               // a subtree being made again, as it was
  std::vector<Node> rangeNew;                               // and as it is now
  std::vector<int> rangeTaken;   // a node of rangeOld: the node of rangeNew that took its values, or -1
  int layerCount = 0;            // canvas layers: topmost canvases and nested ones sorting by themselves
  std::vector<int> layerOrder;   // per layer: its sorting order, as its elements read it
  std::vector<int> layerNext;    // per layer: where its next element goes in the drawn list
  std::vector<int> layerRank;    // the layers in draw order
  uint64_t shape = 0;            // the world's marked version it was made for
  uint64_t canvases = 0;         // the event system's canvas version it was made for
  bool ordered = false;          // `drawn` is in draw order for the sorting orders read
  bool renumber = false;         // a patch found no room between two graphics' numbers
  bool relist = false;           // a patch changed which rectangles are read: lists made again
  std::vector<int> spliced[2];   // (room for a patch's specials and buttons)
  bool elementsLaidOut = false;  // the drawn list follows `drawn`
  uint64_t elementSerial = 0;    // the last version given to an entry of the drawn list
};

namespace {

using Node = EventSystem::Plan::Node;

// What a node hands down, worked out from what its parent hands down (Unity's rules, see the top).
void WorkOut(std::vector<Node>& nodes, Node& n) {
  if (n.isTop) {
    const UiSpace space = n.canvas->CoveredSpace();
    n.here = Inherited{space, GroupState{}, Layer{n.canvas, n.canvas->sortingOrder, n.layer}, nullptr};
  } else {
    n.here = nodes[size_t(n.parent)].here;
    if (n.rect) {
      const RectTransform& r = *n.rect;
      const Vec3& ls = *n.scale;
      n.here.space =
          n.here.space.Child(r.anchorMin, r.anchorMax, r.pivot, r.anchoredPosition, r.sizeDelta, Vec2(ls.x, ls.y));
    }
    if (n.overrides) n.here.layer = Layer{n.canvas, n.canvas->sortingOrder, n.layer};
  }
  n.here.button = n.button;
  n.fresh = false;
  if (const CanvasGroup* g = n.group) {
    GroupState& group = n.here.group;
    if (g->ignoreParentGroups) group = GroupState{};
    group.alpha *= g->alpha;
    group.interactable = group.interactable && g->interactable;
    group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts;
  }
  if (n.graphic) n.screenRect = n.here.space.ScreenRect();
}

// A button's node: the graphic its state colours (normal, pressed or disabled) tint, and the colour.
void WorkOutTint(const std::vector<Node>& nodes, Node& n) {
  const Button* b = n.button;
  n.target = b->IsActiveAndEnabled() ? b->TargetGraphic() : nullptr;
  if (!n.target) return;
  if (n.exactTint) {
    n.targetTint = b->CurrentTint();
  } else if (!b->interactable || !nodes[size_t(n.buttonNode)].here.group.interactable) {
    // The groups at and above the button are the ones its node composed.
    n.targetTint = b->disabledColor;
  } else {
    n.targetTint = b->IsPressed() ? b->pressedColor : b->normalColor;
  }
}

uint64_t Load64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether a rectangle (its change notice: any of its values) or its object's scale changed since
// last time (and keeps what it read).
inline bool RectMoved(const ChangeMark& rect, const Vec3* scale, uint32_t& seenRect, uint64_t& seenScale) {
  const uint32_t version = rect.Version();
  const uint64_t bits = Load64(scale);
  if (((version ^ seenRect) | (bits ^ seenScale)) == 0) return false;
  seenRect = version;
  seenScale = bits;
  return true;
}

// The same for a watched rectangle.
inline bool RectMoved(EventSystem::Plan::Watch& w) { return RectMoved(*w.rect, w.scale, w.seenRect, w.seenScale); }

// Whether the node read anything new since last time (and keeps what it read).
bool ReadAgain(Node& n, Vec2 screen) {
  bool changed = false;
  if (n.isTop) {
    const Canvas& c = *n.canvas;
    const uint64_t now[4] = {Bits(screen), Bits(c.referenceResolution), uint64_t(c.scaleMode),
                             Bits(Vec2(c.matchWidthOrHeight, c.scaleFactor))};
    if (std::memcmp(now, n.seenCanvas, sizeof now) != 0) {
      std::memcpy(n.seenCanvas, now, sizeof now);
      changed = true;
    }
  } else if (n.rect) {
    changed = RectMoved(n.rect->Mark(), n.scale, n.seenRect, n.seenScale);
  }
  if (const CanvasGroup* g = n.group) {
    const uint64_t a = Bits(Vec2(g->alpha, 0.0f));
    const uint64_t b =
        uint64_t(g->interactable) | uint64_t(g->blocksRaycasts) << 8 | uint64_t(g->ignoreParentGroups) << 16;
    if (a != n.seenGroup[0] || b != n.seenGroup[1]) {
      n.seenGroup[0] = a;
      n.seenGroup[1] = b;
      changed = true;
    }
  }
  return changed;
}

}  // namespace

EventSystem::EventSystem() : plan_(std::make_unique<Plan>()) {
  canvases_.reserve(32);
  elements_.reserve(512);
  plan_->nodes.reserve(512);
  plan_->previous.reserve(512);
  plan_->drawn.reserve(512);
  plan_->keptElements.reserve(512);
  plan_->touched.reserve(kMostTouched);
  plan_->dirty.reserve(kMostTouched);
  plan_->rangeOld.reserve(512);
  plan_->rangeNew.reserve(512);
  plan_->rangeTaken.reserve(512);
  plan_->watched.reserve(512);
  plan_->watchedBefore.reserve(512);
  plan_->watchedRest.reserve(512);
  plan_->spliced[0].reserve(128);
  plan_->spliced[1].reserve(128);
  plan_->taken.reserve(512);
  plan_->specials.reserve(128);
  plan_->buttons.reserve(128);
  plan_->marked.reserve(512);
  plan_->staleNodes.reserve(512);
  plan_->layerOrder.reserve(64);
  plan_->layerNext.reserve(64);
  plan_->layerRank.reserve(64);
}

EventSystem::~EventSystem() = default;

EventSystem& EventSystem::Get() { return World::Current().GetSystem<EventSystem>(); }

void EventSystem::AddCanvas(Canvas& canvas) {
  canvas.enableSerial_ = ++canvasSerial_;
  ++canvasVersion_;
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
  ++canvasVersion_;
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void EventSystem::SortCanvases() {
  // Topmost canvases in enable order; drawing then sorts the elements into sorting order.
  std::sort(canvases_.begin(), canvases_.end(),
            [](const Canvas* a, const Canvas* b) { return a->enableSerial_ < b->enableSerial_; });
}

namespace {

// Adds the object and everything below it that takes part, as the walk meets them. For a patch the
// nodes made go into a list of their own: `base` is the place of its first node in the whole list,
// `outer` the node above it there.
struct Builder {
  std::vector<Node>& nodes;
  int base = 0;
  const Node* outer = nullptr;
  int layers = 0;
  int top = 0;
  bool exactTint = false;

  const Node& At(int i) const { return i >= base ? nodes[size_t(i - base)] : *outer; }

  void Add(const GameObject& o, int parent, const Canvas* topCanvas) {
    if (!o.ActiveInHierarchy()) return;
    const Found f = Scan(o);
    const bool isTop = topCanvas != nullptr;
    if (!isTop && f.canvas && !f.canvas->Enabled()) return;  // a switched-off canvas hides its subtree
    const int self = base + int(nodes.size());
    Node& n = nodes.emplace_back();
    n.object = &o;
    n.scale = &o.transform().LocalScale();
    n.parent = parent;
    n.isTop = isTop;
    if (isTop) {
      top = self;
      n.canvas = topCanvas;
      n.layer = layers++;
    } else {
      n.rect = f.rect;
      if (f.canvas) {
        n.canvas = f.canvas;
        n.overrides = f.canvas->overrideSorting;
        if (n.overrides) n.layer = layers++;
      }
    }
    n.top = top;
    n.exactTint = exactTint;
    if (f.button) {
      n.button = f.button;
      n.buttonNode = self;
    } else if (parent >= 0) {
      const Node& p = At(parent);
      n.button = p.button;
      n.buttonNode = p.buttonNode;
    }
    if (f.group && f.group->Enabled()) n.group = f.group;
    n.special = n.isTop || n.canvas || n.group;
    if (f.graphic && f.graphic->IsActiveAndEnabled()) n.graphic = f.graphic;
    for (const Transform* child : o.transform().Children())
      if (child->gameObject().ActiveInHierarchy()) Add(child->gameObject(), self, nullptr);
  }
};

// Whether a canvas group stands above the object (the walk starts below it and never sees it).
bool GroupAbove(const GameObject& o) {
  for (const Transform* t = o.transform().Parent(); t; t = t->Parent())
    if (t->gameObject().GetComponent<CanvasGroup>()) return true;
  return false;
}

}  // namespace

namespace {

// Whether two nodes are the same object with the same parts, working out the same way from what
// their parents hand down.
bool SameParts(const Node& x, const Node& y) {
  return x.object == y.object && x.rect == y.rect && x.graphic == y.graphic && x.group == y.group &&
         x.canvas == y.canvas && x.button == y.button && x.scale == y.scale && x.layer == y.layer &&
         x.isTop == y.isTop && x.special == y.special && x.overrides == y.overrides && x.exactTint == y.exactTint;
}

// Whether two lists hold the same objects, parts and places: a change of shape elsewhere in the
// world (a fighter's renderer switched) leaves the interface as it was.
bool SameShape(const std::vector<Node>& a, const std::vector<Node>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const Node &x = a[i], &y = b[i];
    if (!SameParts(x, y) || x.parent != y.parent || x.top != y.top || x.buttonNode != y.buttonNode ||
        x.sequence != y.sequence)
      return false;
  }
  return true;
}

}  // namespace

namespace {

// Graphics are numbered in walk order with room between them, so a subtree made again takes numbers
// between its neighbours' and the others keep theirs (and their entries in the drawn list).
constexpr int kSequenceGap = 1024;

// Depth first, a node's subtree is the run of nodes after it up to its `end`; `drawsBelow` tells
// whether a graphic lies at or below it. `nodes` stand from `base` on in the whole list (their
// parents are numbered in it, their ends as offsets from `base`); a parent before it is outside.
void LinkSubtrees(std::vector<Node>& nodes, int base) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].end = int(i) + 1;
    nodes[i].drawsBelow = nodes[i].graphic != nullptr;
    nodes[i].hitsBelow = nodes[i].graphic && nodes[i].graphic->raycastTarget;
  }
  for (size_t i = nodes.size(); i-- > 0;) {
    const Node& n = nodes[i];
    if (n.parent < base) continue;
    Node& p = nodes[size_t(n.parent - base)];
    p.end = std::max(p.end, n.end);
    p.drawsBelow = p.drawsBelow || n.drawsBelow;
    p.hitsBelow = p.hitsBelow || n.hitsBelow;
  }
}

// What a node that stands as it stood keeps of its old self: what it read and worked out, and its
// entry in the drawn list.
void KeepValues(Node& n, const Node& o) {
  n.here = o.here;
  n.screenRect = o.screenRect;
  n.seenRect = o.seenRect;
  n.seenScale = o.seenScale;
  std::memcpy(n.seenGroup, o.seenGroup, sizeof n.seenGroup);
  std::memcpy(n.seenCanvas, o.seenCanvas, sizeof n.seenCanvas);
  n.seenOrder = o.seenOrder;
  n.tint = o.tint;
  n.target = o.target;
  n.targetTint = o.targetTint;
  n.watch = o.watch;
  n.element = o.element;
  n.stale = o.stale;
  n.fresh = false;
}

// Most of the interface is as it was (an object came or went somewhere): a node of `made` that
// stands as it stood in `old`, under the node its old self stood under, keeps what it read and
// worked out (its `from`, and `taken` for its old self). Both lists stand from `base` on in the
// whole list (as LinkSubtrees has it) and are in walk order, so the old self is found going forwards.
void MatchOld(std::vector<Node>& made, const std::vector<Node>& old, int base, std::vector<int>& taken) {
  taken.assign(old.size(), -1);
  size_t next = 0;
  for (size_t i = 0; i < made.size(); ++i) {
    Node& n = made[i];
    const bool outside = n.parent < base;
    // Below a node that starts afresh everything does: no need to look for it.
    const bool parentKept = outside || made[size_t(n.parent - base)].from >= 0;
    size_t j = next;
    while (parentKept && j < old.size() && old[j].object != n.object) ++j;
    if (!parentKept || j >= old.size()) continue;
    next = j + 1;
    const Node& o = old[j];
    const bool sameParent = outside ? o.parent == n.parent : made[size_t(n.parent - base)].from == o.parent - base;
    if (sameParent && !o.fresh && (o.drawsBelow || !n.drawsBelow) && SameParts(n, o)) {
      n.from = int(j);
      taken[j] = int(i);
      KeepValues(n, o);
    }
  }
}

// A pointer's bit in a 64-bit filter.
uint64_t FilterBit(const void* p) { return uint64_t(1) << ((uint64_t(uintptr_t(p)) * 0x9E3779B97F4A7C15ull) >> 58); }

}  // namespace

bool EventSystem::Rebuild() {
  Plan& plan = *plan_;
  plan.shape = world_ ? world_->MarkedVersion() : 0;
  plan.canvases = canvasVersion_;
  std::swap(plan.nodes, plan.previous);
  plan.nodes.clear();
  SortCanvases();
  Builder builder{plan.nodes};
  for (const Canvas* canvas : canvases_) {
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    builder.exactTint = GroupAbove(canvas->gameObject());
    builder.Add(canvas->gameObject(), -1, canvas);
  }
  plan.layerCount = builder.layers;
  int sequence = 0;
  for (Node& n : plan.nodes)
    if (n.graphic) n.sequence = sequence += kSequenceGap;
  if (SameShape(plan.nodes, plan.previous)) {
    // What was read and worked out, the draw order and the drawn list all still hold.
    std::swap(plan.nodes, plan.previous);
    return true;
  }
  std::vector<Node>& nodes = plan.nodes;
  const std::vector<Node>& old = plan.previous;
  LinkSubtrees(nodes, 0);
  MatchOld(nodes, old, 0, plan.taken);
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    // A kept entry holds its old place in walk order.
    if (n.from >= 0 && n.graphic && n.sequence != old[size_t(n.from)].sequence) n.stale = true;
    if (n.buttonNode == int(i) && n.from >= 0 && old[size_t(n.from)].tinted >= 0)
      n.tinted = plan.taken[size_t(old[size_t(n.from)].tinted)];
  }
  Relist();
  return false;
}

void EventSystem::Relist() {
  Plan& plan = *plan_;
  std::vector<Node>& nodes = plan.nodes;
  std::swap(plan.watched, plan.watchedBefore);
  plan.watched.clear();
  plan.specials.clear();
  plan.buttons.clear();
  plan.staleNodes.clear();  // the drawn list is laid out again, by the nodes' own marks
  // The rectangles a hit test reads first (those above something that stops touches), then the
  // others. A rectangle with nothing drawn at or below it moves nothing anybody sees.
  std::vector<Plan::Watch>& rest = plan.watchedRest;
  rest.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node& n = nodes[i];
    const int before = n.watch;
    n.watch = -1;
    if (n.special) {
      plan.specials.push_back(int(i));
    } else if (n.rect && n.drawsBelow) {
      Plan::Watch& w =
          (n.hitsBelow ? plan.watched : rest).emplace_back(Plan::Watch{&n.rect->Mark(), n.scale, 0, 0, int(i)});
      if (before >= 0) {
        const Plan::Watch& b = plan.watchedBefore[size_t(before)];
        w.seenRect = b.seenRect;
        w.seenScale = b.seenScale;
      }
    }
    if (n.buttonNode == int(i)) plan.buttons.push_back(int(i));
    if (n.fresh) plan.marked.push_back(int(i));
  }
  plan.hitWatched = plan.watched.size();
  plan.watched.insert(plan.watched.end(), rest.begin(), rest.end());
  for (size_t k = 0; k < plan.watched.size(); ++k) nodes[size_t(plan.watched[k].node)].watch = int(k);
  plan.ordered = false;
  plan.elementsLaidOut = false;
}

bool EventSystem::Patch() {
  Plan& plan = *plan_;
  World& world = *world_;
  const uint64_t now = world.MarkedVersion();
  if (now - plan.shape > kMostTouched / 2) return false;  // so much changed that a walk costs no more
  // Each change's object (its node is made again from its parent's) and the object it hangs from
  // now (whose node is made again: the object may have come there).
  plan.touched.clear();
  for (uint64_t v = plan.shape; v < now; ++v) {
    const World::MarkedChangeEntry* c = world.MarkedChange(v);
    if (!c) return false;
    plan.touched.emplace_back(c->address, true);
    if (const GameObject* o = c->object.Get())
      if (const Transform* p = o->transform().Parent()) plan.touched.emplace_back(&p->gameObject(), false);
  }
  std::sort(plan.touched.begin(), plan.touched.end());
  plan.touched.erase(std::unique(plan.touched.begin(), plan.touched.end()), plan.touched.end());
  uint64_t filter = 0;
  for (const auto& t : plan.touched) filter |= FilterBit(t.first);
  // The nodes of those objects (compared by address: a destroyed one is never followed).
  std::vector<Node>& nodes = plan.nodes;
  plan.dirty.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (!(filter & FilterBit(n.object))) continue;
    const auto at = std::lower_bound(plan.touched.begin(), plan.touched.end(), std::make_pair(n.object, false));
    for (auto t = at; t != plan.touched.end() && t->first == n.object; ++t) {
      // A topmost canvas's own object is made again itself (it coming or going moves the canvases).
      plan.dirty.push_back(t->second && n.parent >= 0 ? n.parent : int(i));
    }
  }
  plan.shape = now;
  if (plan.dirty.empty()) return true;  // nothing that takes part (a change below a hidden subtree)
  // The outermost of them, each made again once; from the back, so that each patch leaves the places
  // of those still to come as they were.
  std::sort(plan.dirty.begin(), plan.dirty.end());
  size_t outer = 0;
  int covered = 0;
  for (const int d : plan.dirty) {
    if (d < covered) continue;
    plan.dirty[outer++] = d;
    covered = nodes[size_t(d)].end;
  }
  plan.dirty.resize(outer);
  for (size_t k = plan.dirty.size(); k-- > 0;)
    if (!Splice(plan.dirty[k])) {
      // Half patched: nothing of it is kept.
      plan.relist = false;
      plan.nodes.clear();
      plan.watched.clear();
      plan.marked.clear();
      return false;
    }
  plan.staleNodes.clear();  // the drawn list is laid out again, by the nodes' own marks
  plan.ordered = false;
  plan.elementsLaidOut = false;
  if (plan.relist) {
    plan.relist = false;
    plan.marked.clear();
    Relist();
  }
  if (plan.renumber) {
    // No room was left between two graphics' numbers: all are numbered afresh.
    plan.renumber = false;
    int sequence = 0;
    for (Node& n : nodes)
      if (n.graphic) {
        n.sequence = sequence += kSequenceGap;
        n.stale = true;
      }
  }
  return true;
}

// Makes the subtree of node d again from the hierarchy as it stands, in place: its nodes that stand
// as they stood keep their values; the nodes after it move along.
bool EventSystem::Splice(int d) {
  Plan& plan = *plan_;
  std::vector<Node>& nodes = plan.nodes;
  const Node& at = nodes[size_t(d)];
  const int s = d, e = at.end, above = at.parent;
  // A canvas sorting by itself numbers the layers: one coming or going comes with a canvas version
  // anyway, and the list is made again whole.
  for (int i = s; i < e; ++i)
    if (nodes[size_t(i)].overrides) return false;
  const int layers = at.isTop ? at.layer + 1 : plan.layerCount;
  plan.rangeOld.assign(nodes.begin() + s, nodes.begin() + e);
  plan.rangeNew.clear();
  Builder builder{plan.rangeNew};
  builder.base = s;
  builder.outer = above >= 0 ? &nodes[size_t(above)] : nullptr;
  builder.layers = at.isTop ? at.layer : plan.layerCount;
  builder.top = at.top;
  builder.exactTint = at.exactTint;
  builder.Add(*at.object, above, at.isTop ? at.canvas : nullptr);
  if (builder.layers != layers) return false;
  std::vector<Node>& made = plan.rangeNew;
  const std::vector<Node>& old = plan.rangeOld;
  // Ends and draws-below within the new subtree (as offsets from s), then the matching, as Rebuild
  // does for the whole list.
  LinkSubtrees(made, s);
  MatchOld(made, old, s, plan.rangeTaken);
  for (Node& n : made) {
    // Buttons below keep the node they tint; graphics take numbers between their neighbours'.
    if (n.from >= 0 && n.buttonNode == s + int(&n - made.data())) {
      const int t = old[size_t(n.from)].tinted;
      n.tinted = t >= s && t < e && plan.rangeTaken[size_t(t - s)] >= 0 ? s + plan.rangeTaken[size_t(t - s)] : -1;
    }
    n.from = -1;
    if (n.graphic) n.stale = true;  // numbered again below
  }
  // In place of the old subtree; what lies after it moves by the difference.
  const int delta = int(made.size()) - (e - s);
  if (delta > 0) {
    nodes.resize(nodes.size() + size_t(delta));
    std::move_backward(nodes.begin() + e, nodes.end() - delta, nodes.end());
  } else if (delta < 0) {
    std::move(nodes.begin() + e, nodes.end(), nodes.begin() + e + delta);
    nodes.resize(nodes.size() - size_t(-delta));
  }
  std::copy(made.begin(), made.end(), nodes.begin() + s);
  const auto shift = [&](int& i) {
    if (i >= e) i += delta;
  };
  for (int i = 0; i < s; ++i) {
    Node& n = nodes[size_t(i)];
    shift(n.end);  // the nodes above the subtree
    if (n.tinted >= e) {
      n.tinted += delta;
    } else if (n.tinted >= s) {
      n.tinted = -1;  // found again below the button
    }
  }
  const int madeEnd = s + int(made.size());
  for (int i = s; i < madeEnd; ++i) nodes[size_t(i)].end += s;
  for (size_t i = size_t(madeEnd); i < nodes.size(); ++i) {
    Node& n = nodes[i];
    n.end += delta;
    shift(n.parent);
    shift(n.top);
    shift(n.buttonNode);
    shift(n.tinted);
  }
  // What is drawn below the nodes above it, from their children, as far up as it changes.
  for (int p = above; p >= 0;) {
    Node& a = nodes[size_t(p)];
    bool draws = a.graphic != nullptr, hits = a.graphic && a.graphic->raycastTarget;
    for (int c = p + 1; c < a.end; c = nodes[size_t(c)].end) {
      draws = draws || nodes[size_t(c)].drawsBelow;
      hits = hits || nodes[size_t(c)].hitsBelow;
    }
    if (draws == a.drawsBelow && hits == a.hitsBelow) break;
    a.drawsBelow = draws;
    a.hitsBelow = hits;
    plan.relist = true;  // which rectangles are read changes: the lists are made again
    p = a.parent;
  }
  // The new graphics take numbers between those of the graphics before and after them.
  int before = 0, after = -1, count = 0;
  for (int i = s; i-- > 0;)
    if (nodes[size_t(i)].graphic) {
      before = nodes[size_t(i)].sequence;
      break;
    }
  for (int i = s; i < madeEnd; ++i) count += nodes[size_t(i)].graphic != nullptr;
  for (size_t i = size_t(madeEnd); i < nodes.size(); ++i)
    if (nodes[i].graphic) {
      after = nodes[i].sequence;
      break;
    }
  if (after < 0) after = before + (count + 1) * kSequenceGap;
  const int step = (after - before) / (count + 1);
  if (step < 1) plan.renumber = true;
  for (int i = s; i < madeEnd; ++i)
    if (nodes[size_t(i)].graphic) nodes[size_t(i)].sequence = before += step;
  if (!plan.relist) SpliceLists(s, e, madeEnd);
  return true;
}

namespace {

// In a list of node numbers in walk order, those of the old subtree [s, e) replaced by `made`, and
// those after it moved by `delta`.
void SpliceNumbers(std::vector<int>& list, int s, int e, const std::vector<int>& made, int delta) {
  const auto lo = std::lower_bound(list.begin(), list.end(), s);
  const auto hi = std::lower_bound(lo, list.end(), e);
  for (auto i = hi; i != list.end(); ++i) *i += delta;
  const size_t at = size_t(lo - list.begin());
  list.erase(lo, hi);
  list.insert(list.begin() + ptrdiff_t(at), made.begin(), made.end());
}

}  // namespace

// The lists kept beside the nodes, for one patched subtree (the old one was [s, e), the new one is
// [s, madeEnd)), instead of made again whole.
void EventSystem::SpliceLists(int s, int e, int madeEnd) {
  Plan& plan = *plan_;
  std::vector<Node>& nodes = plan.nodes;
  const int delta = madeEnd - e;
  std::vector<Plan::Watch>& watched = plan.watched;
  // The new subtree's rectangles, each part (those above what stops touches, the others) in walk
  // order, with what they read last time if they read then.
  std::vector<Plan::Watch>& hits = plan.watchedBefore;
  std::vector<Plan::Watch>& rest = plan.watchedRest;
  hits.clear();
  rest.clear();
  std::vector<int>& specials = plan.spliced[0];
  std::vector<int>& buttons = plan.spliced[1];
  specials.clear();
  buttons.clear();
  for (int i = s; i < madeEnd; ++i) {
    Node& n = nodes[size_t(i)];
    if (n.special) {
      specials.push_back(i);
    } else if (n.rect && n.drawsBelow) {
      Plan::Watch& w = (n.hitsBelow ? hits : rest).emplace_back(Plan::Watch{&n.rect->Mark(), n.scale, 0, 0, i});
      if (n.watch >= 0) {
        w.seenRect = watched[size_t(n.watch)].seenRect;
        w.seenScale = watched[size_t(n.watch)].seenScale;
      }
    }
    n.watch = -1;
    if (n.buttonNode == i) buttons.push_back(i);
  }
  SpliceNumbers(plan.specials, s, e, specials, delta);
  SpliceNumbers(plan.buttons, s, e, buttons, delta);
  // Each part of the rectangles in turn; an entry's place moves, and its node is told.
  const auto byNode = [](const Plan::Watch& w, int node) { return w.node < node; };
  size_t first = watched.size();
  for (const bool hitPart : {true, false}) {
    const auto begin = watched.begin() + ptrdiff_t(hitPart ? 0 : plan.hitWatched);
    const auto end = hitPart ? watched.begin() + ptrdiff_t(plan.hitWatched) : watched.end();
    const auto lo = std::lower_bound(begin, end, s, byNode);
    const auto hi = std::lower_bound(lo, end, e, byNode);
    for (auto i = hi; i != end; ++i) i->node += delta;
    const size_t at = size_t(lo - watched.begin());
    const size_t removed = size_t(hi - lo);
    const std::vector<Plan::Watch>& added = hitPart ? hits : rest;
    first = std::min(first, at);
    watched.erase(lo, hi);
    watched.insert(watched.begin() + ptrdiff_t(at), added.begin(), added.end());
    if (hitPart) plan.hitWatched = plan.hitWatched - removed + added.size();
  }
  for (size_t k = first; k < watched.size(); ++k) nodes[size_t(watched[k].node)].watch = int(k);
  // The nodes made anew are worked out; those marked by an earlier patch (after this one) moved.
  for (int& m : plan.marked)
    if (m >= e) m += delta;
  for (int i = s; i < madeEnd; ++i)
    if (nodes[size_t(i)].fresh) plan.marked.push_back(i);
}

namespace {

// Marks a graphic node's element for the drawn list to take again.
void MarkStale(EventSystem::Plan& plan, int i) {
  Node& n = plan.nodes[size_t(i)];
  if (n.stale) return;
  n.stale = true;
  plan.staleNodes.push_back(i);
}

void SetTint(EventSystem::Plan& plan, int i, const Color& tint) {
  Node& n = plan.nodes[size_t(i)];
  if (SameColor(tint, n.tint)) return;
  n.tint = tint;
  MarkStale(plan, i);
}

// The node below a button (and no nearer button) that holds the graphic it tints, or -1.
int TintedNode(const std::vector<Node>& nodes, int button) {
  const Node& b = nodes[size_t(button)];
  for (int j = button; j < b.end; ++j)
    if (nodes[size_t(j)].graphic == b.target && nodes[size_t(j)].buttonNode == button) return j;
  return -1;
}

}  // namespace

void EventSystem::Refresh(Reading reading) {
  Plan& plan = *plan_;
  const bool canvasesMoved = plan.canvases != canvasVersion_;
  const bool reshaped = canvasesMoved || (world_ && plan.shape != world_->MarkedVersion());
  if (!reshaped && looks_ > 0 && lookRead_ >= reading) return;
  if (looks_ > 0) lookRead_ = std::max(lookRead_, reading);
  plan.marked.clear();
  if (reshaped && (canvasesMoved || !Patch())) Rebuild();  // the nodes made anew are marked
  // A canvas that took up or gave up its own sorting numbers the layers after it differently.
  for (bool again = true; again;) {
    again = false;
    for (const int i : plan.specials) {
      const Node& n = plan.nodes[size_t(i)];
      if (n.canvas && !n.isTop && n.canvas->overrideSorting != n.overrides) {
        Rebuild();
        again = true;
        break;
      }
    }
  }
  std::vector<Node>& nodes = plan.nodes;
  const Screen* screenSystem = world_ ? world_->FindSystem<Screen>() : nullptr;
  const Vec2 screen = screenSystem ? screenSystem->Size() : Vec2(0.0f);
  // What each node reads, against what it read last time.
  for (const int i : plan.specials) {
    Node& n = nodes[size_t(i)];
    bool changed = ReadAgain(n, screen);
    if (n.isTop || n.overrides) {
      const int order = n.canvas->sortingOrder;
      if (order != n.seenOrder) {
        n.seenOrder = order;
        plan.ordered = false;
        changed = true;
      }
    }
    if (changed) plan.marked.push_back(i);
  }
  // A hit test reads only the rectangles above what stops touches: the others move nothing it sees
  // (and wait, with what they read last, for the next full reading).
  const size_t watching = reading == Reading::Hits ? plan.hitWatched : plan.watched.size();
  for (size_t k = 0; k < watching; ++k) {
    Plan::Watch& w = plan.watched[k];
    if (RectMoved(w)) plan.marked.push_back(w.node);
  }
  // What they hand down, worked out again where it changed: a node and everything below it.
  if (!plan.marked.empty()) {
    std::sort(plan.marked.begin(), plan.marked.end());
    int done = 0;  // nodes before this one are worked out
    for (const int m : plan.marked) {
      if (m < done) continue;
      done = nodes[size_t(m)].end;
      for (int j = m; j < done; ++j) {
        WorkOut(nodes, nodes[size_t(j)]);
        if (nodes[size_t(j)].graphic) MarkStale(plan, j);
      }
    }
  }
  // Buttons colour their target graphics by their state (which no hit test sees).
  if (reading == Reading::Hits) return;
  for (const int i : plan.buttons) {
    Node& b = nodes[size_t(i)];
    WorkOutTint(nodes, b);
    int tinted = -1;
    if (b.target)
      tinted = b.tinted >= 0 && nodes[size_t(b.tinted)].graphic == b.target ? b.tinted : TintedNode(nodes, i);
    if (b.tinted >= 0 && b.tinted != tinted) SetTint(plan, b.tinted, Color::White());
    b.tinted = tinted;
    if (tinted >= 0) SetTint(plan, tinted, b.targetTint);
  }
}

void EventSystem::PutInDrawOrder() {
  Plan& plan = *plan_;
  if (plan.ordered) return;
  // Every element's place (sorting order, canvas layer, depth-first order) is unique. The elements
  // of one layer draw in walk order, and the layers go by sorting order, then by layer: so the
  // elements, taken in walk order, are dealt out to their layers' runs of the list.
  const std::vector<Node>& nodes = plan.nodes;
  const size_t layers = size_t(plan.layerCount);
  plan.layerOrder.assign(layers, 0);
  plan.layerNext.assign(layers, 0);
  for (const Node& n : nodes) {
    if (!n.graphic) continue;
    const size_t l = size_t(n.here.layer.index);
    plan.layerOrder[l] = n.here.layer.order;
    ++plan.layerNext[l];
  }
  plan.layerRank.resize(layers);
  for (size_t l = 0; l < layers; ++l) plan.layerRank[l] = int(l);
  const std::vector<int>& order = plan.layerOrder;
  std::sort(plan.layerRank.begin(), plan.layerRank.end(),
            [&order](int a, int b) { return DrawsBefore(order[size_t(a)], a, 0, order[size_t(b)], b, 0); });
  int start = 0;
  for (const int l : plan.layerRank) {
    const int count = plan.layerNext[size_t(l)];
    plan.layerNext[size_t(l)] = start;
    start += count;
  }
  plan.drawn.resize(size_t(start));
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].graphic) plan.drawn[size_t(plan.layerNext[size_t(nodes[i].here.layer.index)]++)] = int(i);
  plan.ordered = true;
  plan.elementsLaidOut = false;
}

namespace {

void TakeElement(const std::vector<Node>& nodes, const Node& n, UiElement& e) {
  e.graphic = n.graphic;
  e.space = n.here.space;
  e.screenRect = n.screenRect;
  e.alpha = n.here.group.alpha;
  e.tint = n.tint;
  e.blocksRaycasts = n.here.group.blocksRaycasts;
  e.canvas = n.here.layer.canvas;
  e.scaleFactor = nodes[size_t(n.top)].here.space.scale.x;
  e.sortingOrder = n.here.layer.order;
  e.layer = n.here.layer.index;
  e.sequence = n.sequence;
}

}  // namespace

const std::vector<UiElement>& EventSystem::Elements() {
  Refresh(Reading::All);
  PutInDrawOrder();
  Plan& plan = *plan_;
  std::vector<Node>& nodes = plan.nodes;
  if (!plan.elementsLaidOut) {
    // Laid out again in the new order: an entry whose node has not changed since is taken over as it
    // was, version and all.
    std::swap(elements_, plan.keptElements);
    const std::vector<UiElement>& kept = plan.keptElements;
    elements_.resize(plan.drawn.size());
    for (size_t k = 0; k < plan.drawn.size(); ++k) {
      Node& n = nodes[size_t(plan.drawn[k])];
      UiElement& e = elements_[k];
      if (!n.stale && n.element >= 0 && size_t(n.element) < kept.size() &&
          kept[size_t(n.element)].graphic == n.graphic) {
        e = kept[size_t(n.element)];
      } else {
        TakeElement(nodes, n, e);
        e.version = ++plan.elementSerial;
      }
      n.element = int(k);
      n.stale = false;
    }
    plan.staleNodes.clear();
    plan.elementsLaidOut = true;
    return elements_;
  }
  // Only the elements that changed since the last call.
  for (const int i : plan.staleNodes) {
    Node& n = nodes[size_t(i)];
    n.stale = false;
    UiElement& e = elements_[size_t(n.element)];
    TakeElement(nodes, n, e);
    e.version = ++plan.elementSerial;
  }
  plan.staleNodes.clear();
  return elements_;
}

Graphic* EventSystem::Raycast(Vec2 point) {
  Refresh(Reading::Hits);
  PutInDrawOrder();
  // From the top down: the first element under the point that stops touches.
  const Plan& plan = *plan_;
  bool readAll = false;
  for (size_t k = plan.drawn.size(); k-- > 0;) {
    const Node& n = plan.nodes[size_t(plan.drawn[k])];
    if (!n.graphic->raycastTarget) continue;
    if (!n.hitsBelow && !readAll) {
      // It took up stopping touches since the list was made: the reading left its rectangles be.
      Refresh(Reading::All);
      readAll = true;
    }
    if (n.here.group.blocksRaycasts && n.screenRect.Contains(point)) return n.graphic;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverElement(int pointerId) {
  World& world = *world_;
  const InputSystem* input = world.FindSystem<InputSystem>();
  const Touch* t = input ? input->FindTouch(pointerId) : nullptr;
  if (!t || t->phase == TouchPhase::Cancelled) return false;
  // A touch this system dispatched this frame is over what its press or release was decided on.
  const int64_t frame = world.time().frameCount;
  for (const Dispatched& d : dispatched_)
    if (d.frame == frame && d.fingerId == t->fingerId && d.phase == t->phase && d.position == t->position)
      return d.over;
  return Raycast(t->position) != nullptr;
}

void EventSystem::KeepDispatched(const Touch& t, const Graphic* hit) {
  const int64_t frame = world_->time().frameCount;
  Dispatched* slot = nullptr;
  for (Dispatched& d : dispatched_)
    if (d.frame != frame || d.fingerId == t.fingerId) {
      slot = &d;
      break;
    }
  if (slot) *slot = Dispatched{frame, t.fingerId, t.phase, t.position, hit != nullptr};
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
      KeepDispatched(t, hit);
      PointerDown(*p, hit ? ButtonFor(*hit) : nullptr);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
      Pointer* p = FindPointer(t.fingerId);
      if (!p) continue;
      Button* over = nullptr;
      if (t.phase == TouchPhase::Ended) {
        Graphic* hit = Raycast(t.position);
        KeepDispatched(t, hit);
        if (hit) over = ButtonFor(*hit);
      }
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
