// The command line of the game executable, parsed once in main and handed to a runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct Options {
  // Which runner.
  bool headless = false;
  bool demo = false;
  bool bot = false;
  // Headless play.
  uint64_t seed = 20261223;
  std::string scene;    // empty: the game's first scene
  int64_t frames = -1;  // -1: until the script ends (or forever without one, capped)
  std::string script;
  std::string ads = "grant";          // grant | deny | FILE
  std::vector<std::string> ab;        // NAME=GROUP
  std::vector<std::string> settings;  // NAME=VALUE
  std::string dataDir;                // empty: the per-user data folder
  bool throwawaySave = false;         // the save in dataDir is not kept: its writes do not wait for the disk
  std::string trace;
  std::string dumpState;
  std::string screenshot;
  float botSkill = 0.8f;
  // A balancing run's record (app/balance_recorder.h): its rows file and when the run is over.
  std::string record;
  int untilLevel = 0;
  int maxRounds = 0;
  // The balancing simulator (app/simulator.h): many such runs side by side, and their report.
  bool simulate = false;
  std::vector<float> skills = {0.1f, 0.5f, 0.9f};
  int seeds = 20;
  int jobs = 0;  // 0: one per core
  std::string out = "simulation";
  // Window.
  bool fullscreen = false;
  bool windowed = false;
  std::string size;        // WxH
  std::string safeArea;    // "top,bottom" pixels of simulated notch
  std::string contentDir;  // empty: the build's content folder
};

}  // namespace app
