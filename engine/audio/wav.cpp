// WAV reading and writing. Chunks may come in any order; unknown chunks (LIST, fact, cue) are skipped.
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

// Converts the bytes of a RIFF/WAVE file into interleaved float samples, and float samples back
// into 16-bit PCM bytes. ParseWav walks the chunk list, has ReadFormat check the format chunk, and
// notes where the sample data lies. It converts only after the walk, so data may stand before its
// format. ReadFormat turns away the bit depths ReadSample has no branch for, which is why
// ReadSample reports no errors. Integers are built from single bytes, low byte first, so neither
// alignment nor the host's byte order matters to them.
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

enum class Encoding { Int, Float };

struct Format {
  Encoding encoding = Encoding::Int;
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;        // bits per sample as stored (the container)
  int blockAlign = 0;  // bytes per frame
};

// Relies on ReadFormat's limits: the fall-through of the float half means 64 bits, and the default
// case means 32-bit integers. NaN and infinite samples become 0, so they cannot spread through the
// mix.
float ReadSample(const unsigned char* p, const Format& f) {
  if (f.encoding == Encoding::Float) {
    if (f.bits == 32) {
      float v;
      // Copied rather than cast, because a sample in the file's bytes need not be aligned for a
      // float.
      std::memcpy(&v, p, 4);
      return std::isfinite(v) ? v : 0.0f;
    }
    double v;
    std::memcpy(&v, p, 8);
    return std::isfinite(v) ? float(v) : 0.0f;
  }
  switch (f.bits) {
    case 8:
      return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16:
      return float(int16_t(U16(p))) / 32768.0f;
    case 24: {
      // The three bytes fill the top of the word so that the shift back down copies the sign.
      // Bytes 00 00 80 become 0x80000000, then -8388608, which gives exactly -1.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default:
      // A double holds every 32-bit integer exactly, so rounding happens once, in the cast to
      // float.
      return float(double(int32_t(U32(p))) / 2147483648.0);
  }
}

bool Refuse(std::string_view name, std::string_view reason) {
  Log::Error("Bad sound file {}: {}", name, reason);
  return false;
}

// Reads at fixed offsets, so the caller must have checked that `size` bytes are really there. On
// failure `f` may be partly filled and must not be used.
bool ReadFormat(const unsigned char* p, uint32_t size, std::string_view name, Format& f) {
  if (size < 16) return Refuse(name, "format chunk too short");
  uint16_t tag = U16(p);
  f.channels = U16(p + 2);
  f.sampleRate = int(U32(p + 4));
  f.blockAlign = U16(p + 12);
  f.bits = U16(p + 14);
  if (tag == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real tag opens the sub-format GUID
    if (size < 40) return Refuse(name, "extensible format chunk too short");
    tag = U16(p + 24);
  }
  if (tag == 1) {
    f.encoding = Encoding::Int;
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
      return Refuse(name, fmt::format("{}-bit PCM is not supported", f.bits));
  } else if (tag == 3) {
    f.encoding = Encoding::Float;
    if (f.bits != 32 && f.bits != 64) return Refuse(name, fmt::format("{}-bit float is not supported", f.bits));
  } else {
    return Refuse(name, fmt::format("compressed format {} is not supported (use PCM or float)", tag));
  }
  if (f.channels < 1) return Refuse(name, "no channels");
  // A stored rate above the int range turns negative in the cast and is caught by the lower limit.
  if (f.sampleRate < 1000 || f.sampleRate > 384000) return Refuse(name, fmt::format("sample rate {} Hz", f.sampleRate));
  // For 24-bit stereo this is 2 * 3 = 6 bytes. Raising blockAlign to at least this keeps each
  // channel's sample inside its frame and the divisor in ParseWav above zero. A larger stored
  // value stays, and the extra bytes are stepped over.
  const int frameBytes = f.channels * (f.bits / 8);
  if (f.blockAlign < frameBytes) f.blockAlign = frameBytes;  // some writers leave it zero
  return true;
}

}  // namespace

std::optional<PcmData> ParseWav(const unsigned char* bytes, size_t size, std::string_view name) {
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    Refuse(name, "not a RIFF/WAVE file");
    return std::nullopt;
  }
  Format format;
  bool haveFormat = false;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  bool truncated = false;
  size_t at = 12;
  // A chunk header takes 8 bytes; this test also keeps `available` from wrapping below zero.
  while (at + 8 <= size) {
    const unsigned char* chunk = bytes + at;
    const uint32_t chunkSize = U32(chunk + 4);
    const size_t available = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize > available) {
        Refuse(name, "format chunk cut short");
        return std::nullopt;
      }
      if (!ReadFormat(chunk + 8, chunkSize, name, format)) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
      // The first data chunk wins. Its size is cut to what the buffer holds, so the later reads
      // stay inside it.
      data = chunk + 8;
      dataSize = std::min<size_t>(chunkSize, available);
      truncated = chunkSize > available;
    }
    if (chunkSize > available) break;
    // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size_t(chunkSize) + (chunkSize & 1u);  // chunks are padded to an even size
  }
  if (!haveFormat) {
    Refuse(name, "no format chunk");
    return std::nullopt;
  }
  if (!data) {
    Refuse(name, "no data chunk");
    return std::nullopt;
  }
  // The division drops an incomplete last frame: 10 bytes at 4 per frame give 2 frames.
  const int64_t frames = int64_t(dataSize / size_t(format.blockAlign));
  if (truncated) Log::Warning("Sound file {} is cut short: keeping its first {} frames", name, frames);
  if (format.channels > 2) Log::Info("Sound file {} has {} channels: playing the first two", name, format.channels);

  PcmData pcm;
  pcm.sampleRate = format.sampleRate;
  pcm.channels = std::min(format.channels, 2);
  pcm.samples.resize(size_t(frames) * size_t(pcm.channels));
  const int sampleBytes = format.bits / 8;
  for (int64_t i = 0; i < frames; ++i) {
    // Frames are blockAlign apart but channels sampleBytes apart. With six 16-bit channels, frames
    // start every 12 bytes and only offsets 0 and 2 are read.
    const unsigned char* frame = data + size_t(i) * size_t(format.blockAlign);
    for (int c = 0; c < pcm.channels; ++c)
      pcm.samples[size_t(i) * size_t(pcm.channels) + size_t(c)] = ReadSample(frame + c * sampleBytes, format);
  }
  return pcm;
}

std::vector<unsigned char> EncodeWav16(const PcmData& pcm) {
  const uint32_t dataBytes = uint32_t(pcm.samples.size() * 2);
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back((unsigned char)(v & 0xFF));
    out.push_back((unsigned char)(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(uint16_t(pcm.channels));
  put32(uint32_t(pcm.sampleRate));
  put32(uint32_t(pcm.sampleRate * pcm.channels * 2));
  put16(uint16_t(pcm.channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (float s : pcm.samples) {
    const float c = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps +1 within int16_t, and 0.5 becomes 16384. ReadSample divides by
    // 32768, so full scale reads back as about 0.99997.
    put16(uint16_t(int16_t(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace engine
