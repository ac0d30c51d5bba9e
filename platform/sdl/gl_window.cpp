// Opening the window and its GL context, with the fall-back to SDL's offscreen driver.
#include "platform/sdl/gl_window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace platform::sdl {

using namespace engine;
namespace {

// Video comes up on the first driver that answers. Offscreen rendering asks for SDL's offscreen
// driver outright when video is not up yet, so a hidden window never needs a display.
bool StartVideo(bool preferOffscreen) {
  // SDL counts each start of a subsystem, so this takes one more reference when video is already
  // up. The window's destructor gives back exactly one, and video that others started stays
  // running.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // The hint is read while video starts, so it has to be set before the call below. A driver named
  // in the environment is left alone.
  if (preferOffscreen && !chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  // Copied now because a second attempt would overwrite SDL's error text, and both log lines
  // report the first failure.
  const std::string why = SDL_GetError();
  if (!preferOffscreen && !chosen) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      Log::Warning("Video: no display ({}); drawing offscreen", why);
      return true;
    }
  }
  Log::Error("Video: cannot start SDL video: {}", why);
  return false;
}

// SDL reads these attributes when the window and context are created, so they must be set before
// each attempt. They persist between calls, which is why the multisampling pair is written even
// when it is zero.
void AskForGl(int msaa) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa > 0 ? msaa : 0);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Open(const WindowOptions& options) {
  if (!StartVideo(options.hidden)) return nullptr;
  // Made only once video is up, since the destructor always releases a video reference.
  std::unique_ptr<GlWindow> w(new GlWindow());
  const char* driver = SDL_GetCurrentVideoDriver();
  w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen && !options.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // With msaa 4 this tries 4 samples, then none; with 0 the first failure ends the loop. The
  // window is rebuilt each time because its pixel format is fixed at creation.
  for (int msaa : {options.msaa, 0}) {
    AskForGl(msaa);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (w->window_) {
      w->context_ = SDL_GL_CreateContext(w->window_);
      if (w->context_) break;
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
    }
    if (msaa == 0) break;
  }
  if (!w->context_) {
    Log::Error("Video: cannot make an OpenGL 3.3 core context: {}", SDL_GetError());
    return nullptr;  // the destructor leaves video again
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The swap interval belongs to the current context, so this follows the call that makes it
  // current.
  w->SetVsync(options.vsync);
  int buffers = 0, samples = 0;
  if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) == 0 && buffers > 0 &&
      SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) == 0)
    w->samples_ = samples;
  if (options.msaa > 0)
    Log::Info("Video: {}", w->samples_ > 0 ? fmt::format("{} samples of multisampling", w->samples_)
                                           : std::string("no multisampling on this window"));
  return w;
}

// The context goes before its window, and video last. Either handle may be null after a failed
// Open.
GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }
void GlWindow::WindowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void GlWindow::Swap() { SDL_GL_SwapWindow(window_); }

void GlWindow::SetFullscreen(bool on) { SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

bool GlWindow::Fullscreen() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

int GlWindow::SetMultisampling(int samples) {
  // Any nonzero request gives the window's own count: with 4 samples, asking for 2, 8 or -1
  // returns 4, and 0 returns 0.
  const int use = samples > 0 || samples < 0 ? samples_ : 0;
  // The field starts at -1, which no result here equals, so the first call sets the GL state.
  // Repeated requests stop here and do not log again.
  if (use == multisampling_) return use;
  multisampling_ = use;
  if (use > 0) glEnable(GL_MULTISAMPLE);
  else glDisable(GL_MULTISAMPLE);
  if (samples > samples_)
    Log::Info("Video: anti-aliasing of {} samples asked for; the window has {}", samples, samples_);
  return use;
}

void GlWindow::SetVsync(bool on) {
  // Adaptive vsync first (a late frame tears instead of halving the rate), then plain vsync.
  if (!on) {
    SDL_GL_SetSwapInterval(0);
    return;
  }
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

}  // namespace platform::sdl
