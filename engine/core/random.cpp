// xoroshiro128+ seeded through splitmix64; distributions by rejection where bias would show.
#include "engine/core/random.h"

namespace engine {
namespace {

// Seed expands one number into the 128-bit state through SplitMix, and each distribution draws
// from that state through NextU32. Rejection loops use a varying number of draws, so an added call
// shifts what later calls return.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
  s_[0] = SplitMix(seed);
  s_[1] = SplitMix(seed);
  // An all-zero state would yield zeros forever.
  if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

uint32_t Random::NextU32() {
  const uint64_t s0 = s_[0];
  uint64_t s1 = s_[1];
  const uint64_t result = s0 + s1;
  s1 ^= s0;
  s_[0] = Rotl(s0, 24) ^ s1 ^ (s1 << 16);
  s_[1] = Rotl(s1, 37);
  return uint32_t(result >> 32);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first, since max - min can overflow int. For a span of 10 the limit is 4294967290, so
  // the top six draws are retried.
  const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return int(int64_t(min) + int64_t(r % span));
}

// A float holds 24 bits exactly, so the largest draw gives exactly 1.
float Random::Value() { return float(NextU32() >> 8) / float((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
