// Conversion of loaded or generated samples to the mix format.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/wav.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Converts sample buffers to stereo at the mix rate, either when a clip is made or on the first
// call to Samples. The length in mix frames is worked out up front in both cases, so it is known
// before any conversion. A deferred clip holds its file's samples, channel count and rate until
// Samples resamples them once and drops them.
int64_t MixFrames(int64_t frames, int sampleRate) {
  if (sampleRate == kMixRate) return frames;
  // 22050 frames at 44100 Hz become 24000. The floor of 1 matters for tiny clips: one frame at
  // 192000 Hz would round from 0.25 to 0.
  return std::max<int64_t>(1, int64_t(std::llround(double(frames) * kMixRate / sampleRate)));
}

// `frames` source frames of `channels` at `sampleRate` to `mixFrames` interleaved stereo frames at
// kMixRate (linear interpolation; mono to both channels).
void Resample(const float* samples, int64_t frames, int channels, int sampleRate, int64_t mixFrames,
              std::vector<float>& out) {
  // Past the last frame the source reads as silence, so the final interpolation needs no bounds
  // check by the caller. Mono ignores the channel and gives both sides the same sample.
  auto at = [&](int64_t frame, int channel) {
    if (frame >= frames) return 0.0f;
    return samples[frame * channels + (channels == 2 ? channel : 0)];
  };
  out.resize(size_t(mixFrames) * kMixChannels);
  const double step = double(sampleRate) / kMixRate;
  for (int64_t i = 0; i < mixFrames; ++i) {
    // Computed from i rather than accumulated, so rounding does not build up. At 24000 Hz the step
    // is 0.5, and output frame 3 lies halfway between source frames 1 and 2.
    const double source = double(i) * step;
    const int64_t i0 = int64_t(source);
    const float frac = float(source - double(i0));
    for (int c = 0; c < kMixChannels; ++c) {
      const float a = at(i0, c), b = at(i0 + 1, c);
      out[size_t(i) * kMixChannels + size_t(c)] = a + (b - a) * frac;
    }
  }
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, const float* samples, int64_t frames,
                                                        int channels, int sampleRate) {
  if (!samples || frames <= 0 || (channels != 1 && channels != 2) || sampleRate <= 0) {
    Log::Error("Bad sound clip {}: {} frames, {} channels at {} Hz", name, frames, channels, sampleRate);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->frames_ = MixFrames(frames, sampleRate);
  Resample(samples, frames, channels, sampleRate, clip->frames_, clip->samples_);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm(std::string name, const PcmData& pcm) {
  return FromSamples(std::move(name), pcm.samples.data(), pcm.Frames(), pcm.channels, pcm.sampleRate);
}

std::shared_ptr<const AudioClip> AudioClip::Load(Resources& resources, std::string_view path, Conversion conversion) {
  auto bytes = resources.ReadBytes(path);
  if (!bytes) return nullptr;
  auto pcm = ParseWav(bytes->data(), bytes->size(), path);
  if (!pcm) return nullptr;
  if (pcm->Frames() == 0) {
    Log::Error("Bad sound file {}: no samples", path);
    return nullptr;
  }
  // Unsupported layouts go to FromPcm even when conversion is deferred, because its checks log and
  // refuse them; the deferred path divides by both the rate and the channel count.
  if (conversion == Conversion::AtLoad || (pcm->channels != 1 && pcm->channels != 2) || pcm->sampleRate <= 0)
    return FromPcm(std::string(path), *pcm);
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::string(path);
  clip->frames_ = MixFrames(pcm->Frames(), pcm->sampleRate);
  clip->sourceChannels_ = pcm->channels;
  clip->sourceRate_ = pcm->sampleRate;
  clip->source_ = std::move(pcm->samples);
  return clip;
}

const float* AudioClip::Samples() const {
  // Concurrent first callers wait here until one of them has finished converting.
  std::call_once(converted_, [this] {
    // Empty for a clip converted when it was made: samples_ is already filled and must stay as it
    // is.
    if (source_.empty()) return;
    Resample(source_.data(), int64_t(source_.size()) / sourceChannels_, sourceChannels_, sourceRate_, frames_,
             samples_);
    // Swapping with a temporary releases the memory, which clear() would keep as capacity.
    std::vector<float>().swap(source_);
  });
  return samples_.data();
}

}  // namespace engine
