// Fixed-step frame driving for the headless platform.
#include "platform/headless/headless_clock.h"

#include "engine/core/world.h"

namespace platform::headless {

using namespace engine;

// Steps a world by the same frame time on each frame, however long the frames really take.
void HeadlessClock::Run(World& world, int64_t frames) const {
  for (int64_t i = 0; i < frames; ++i) world.Frame(frameSeconds_);
}

// With maxFrames at 0 or below, no frame runs and the condition is not read.
bool HeadlessClock::RunUntil(World& world, const std::function<bool()>& condition, int64_t maxFrames) const {
  for (int64_t i = 0; i < maxFrames; ++i) {
    world.Frame(frameSeconds_);
    if (condition()) return true;
  }
  return false;
}

}  // namespace platform::headless
