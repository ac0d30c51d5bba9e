// The desktop debug overlay (Dear ImGui over SDL2 and OpenGL 3), shown and hidden with F1: frame
// time and draw calls, the time scale, the scene tree with every component's registered fields,
// and the panels the game adds (engine/debug/debug_panels.h).
#pragma once

#include <memory>

#include "engine/core/handle.h"

union SDL_Event;
struct SDL_Window;

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace platform::sdl {

struct DrawStats;

class DebugOverlay {
 public:
  // Needs the window's GL context current. Null (logged) when ImGui cannot start on it.
  static std::unique_ptr<DebugOverlay> Create(SDL_Window* window, void* glContext);
  ~DebugOverlay();
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  void Toggle() { visible_ = !visible_; }
  // Open, and one of its windows has the keyboard focus or the mouse over it (as of the last Draw):
  // the desktop loop stands the game still meanwhile.
  bool HasFocus() const { return visible_ && focused_; }

  // Hands an event to ImGui; true when the overlay takes it (the game should not see it).
  bool ProcessEvent(const SDL_Event& event);
  // Draws over whatever is in the window's framebuffer.
  void Draw(engine::World& world, const DrawStats& stats, float frameSeconds);

 private:
  DebugOverlay() = default;
  void DrawFrameWindow(engine::World& world, const DrawStats& stats);
  void DrawSceneWindow(engine::World& world);
  void DrawInspector();
  bool visible_ = false;
  bool focused_ = false;
  float frameTimes_[120] = {};
  int frameIndex_ = 0;
  engine::Handle<engine::GameObject> selected_;  // the object whose components are shown
};

}  // namespace platform::sdl
