// The mixer core: a pure function from voices to a block of interleaved stereo float samples. It
// resamples each voice by its step (the pitch: source frames per output frame) with linear
// interpolation, and moves each voice's gain towards its target over a few milliseconds so that
// volume changes and stops do not click. No allocation, no locks: the audio thread calls it.
#pragma once

#include <cstdint>

namespace engine {

struct MixVoice {
  const float* samples = nullptr;  // interleaved stereo at the mix rate
  int64_t frames = 0;
  double position = 0.0;                            // in source frames
  double step = 1.0;                                // source frames per output frame; 0 holds the voice silent
  float gainLeft = 1.0f, gainRight = 1.0f;          // targets
  float currentLeft = -1.0f, currentRight = -1.0f;  // where the ramp stands; negative: start at the target
  bool loop = false;
  bool finished = false;  // set when a voice that does not loop passes its end
};

// Output frames over which a gain change is ramped (5 ms at 48 kHz).
inline constexpr int kGainRampFrames = 240;

// Clears `out` (frames * 2 floats) and adds every unfinished voice into it, advancing positions.
// The sum is not clipped: the device does that after the mix.
void MixVoices(MixVoice* voices, int count, float* out, int frames);

// Decibels to a linear amplitude factor; -80 dB and below is silence.
float DecibelsToGain(float decibels);

}  // namespace engine
