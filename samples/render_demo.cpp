// The renderer's showroom: loads content/scenes/RenderDemo.json (primitives and a hull, lit, unlit,
// emissive and see-through materials, the sky gradient, fog, two fighters built from limbs on their
// bones, blob shadows, particles, a portrait camera drawing into a render target, a hidden layer,
// and an interface with bars, fills, sprites, outlined texts and a faded group) and shows it in the
// desktop window, or renders it offscreen to a PNG where there is no display.
//
//   render_demo                         the window (F1 overlay, F11 full screen, F12 screenshot)
//   render_demo --offscreen out.png     a 540 x 960 picture after 30 frames, no display needed
#include <CLI/CLI.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/offscreen.h"

int main(int argc, char** argv) {
  CLI::App cli{"The renderer's demo scene"};
  std::string offscreen, scene = "RenderDemo";
  int width = 540, height = 960, frames = 30;
  bool overlay = false;
  cli.add_option("--offscreen", offscreen, "Render to this PNG without a window");
  cli.add_option("--width", width, "Offscreen width")->check(CLI::Range(16, 8192));
  cli.add_option("--height", height, "Offscreen height")->check(CLI::Range(16, 8192));
  cli.add_option("--frames", frames, "Frames to run before the offscreen picture")->check(CLI::Range(1, 100000));
  cli.add_option("--scene", scene, "Scene to show");
  cli.add_flag("--overlay", overlay, "Open with the debug overlay shown");
  CLI11_PARSE(cli, argc, argv);

  if (!offscreen.empty()) {
    engine::World world;
    if (!world.LoadSceneNow(scene)) return 1;
    return platform::sdl::RenderScreenshot(world, frames, width, height, offscreen) ? 0 : 1;
  }
  platform::sdl::DesktopOptions options;
  options.title = "Brio Brawl: render demo";
  options.showOverlay = overlay;
  return platform::sdl::RunDesktop(options, [&](engine::World& world) { return world.LoadSceneNow(scene); });
}
