// Buttons: press, release and click moments, each running calls bound in data and listeners added in
// code. A pointer that goes down on a button presses it; lifting the pointer releases it, and clicks
// it when the pointer is still over the same button. Presses and clicks need the button to be
// interactable (its own flag, its object active and the component enabled, and every canvas group
// above it interactable); a release always follows a press that was taken.
//
// A bound call in data names a target object (a path inside the same scene or template; left out,
// the button's own object), optionally a component type, an operation and an int argument:
//   "onClick": [ { "target": "HUD/Controller", "component": "UIEvents", "operation": "Button", "argument": 1
//   } ]
// Without a component every component of the target that has the operation is called, as animation
// events do. A target that was destroyed or an operation that nothing has is logged and skipped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Graphic;

struct UiCall {
  Handle<GameObject> target;
  bool hasTarget = false;  // false: the button's own object
  std::string component;
  std::string operation;
  int argument = 0;
};

template <>
struct FieldCodec<UiCall> {
  static const char* Kind() { return "call"; }
  static bool Read(UiCall& call, const nlohmann::json& j, LoadContext& ctx);
  static nlohmann::json Show(const UiCall& call);
};

enum class ButtonMoment { Press = 0, Release = 1, Click = 2 };

class Button final : public Component {
 public:
  bool interactable = true;
  Handle<Graphic> targetGraphic;  // tinted by the state colours; default the graphic on this object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<UiCall> onPress;
  std::vector<UiCall> onRelease;
  std::vector<UiCall> onClick;

  bool IsInteractable() const;
  bool IsPressed() const { return pressCount_ > 0; }
  // The tint the renderer multiplies the target graphic by.
  Color CurrentTint() const;
  Graphic* TargetGraphic() const;

  // Listeners run after the bound calls, in the order they were added. Returns an id for removal.
  int AddListener(ButtonMoment moment, std::function<void()> listener);
  void RemoveListener(int id);
  void AddClickListener(std::function<void()> listener) { AddListener(ButtonMoment::Click, std::move(listener)); }

  // Runs a moment's calls and listeners now (the event system calls these; tests may too).
  void Run(ButtonMoment moment);

  void OnDisable() override;

 private:
  friend class EventSystem;
  struct Listener {
    int id = 0;
    ButtonMoment moment = ButtonMoment::Click;
    std::function<void()> call;
  };
  void RunCall(const UiCall& call);

  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
  int pressCount_ = 0;  // pointers holding it down
  int running_ = 0;     // nested runs (a call that clicks this button again)
};

}  // namespace engine
