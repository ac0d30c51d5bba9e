// Conversion of loaded or generated samples to the mix format.
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/audio/wav.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, const float* samples, int64_t frames,
                                                        int channels, int sampleRate) {
  if (!samples || frames <= 0 || (channels != 1 && channels != 2) || sampleRate <= 0) {
    Log::Error("Bad sound clip {}: {} frames, {} channels at {} Hz", name, frames, channels, sampleRate);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  auto at = [&](int64_t frame, int channel) {
    if (frame >= frames) return 0.0f;
    return samples[frame * channels + (channels == 2 ? channel : 0)];
  };
  if (sampleRate == kMixRate) {
    clip->frames_ = frames;
  } else {
    clip->frames_ = std::max<int64_t>(1, int64_t(std::llround(double(frames) * kMixRate / sampleRate)));
  }
  clip->samples_.resize(size_t(clip->frames_) * kMixChannels);
  const double step = double(sampleRate) / kMixRate;
  for (int64_t i = 0; i < clip->frames_; ++i) {
    const double source = double(i) * step;
    const int64_t i0 = int64_t(source);
    const float frac = float(source - double(i0));
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = at(i0, c), b = at(i0 + 1, c);
      clip->samples_[size_t(i) * kMixChannels + size_t(c)] = a + (b - a) * frac;
    }
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm(std::string name, const PcmData& pcm) {
  return FromSamples(std::move(name), pcm.samples.data(), pcm.Frames(), pcm.channels, pcm.sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::Load(Resources& resources, std::string_view path) {
  auto bytes = resources.ReadBytes(path);
  if (!bytes) return nullptr;
  auto pcm = ParseWav(bytes->data(), bytes->size(), path);
  if (!pcm) return nullptr;
  if (pcm->Frames() == 0) {
    Log::Error("Bad sound file {}: no samples", path);
    return nullptr;
  }
  return FromPcm(std::string(path), *pcm);
}

}  // namespace engine
