// The game executable: parses the command line and hands over to the desktop or headless runner.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  CLI::App app{"Brio Brawl: a 3D fighting game"};
  bool version = false;
  bool demo = false;
  app.add_flag("--version", version, "Print the version and exit");
  app.add_flag("--demo", demo, "Run the headless demo: the bot fights the computer, with commentary");
  CLI11_PARSE(app, argc, argv);
  if (version) {
    std::printf("brawl %s\n", BRIO_VERSION);
    return 0;
  }
  engine::Log::Info("The game is not assembled yet");
  return 0;
}
