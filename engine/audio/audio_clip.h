// Sound clips: immutable sample buffers already in the mix format (48 kHz, stereo, float), so the
// mixer only ever resamples for pitch. Loaded from WAV files under content/ or made by code.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;
struct PcmData;

inline constexpr int kMixRate = 48000;  // frames per second of every clip and of the mix
inline constexpr int kMixChannels = 2;  // interleaved left, right

class AudioClip {
 public:
  // Converts samples of any rate, mono or stereo, to the mix format (linear interpolation; mono is
  // copied to both channels). Null, logged, when the buffer is empty or its layout is wrong.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, const float* samples, int64_t frames,
                                                      int channels, int sampleRate);
  static std::shared_ptr<const AudioClip> FromPcm(std::string name, const PcmData& pcm);
  // When a loaded clip's samples are converted to the mix format: at once, or the first time they
  // are asked for (a device that only records what plays needs the clip's length alone).
  enum class Conversion { AtLoad, OnFirstUse };
  // A WAV file under the content folder. Null, logged, when missing or unreadable (checked at load
  // either way).
  static std::shared_ptr<const AudioClip> Load(Resources& resources, std::string_view path,
                                               Conversion conversion = Conversion::AtLoad);

  // The content path it was loaded from, or the name code gave it.
  const std::string& Name() const { return name_; }
  int64_t Frames() const { return frames_; }
  float LengthSeconds() const { return float(double(frames_) / kMixRate); }
  // Interleaved stereo frames at kMixRate (a clip loaded with OnFirstUse converts them now).
  const float* Samples() const;

 private:
  AudioClip() = default;
  std::string name_;
  int64_t frames_ = 0;
  mutable std::vector<float> samples_;
  // A clip converted on first use keeps its file's samples until then.
  mutable std::once_flag converted_;
  mutable std::vector<float> source_;
  int sourceChannels_ = 0;
  int sourceRate_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
