// Drawing a world without showing anything: a hidden GL window (SDL's offscreen driver when there
// is no display) and a target of a fixed size, read back and saved as PNG. Screenshot runs, the
// screenshot tests, the benchmark and the headless demo use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/gl_renderer.h"

namespace engine {
class World;
}  // namespace engine

namespace platform::sdl {

class GlWindow;

class OffscreenRenderer {
 public:
  // Null (logged) when no GL 3.3 core context can be had.
  static std::unique_ptr<OffscreenRenderer> Create(int width, int height);
  ~OffscreenRenderer();

  int Width() const;
  int Height() const;
  // Sizes the world's game view to the target (before its frames run).
  void Attach(engine::World& world);
  // Draws the world's latest frame description into the target, multisampled when the world's
  // Time::antiAliasing asks for it and the GL has multisampled targets (resolved into the target,
  // so ReadPixels sees the smoothed picture).
  void Draw(engine::World& world);
  // Samples of the last Draw (0: none).
  int Samples() const { return samples_; }
  // Waits until the GPU has finished drawing (for timing).
  void Finish();
  // What the last Draw produced: RGBA8, top row first.
  void ReadPixels(std::vector<uint8_t>& rgba);
  bool SavePng(const std::string& path);
  const DrawStats& Stats() const;

 private:
  OffscreenRenderer() = default;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<GlTarget> target_;
  // The multisampled colour and depth the frame is drawn into before the resolve.
  uint32_t msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int samples_ = 0;
  bool multisampleRefused_ = false;
  bool UseSamples(int samples);
  void ReleaseMultisample();
};

// RGBA8 pixels, top row first, as a PNG file. False (logged) when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// Runs `frames` frames of 1/60 s on the world drawn at width x height, draws the last one and
// writes it as a PNG. False (logged) when there is no GL or the file cannot be written.
bool RenderScreenshot(engine::World& world, int frames, int width, int height, const std::string& path);

}  // namespace platform::sdl
