// Frame time as the game reads it. Scaled time is real frame time times the time scale (capped by
// maximumDeltaTime); the fixed physics step follows fixedDeltaTime and an accumulator of scaled time.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0.0f;          // scaled seconds of this frame (fixedDeltaTime inside a physics step)
  float unscaledDeltaTime = 0.0f;  // real seconds of this frame
  double time = 0.0;               // scaled seconds since start
  double unscaledTime = 0.0;       // real seconds since start, as of this frame
  double realtimeSinceStartup = 0.0;
  double fixedTime = 0.0;        // scaled seconds of physics steps run
  float timeScale = 1.0f;        // 0 freezes scaled time; real-time waits and tweens go on
  float fixedDeltaTime = 0.02f;  // seconds per physics step
  float maximumDeltaTime = 1.0f / 3.0f;
  int maxFixedStepsPerFrame = 8;  // guards against a spiral after a long frame
  int64_t frameCount = 0;
  int targetFrameRate = -1;  // -1: the platform default (vsync); a backend paces to it
  // MSAA samples asked of the renderer (0, 2, 4, 8); -1: the platform default (the window keeps the
  // samples it was opened with, offscreen targets draw without)
  int antiAliasing = -1;
  bool inFixedStep = false;
  // The game is paused: frames go on running with no time passing, scaled or real, so the fight,
  // its routines and its tweens stand still while input and the interface still answer.
  bool paused = false;
  // Something covers the game as a phone's full-screen advertisement does, which stops the game
  // under it: no time passes for the game, as while paused, but wallDeltaTime goes on for what
  // covers it.
  bool suspended = false;
  float wallDeltaTime = 0.0f;  // real seconds of this frame, suspended or not (0 while paused)
};

}  // namespace engine
