// Event passes over a clip's time line (included by clip.h).
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

template <class Fire>
bool ForEachEventBetween(const AnimationClip& clip, double a, double b, bool includeStart, Fire&& fire) {
  if (clip.events.empty() || b < a) return true;
  const double len = double(clip.length);
  auto inPass = [&](double x) { return (includeStart ? x >= a : x > a) && x <= b; };
  if (!clip.loop) {
    for (const auto& e : clip.events)
      if (inPass(std::min(double(e.time) / len, 1.0)) && !fire(e)) return false;
    return true;
  }
  // Looping: the event at time t of cycle k happens at normalized time k + t / length, so an event
  // at the very end of one cycle and one at the start of the next share a moment but are distinct.
  // Walk the cycles the pass touches; a frame is never longer than a third of a second, so the cap
  // only guards against broken data.
  constexpr double kMaxCycles = 64.0;
  const double first = std::max(0.0, std::floor(a) - 1.0);
  const double last = std::min(std::floor(b), first + kMaxCycles);
  for (double k = first; k <= last; k += 1.0)
    for (const auto& e : clip.events)
      if (inPass(k + double(e.time) / len) && !fire(e)) return false;
  return true;
}

}  // namespace engine
