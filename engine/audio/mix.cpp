// The mixer core (see mix.h).
#include "engine/audio/mix.h"

#include <cmath>
#include <cstring>

namespace engine {

float DecibelsToGain(float decibels) {
  // Above the cutoff, 20 dB is a factor of 10: -20 dB gives 0.1 and +20 dB gives 10.
  if (!(decibels > -80.0f)) return 0.0f;  // also catches NaN
  return std::pow(10.0f, decibels / 20.0f);
}

namespace {

void MixOne(MixVoice& v, float* out, int frames) {
  // A voice not yet mixed starts straight at its target gain, with no fade-in.
  if (v.currentLeft < 0.0f) v.currentLeft = v.gainLeft;
  if (v.currentRight < 0.0f) v.currentRight = v.gainRight;
  if (v.step <= 0.0) return;  // held: keeps its place, plays nothing
  // The step is worked out from the gain still to cover at the start of this block.
  const float rampL = (v.gainLeft - v.currentLeft) / kGainRampFrames;
  const float rampR = (v.gainRight - v.currentRight) / kGainRampFrames;
  const double length = double(v.frames);
  for (int i = 0; i < frames; ++i) {
    if (v.position >= length) {
      if (!v.loop) {
        v.finished = true;
        return;
      }
      // Fmod rather than one subtraction, because a large step can pass a short clip's end more
      // than once.
      v.position = std::fmod(v.position, length);
    }
    const int64_t i0 = int64_t(v.position);
    const float frac = float(v.position - double(i0));
    // The sample after the last is silence, or the first again on a loop.
    const int64_t i1 = i0 + 1 < v.frames ? i0 + 1 : (v.loop ? 0 : -1);
    const float* a = v.samples + i0 * 2;
    const float l1 = i1 >= 0 ? v.samples[i1 * 2] : 0.0f;
    const float r1 = i1 >= 0 ? v.samples[i1 * 2 + 1] : 0.0f;
    // Position 2.25 reads frame 2 and adds a quarter of the difference to frame 3.
    const float left = a[0] + (l1 - a[0]) * frac;
    const float right = a[1] + (r1 - a[1]) * frac;
    if (v.currentLeft != v.gainLeft) {
      v.currentLeft += rampL;
      // True once the ramp has passed its target in either direction, so rounding can't carry the
      // gain beyond it.
      if ((rampL > 0.0f) == (v.currentLeft > v.gainLeft)) v.currentLeft = v.gainLeft;
    }
    if (v.currentRight != v.gainRight) {
      v.currentRight += rampR;
      if ((rampR > 0.0f) == (v.currentRight > v.gainRight)) v.currentRight = v.gainRight;
    }
    out[i * 2] += left * v.currentLeft;
    out[i * 2 + 1] += right * v.currentRight;
    v.position += v.step;
  }
  // Catches a voice whose last step reached the end exactly as the block ran out.
  if (!v.loop && v.position >= length) v.finished = true;
}

}  // namespace

void MixVoices(MixVoice* voices, int count, float* out, int frames) {
  // Voices add into the buffer, so it must be cleared first; with no voices the result is silence.
  std::memset(out, 0, sizeof(float) * size_t(frames) * 2);
  for (int i = 0; i < count; ++i) {
    MixVoice& v = voices[i];
    // Skipping empty clips also keeps MixOne from reading a missing first frame or wrapping by a
    // zero length.
    if (v.finished || !v.samples || v.frames <= 0) continue;
    MixOne(v, out, frames);
  }
}

}  // namespace engine
