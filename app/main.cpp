// The game executable: parses the command line and hands over to the desktop or headless runner.
// Exit codes (app/command_line.h, docs/headless.md): 0 normal end, 1 the game could not start, 2 a
// refused command line, script or answers file, 3 a script wait timed out.
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/options.h"
#include "app/simulator.h"

namespace {

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (w && *w) || (driver && *driver);
}

}  // namespace

int main(int argc, char** argv) {
  app::Options o;
  if (const std::optional<int> code = app::ParseCommandLine(argc, argv, o)) return *code;
  if (o.simulate) return app::RunSimulation(o, argv[0]);
  if (o.demo || o.headless) return app::RunHeadless(o);
  if (!HasDisplay()) {
    std::printf("No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo instead.\n");
    o.demo = true;
    return app::RunHeadless(o);
  }
  return app::RunDesktop(o);
}
