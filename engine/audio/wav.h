// The RIFF/WAVE codec of the engine's sound files: reading 8, 16, 24 and 32-bit integer PCM and 32 or
// 64-bit float, mono or stereo (wider files keep their first two channels), at any rate; and writing
// 16-bit PCM, which is what the content generators commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Samples as they are in the file, converted to float in [-1, 1] and interleaved by channel.
struct PcmData {
  int sampleRate = 0;
  int channels = 0;            // 1 or 2
  std::vector<float> samples;  // frames * channels
  int64_t Frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
};

// Parses a whole WAV file. A file that is not a WAV file, or whose format this engine does not
// read, gives nothing and a log line naming `name` and the reason. A data chunk cut short by the end
// of the file keeps the whole frames that are there, with a warning.
std::optional<PcmData> ParseWav(const unsigned char* bytes, size_t size, std::string_view name);

// A 16-bit PCM WAV file of the given samples (clamped to [-1, 1], rounded to nearest).
std::vector<unsigned char> EncodeWav16(const PcmData& pcm);

}  // namespace engine
