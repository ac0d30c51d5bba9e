// The interface as a whole: what is drawn in which order, what a touch hits, and the pointers that
// press buttons. Runs in the input phase, after the touches of the frame are known, so button
// moments run before any component's OnUpdate.
//
// Draw order (and, reversed, hit order): canvases by sorting order (equal orders in the order they
// were enabled), within a canvas depth first: a parent before its children, siblings in order. Only
// active objects with enabled graphics take part; a disabled canvas hides its subtree. A touch hits
// the last element in draw order whose rectangle holds the point, that is a raycast target, and that
// no canvas group above lets through.
//
// What the interface looks like is kept between queries: the list of what takes part (objects,
// their rectangles, graphics, groups, canvases and buttons) follows only the interface's own changes
// of shape (World::MarkedVersion: changes below a canvas), patched where they were made (the subtrees
// they touched walked again, the nodes that stand as they stood keeping what they had), and made
// again whole when a canvas comes or goes. Each query reads again only the values that can change
// without that (rectangles with something drawn below them, by their change notices, scales, groups,
// sorting orders, button states), working out anew only the subtrees they change; a hit test reads
// only what a hit test sees.
//
// Buttons by script (the headless runner, tests, the debug overlay) go through the same rules as a
// finger: PressButton is a finger going down on the button, ReleaseButton the finger lifting over it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class GameObject;
struct Color;

struct UiElement {
  Graphic* graphic = nullptr;
  UiSpace space;       // the element's rectangle and its map to screen pixels
  Rect screenRect;     // pixels
  float alpha = 1.0f;  // canvas groups' alpha (the graphic's own colour not included)
  // The state colour of the button whose target graphic this is (normal, pressed or disabled);
  // white for any other graphic.
  Color tint = Color::White();
  bool blocksRaycasts = true;
  const Canvas* canvas = nullptr;  // the canvas it draws with
  float scaleFactor = 1.0f;        // pixels per canvas unit
  int sortingOrder = 0;
  int layer = 0;     // canvases in draw order
  int sequence = 0;  // goes up in depth-first order within its canvas (not dense: there is room between)
  // Moves on whenever the entry is written, to a number no other entry of this event system had:
  // whatever keeps work derived from an element compares this one number.
  uint64_t version = 0;
};

class EventSystem final : public System {
 public:
  EventSystem();
  ~EventSystem() override;
  static EventSystem& Get();

  // Everything to draw this frame, back to front. The reference stays valid until the next call of
  // Elements.
  const std::vector<UiElement>& Elements();
  // The topmost element under a screen point that stops touches, or null.
  Graphic* Raycast(Vec2 screenPoint);
  // Whether the pointer (a finger id; the mouse is 0) is down this frame over an element that stops
  // touches. A pointer that is not down is over nothing. A touch that began or ended this frame is
  // over what this system's own hit test found when it took the touch in the input phase (so the
  // answer agrees with the button it pressed or released, whatever moved since); any other is hit
  // tested when asked.
  bool IsPointerOverElement(int pointerId);
  // The button a touch on this graphic presses: the nearest at or above its object.
  static Button* ButtonFor(const Graphic& graphic);

  // A look at the interface that nothing changes while it lasts (the bot reading the screen before
  // a frame): the queries inside share one reading of it. Looks nest; the interface must not be
  // changed while one is open.
  void BeginLook() { ++looks_; }
  void EndLook() {
    if (looks_ > 0 && --looks_ == 0) lookRead_ = Reading::None;
  }

  // Buttons by object (or by a path from a root, as World::Find reads it). False, logged, when the
  // object has no button, or a finger could not press it now (inactive, not interactable, under a
  // canvas group that lets touches through), or for a release, when the script had not pressed it.
  bool PressButton(GameObject& object);
  bool ReleaseButton(GameObject& object);
  bool ClickButton(GameObject& object);
  bool PressButton(std::string_view path);
  bool ReleaseButton(std::string_view path);
  bool ClickButton(std::string_view path);

  // Between screen pixels and the units of the first enabled topmost canvas (the reference portrait
  // canvas when there is none), for scripts that give touches in canvas units.
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint) const;

  int Order() const override { return -90; }  // right after the input system
  void Attach(World& world) override { world_ = &world; }
  void Input(World& world) override;

  // Canvases register themselves while enabled.
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

  struct Plan;  // the kept interface (inside the event system's source)

 private:
  struct Pointer {
    int id = 0;
    bool used = false;
    Handle<Button> pressed;
  };
  static constexpr int kScriptPointer = -1;
  // A touch taken in the input phase, and whether it was over an element that stops touches.
  struct Dispatched {
    int64_t frame = -1;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
    bool over = false;
  };

  void SortCanvases();
  // Brings the kept interface up to date with the world: patched or made again after a change of
  // shape, its values read again otherwise; for a hit test, only what a hit test sees.
  enum class Reading : uint8_t { None, Hits, All };
  void Refresh(Reading reading);
  // Makes the list of what takes part again; true when it came out as it was.
  bool Rebuild();
  // Makes again only the subtrees the world's changes since the list was made touched (its marked
  // changes); false when it cannot tell them (or gives up), and the list is to be made again whole.
  bool Patch();
  bool Splice(int node);
  void SpliceLists(int start, int oldEnd, int newEnd);
  // The lists kept beside the nodes (rectangles to read, tops and groups, buttons), made again.
  void Relist();
  void PutInDrawOrder();
  void KeepDispatched(const Touch& t, const Graphic* hit);
  Pointer* FindPointer(int id);
  Pointer* AddPointer(int id);
  void PointerDown(Pointer& p, Button* button);
  void PointerUp(Pointer& p, Button* over, bool click);
  Button* ReachableButton(GameObject& object, const char* action) const;
  float ReferenceScale() const;

  World* world_ = nullptr;  // set when the world creates the system
  std::vector<Canvas*> canvases_;
  std::vector<UiElement> elements_;
  std::unique_ptr<Plan> plan_;
  std::array<Pointer, InputSystem::kMaxTouches + 1> pointers_{};
  std::array<Dispatched, InputSystem::kMaxTouches> dispatched_{};
  int canvasSerial_ = 0;
  uint64_t canvasVersion_ = 1;  // moves on when a canvas comes or goes
  int looks_ = 0;
  Reading lookRead_ = Reading::None;  // what the open look has read of the interface
};

}  // namespace engine
