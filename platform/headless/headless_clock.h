// The headless platform's clock: a fixed frame time, so the same seed and script replay a fight
// exactly. Runs a world for a number of frames or until a condition holds.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {
class World;
}  // namespace engine

namespace platform::headless {

class HeadlessClock {
 public:
  explicit HeadlessClock(float frameSeconds = 1.0f / 60.0f) : frameSeconds_(frameSeconds) {}

  float FrameSeconds() const { return frameSeconds_; }
  void SetFrameSeconds(float seconds) { frameSeconds_ = seconds; }

  // Runs `frames` frames.
  void Run(engine::World& world, int64_t frames) const;
  // Runs frames until the condition reads true after a frame, at most maxFrames. True if it held.
  bool RunUntil(engine::World& world, const std::function<bool()>& condition, int64_t maxFrames) const;

 private:
  float frameSeconds_;
};

}  // namespace platform::headless
