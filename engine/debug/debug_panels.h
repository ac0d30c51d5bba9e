// Extra windows for the desktop debug overlay, added by the game (the last hub events, the A/B
// groups, a debug menu). A panel draws itself through DebugUi, so game code needs no overlay library;
// the headless platform never draws them. Panels are process-wide and drawn in the order added.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class DebugUi {
 public:
  virtual ~DebugUi() = default;
  virtual void Text(std::string_view line) = 0;
  virtual void Separator() = 0;
  // True on the frame the button is clicked.
  virtual bool Button(std::string_view label) = 0;
  // True when the value changed this frame.
  virtual bool Checkbox(std::string_view label, bool& value) = 0;
  virtual bool Slider(std::string_view label, float& value, float min, float max) = 0;
};

namespace DebugPanels {

using Draw = std::function<void(DebugUi&)>;

// Adds a window; the id removes it again.
int Add(std::string title, Draw draw);
void Remove(int id);
// Every panel, in the order added.
void ForEach(const std::function<void(const std::string& title, const Draw& draw)>& visit);

// How the overlay's time-scale slider changes the time scale: the game routes it through its own
// time control (so running slow-motion changes are stopped, not overwritten). Without a handler the
// slider only shows the scale. An empty function removes the handler.
void SetTimeScaleHandler(std::function<void(float)> handler);
bool HasTimeScaleHandler();
// Hands the slider's value to the handler; false when there is none.
bool RequestTimeScale(float timeScale);

}  // namespace DebugPanels
}  // namespace engine
