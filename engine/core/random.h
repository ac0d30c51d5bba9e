// Seedable random numbers with our own distributions, so a seed reproduces a fight on every
// platform and standard library. Integer draws are over a half-open range, float draws over a
// closed one.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);

  // Uniform integer in [min, max); returns min when max <= min.
  int Range(int min, int max);
  // Uniform float in [min, max].
  float Range(float min, float max);
  // Uniform float in [0, 1].
  float Value();
  Vec3 InsideUnitSphere();
  Vec2 InsideUnitCircle();
  uint32_t NextU32();

 private:
  uint64_t s_[2] = {0, 0};
};

}  // namespace engine
