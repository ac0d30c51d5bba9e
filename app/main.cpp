// The game executable: parses the command line and hands over to the desktop or headless runner.
// Exit codes: 0 normal end, 2 refused command line or script, 3 a script wait timed out.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "app/headless_runner.h"
#include "app/options.h"
#include "engine/core/log.h"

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
  CLI::App cli{"Brio Brawl: a 3D fighting game. Without options it opens the game window."};
  cli.set_version_flag("--version", std::string("brawl ") + BRIO_VERSION);
  cli.add_flag("--headless", o.headless, "Run the same game without a window (fixed frame time, seeded)");
  cli.add_flag("--demo", o.demo, "Headless demo: the bot fights the computer, with a commentary line per happening");
  cli.add_flag("--bot", o.bot, "Let the bot play the player's side");
  cli.add_option("--bot-skill", o.botSkill, "The bot's skill, 0 (clumsy) to 1 (sharp)")->check(CLI::Range(0.0f, 1.0f));
  cli.add_option("--seed", o.seed, "Random seed (default fixed)");
  cli.add_option("--scene", o.scene, "Scene to start in (default the game's first scene)");
  cli.add_option("--frames", o.frames, "Run this many frames (headless)")->check(CLI::PositiveNumber);
  cli.add_option("--script", o.script, "Play a script of touches, buttons and keys (headless); see docs/headless.md");
  cli.add_option("--ads", o.ads, "Rewarded advertisements: grant, deny, or a file of scripted answers");
  cli.add_option("--ab", o.ab, "Force an A/B group, NAME=GROUP (repeatable)");
  cli.add_option("--setting", o.settings, "Set a tunable, NAME=VALUE (repeatable; headless), e.g. BeginScene=2");
  cli.add_option("--data-dir", o.dataDir, "Save folder (store, log, analytics)");
  cli.add_option("--trace", o.trace, "Write a JSON-lines trace of everything that happened");
  cli.add_option("--dump-state", o.dumpState, "At exit, write the store and the fighters' state as JSON");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG after the last frame");
  cli.add_option("--content", o.contentDir, "Content folder (default the build's)");
  cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  cli.add_flag("--windowed", o.windowed, "Open the window in a window (default)");
  cli.add_option("--size", o.size, "Window size WxH (default 540x960)");
  cli.add_option("--safe-area", o.safeArea, "Simulate a notch: TOP,BOTTOM insets in pixels");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  for (const std::string& ab : o.ab) {
    if (ab.find('=') == std::string::npos) {
      std::fprintf(stderr, "--ab expects NAME=GROUP, got \"%s\"\n", ab.c_str());
      return 2;
    }
  }
  if (o.demo || o.headless) return app::RunHeadless(o);
  if (!HasDisplay()) {
    std::printf("No display found (DISPLAY and WAYLAND_DISPLAY are unset): running the headless demo instead.\n");
    o.demo = true;
    return app::RunHeadless(o);
  }
  return app::RunDesktop(o);
}
