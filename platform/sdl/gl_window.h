// An SDL window with an OpenGL 3.3 core context made current. With no display to open (a CI
// machine, a server) SDL's offscreen driver is used instead: EGL on Mesa gives the same GL without
// any window system, so screenshots render anywhere.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace platform::sdl {

struct WindowOptions {
  std::string title = "Brio Brawl";
  int width = 540, height = 960;  // points (the drawable may have more pixels on high-DPI screens)
  bool fullscreen = false;        // desktop fullscreen
  bool hidden = false;            // never shown: offscreen rendering
  bool resizable = true;
  bool vsync = true;
  int msaa = 0;  // samples; 0 for none
};

class GlWindow {
 public:
  // Null (logged) when neither a display nor the offscreen driver gives a GL 3.3 core context.
  static std::unique_ptr<GlWindow> Open(const WindowOptions& options);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  void* Context() const { return context_; }
  // True on SDL's offscreen driver: nothing is ever shown.
  bool Offscreen() const { return offscreen_; }

  void DrawableSize(int& width, int& height) const;
  void WindowSize(int& width, int& height) const;
  void Swap();
  void SetFullscreen(bool on);
  bool Fullscreen() const;
  void SetVsync(bool on);
  // Samples per pixel of the window's framebuffer (0: none; the driver may have refused what was
  // asked for).
  int Samples() const { return samples_; }
  // Multisampled drawing on (samples > 0, or -1: as opened) or off (0), as far as the framebuffer
  // has samples; changes GL state only when the answer changes. Returns the samples now in use.
  int SetMultisampling(int samples);

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool offscreen_ = false;
  int samples_ = 0;
  int multisampling_ = -1;  // as last applied; -1: not yet
};

}  // namespace platform::sdl
