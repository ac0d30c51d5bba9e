// Button moments and their bound calls.
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// Loads a button's bound calls from JSON, works out its tint and runs its moments. Read checks a
// call while data loads; RunCall resolves the target and looks the operation up by name only when
// the moment runs. Run and the listener methods share one list that may change while it is being
// walked, so removal blanks entries and the outermost Run erases them. The press count is raised
// and lowered by the event system and cleared here on disable.
const Registration<Button> kButton("Button", [](auto& t) {
  t.Field("interactable", &Button::interactable);
  t.Field("targetGraphic", &Button::targetGraphic);
  t.Field("normalColor", &Button::normalColor);
  t.Field("pressedColor", &Button::pressedColor);
  t.Field("disabledColor", &Button::disabledColor);
  t.Field("onPress", &Button::onPress);
  t.Field("onRelease", &Button::onRelease);
  t.Field("onClick", &Button::onClick);
});

const char* MomentName(ButtonMoment m) {
  switch (m) {
    case ButtonMoment::Press:
      return "press";
    case ButtonMoment::Release:
      return "release";
    case ButtonMoment::Click:
      return "click";
  }
  return "?";
}

}  // namespace

bool FieldCodec<UiCall>::Read(UiCall& call, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Fail("expected an object with \"operation\""), false;
  // Each key's place is built from this base, so keys don't pile up: "onClick/0" becomes
  // "onClick/0/target", then "onClick/0/argument". It is put back before the checks that concern
  // the whole call.
  const std::string base = ctx.place;
  // Starts from defaults, so a key left out gives argument 0 and the button's own object, not what
  // the call held before.
  call = UiCall{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.place = base + "/" + it.key();
    if (it.key() == "target") {
      if (!FieldCodec<Handle<GameObject>>::Read(call.target, it.value(), ctx)) return false;
      // An explicit null counts as a target left out.
      call.hasTarget = !it.value().is_null();
    } else if (it.key() == "component") {
      if (!FieldCodec<std::string>::Read(call.component, it.value(), ctx)) return false;
    } else if (it.key() == "operation") {
      if (!FieldCodec<std::string>::Read(call.operation, it.value(), ctx)) return false;
    } else if (it.key() == "argument") {
      if (!FieldCodec<int>::Read(call.argument, it.value(), ctx)) return false;
    } else {
      return ctx.Fail("unknown key \"" + it.key() + "\" of a call"), false;
    }
  }
  ctx.place = base;
  if (call.operation.empty()) return ctx.Fail("a call needs an \"operation\""), false;
  // A misspelt component type fails the load, but an operation name is only tried when the call
  // runs.
  if (!call.component.empty() && !TypeRegistry::Instance().Find(call.component))
    return ctx.Fail("unknown component type \"" + call.component + "\""), false;
  return true;
}

nlohmann::json FieldCodec<UiCall>::Show(const UiCall& call) {
  nlohmann::json o = nlohmann::json::object();
  if (call.hasTarget) o["target"] = FieldCodec<Handle<GameObject>>::Show(call.target);
  if (!call.component.empty()) o["component"] = call.component;
  o["operation"] = call.operation;
  o["argument"] = call.argument;
  return o;
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

Graphic* Button::TargetGraphic() const {
  // With no live graphic behind the handle, the one on the button's own object is used.
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

Color Button::CurrentTint() const {
  // Tested before the press, so a held button whose group stops being interactable shows the
  // disabled colour.
  if (!IsInteractable()) return disabledColor;
  return IsPressed() ? pressedColor : normalColor;
}

int Button::AddListener(ButtonMoment moment, std::function<void()> listener) {
  // Ids count up from 1, which leaves 0 free to mark a removed listener.
  listeners_.push_back({nextListenerId_, moment, std::move(listener)});
  return nextListenerId_++;
}

void Button::RemoveListener(int id) {
  // Blanked rather than erased: a listener may remove itself (or another) while the moment runs.
  for (auto& l : listeners_)
    if (l.id == id) {
      l.id = 0;
      l.call = nullptr;
    }
}

// PointerUp returns early for a disabled button and would not lower the count, so without this the
// button would come back looking pressed.
void Button::OnDisable() { pressCount_ = 0; }

void Button::RunCall(const UiCall& call) {
  // A named target that is gone gives null here and does not fall back to the button's own object.
  GameObject* target = call.hasTarget ? call.target.Get() : &gameObject();
  if (!target) {
    Log::Warning("Button \"{}\": the target of \"{}\" is gone", gameObject().Name(), call.operation);
    return;
  }
  if (call.component.empty()) {
    if (target->SendMessage(call.operation, call.argument) == 0)
      Log::Warning("Button \"{}\": \"{}\" has no operation \"{}\"", gameObject().Name(), target->Name(),
                   call.operation);
    return;
  }
  for (const auto& c : target->Components()) {
    // Only the first live component of this type is tried: if it lacks the operation, a second one
    // of the same type is not asked.
    if (c->IsDestroying() || !c->Type() || c->Type()->name != call.component) continue;
    if (!c->CallOperation(call.operation, call.argument))
      Log::Warning("Button \"{}\": {} has no operation \"{}\"", gameObject().Name(), call.component, call.operation);
    return;
  }
  Log::Warning("Button \"{}\": \"{}\" has no {}", gameObject().Name(), target->Name(), call.component);
}

void Button::Run(ButtonMoment moment) {
  Log::Debug("Button \"{}\": {}", gameObject().Name(), MomentName(moment));
  const std::vector<UiCall>& calls = moment == ButtonMoment::Press     ? onPress
                                     : moment == ButtonMoment::Release ? onRelease
                                                                       : onClick;
  // By index: a call may change the lists it runs from.
  for (size_t i = 0; i < calls.size(); ++i) RunCall(calls[i]);
  // Counts nested runs: a listener that clicks this button again takes it from 1 to 2, and the
  // inner run leaves at 1 without erasing, which would shift the entries under the outer loop.
  ++running_;
  // Fixed before the loop, so a listener added meanwhile waits for the next run.
  const size_t n = listeners_.size();
  for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
    if (listeners_[i].moment != moment || !listeners_[i].call) continue;
    // Copied: the listener may add listeners (the list may grow and move) while it runs.
    auto call = listeners_[i].call;
    call();
  }
  if (--running_ > 0) return;  // the outer run tidies up
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.id == 0; }),
                   listeners_.end());
}

}  // namespace engine
