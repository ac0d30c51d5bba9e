// WAV reading: the formats we read, files that are bad in the ways real files are, and loading
// through the content folder with the clip cache.
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// Builds WAV files byte by byte in memory, parses them and compares samples, log lines and clips
// with expected values. The Put helpers write little-endian fields, from which format and data
// chunks are made and then joined under one RIFF header. Later tests start from PcmData and
// EncodeWav16 instead, and some write the bytes into a temporary content folder so that loading
// goes through the disk. Where log lines are checked, the LogCapture is created before the call
// that logs.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back((unsigned char)(v & 0xFF));
  b.push_back((unsigned char)(v >> 8));
}
// The default for declared means the true body size; another value is written as given, so a chunk
// can claim more bytes than it holds. The padding byte after an odd body is not counted in the
// size: a 5-byte body declares 5 and takes up 6.
void Chunk(Bytes& b, const char* id, const Bytes& body, uint32_t declared = 0xFFFFFFFF) {
  b.insert(b.end(), id, id + 4);
  Put32(b, declared == 0xFFFFFFFF ? uint32_t(body.size()) : declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}
// The plain form is 16 bytes. For 48000 Hz, 2 channels and 16 bits it holds 192000 bytes per
// second and 4 bytes per frame. The extensible form is 40 bytes: 0xFFFE takes the tag's usual
// place, and the real tag moves to the start of the sub-format field near the end.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
  Bytes f;
  Put16(f, extensible ? 0xFFFE : tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * bits / 8);
  Put16(f, uint16_t(channels * bits / 8));
  Put16(f, bits);
  if (extensible) {
    // The size of the extension after this field: 2 + 4 + 2 + 14 = 22 bytes.
    Put16(f, 22);
    Put16(f, bits);
    Put32(f, 3);  // channel mask
    Put16(f, tag);
    const unsigned char rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    f.insert(f.end(), rest, rest + 14);
  }
  return f;
}
Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
  Bytes body;
  for (const auto& [id, c] : chunks) Chunk(body, id, c);
  Bytes out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8-byte header but counts the four letters WAVE, hence the 4.
  Put32(out, uint32_t(4 + body.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
Bytes Int16s(std::initializer_list<int16_t> v) {
  Bytes b;
  for (int16_t s : v) Put16(b, uint16_t(s));
  return b;
}
Bytes Floats(std::initializer_list<float> v) {
  Bytes b(v.size() * 4);
  std::memcpy(b.data(), std::data(v), b.size());
  return b;
}

// The expected result for one file. channels is what the parser returns, which can be fewer than
// the file declares, and samples are interleaved by that count.
struct GoodCase {
  const char* name;
  Bytes file;
  int rate, channels;
  std::vector<float> samples;
};

// Integer samples are expected as value / 2^(bits - 1): 16384 / 32768 is 0.5 in 16-bit, and the
// 24-bit bytes 00 00 40 are 0x400000 / 2^23, also 0.5. 8-bit data is centred on 128 first, so 255
// gives 127 / 128.
TEST(Wav, ReadsEveryFormatWeShipOrAccept) {
  const GoodCase cases[] = {
      {"16-bit mono",
       Riff({{"fmt ", Fmt(1, 1, 48000, 16)}, {"data", Int16s({0, 16384, -32768, 32767})}}),
       48000,
       1,
       {0.0f, 0.5f, -1.0f, 32767.0f / 32768}},
      {"8-bit stereo is unsigned",
       Riff({{"fmt ", Fmt(1, 2, 22050, 8)}, {"data", Bytes{128, 255, 0, 192}}}),
       22050,
       2,
       {0.0f, 127.0f / 128, -1.0f, 0.5f}},
      {"24-bit mono",
       Riff({{"fmt ", Fmt(1, 1, 44100, 24)}, {"data", Bytes{0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}}}),
       44100,
       1,
       {0.5f, -0.5f}},
      {"float stereo",
       Riff({{"fmt ", Fmt(3, 2, 96000, 32)}, {"data", Floats({0.25f, -0.75f})}}),
       96000,
       2,
       {0.25f, -0.75f}},
      {"extensible 16-bit",
       Riff({{"fmt ", Fmt(1, 2, 48000, 16, true)}, {"data", Int16s({-16384, 8192})}}),
       48000,
       2,
       {-0.5f, 0.25f}},
      {"other chunks first, odd sizes padded",
       Riff({{"LIST", Bytes{'I', 'N', 'F', 'O', 'x'}}, {"fmt ", Fmt(1, 1, 8000, 16)}, {"data", Int16s({8192})}}),
       8000,
       1,
       {0.25f}},
      {"six channels keep the first two",
       Riff({{"fmt ", Fmt(1, 6, 48000, 16)}, {"data", Int16s({16384, -16384, 1, 2, 3, 4})}}),
       48000,
       2,
       {0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pcm = ParseWav(c.file.data(), c.file.size(), c.name);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, c.rate);
    EXPECT_EQ(pcm->channels, c.channels);
    // An ASSERT, because the loop below indexes both vectors by the expected size.
    ASSERT_EQ(pcm->samples.size(), c.samples.size());
    for (size_t i = 0; i < c.samples.size(); ++i) EXPECT_NEAR(pcm->samples[i], c.samples[i], 1e-6f) << i;
  }
}

TEST(Wav, BadFilesAreLoggedAndRefusedAndACutDataChunkKeepsItsWholeFrames) {
  const Bytes good = Riff({{"fmt ", Fmt(1, 1, 48000, 16)}, {"data", Int16s({1, 2, 3, 4})}});
  // 30 bytes are the 12-byte file header, the 8-byte chunk header and only 10 of the 16 format
  // bytes.
  Bytes cutInFormat(good.begin(), good.begin() + 30);
  Bytes wrongMagic = good;
  wrongMagic[0] = 'X';
  Bytes notWave = good;
  // Offset 8 is the form type, after the RIFF letters and the size.
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  Bytes badFmt = Fmt(1, 1, 48000, 16);
  // Riff declares these 12 bytes correctly, so the chunk is whole but too small, unlike the one
  // cut off by the end of the file.
  badFmt.resize(12);
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } bad[] = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"wrong magic", wrongMagic, "not a RIFF/WAVE file"},
      {"another RIFF kind", notWave, "not a RIFF/WAVE file"},
      {"cut inside the format chunk", cutInFormat, "format chunk cut short"},
      {"no format", Riff({{"data", Int16s({1, 2})}}), "no format chunk"},
      {"no data", Riff({{"fmt ", Fmt(1, 1, 48000, 16)}}), "no data chunk"},
      {"format too short", Riff({{"fmt ", badFmt}, {"data", Int16s({1})}}), "format chunk too short"},
      {"compressed", Riff({{"fmt ", Fmt(2, 1, 48000, 4)}, {"data", Int16s({1})}}), "compressed format 2"},
      {"12-bit", Riff({{"fmt ", Fmt(1, 1, 48000, 12)}, {"data", Int16s({1})}}), "12-bit PCM"},
      {"no channels", Riff({{"fmt ", Fmt(1, 0, 48000, 16)}, {"data", Int16s({1})}}), "no channels"},
      {"rate zero", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", Int16s({1})}}), "sample rate 0"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(ParseWav(c.file.data(), c.file.size(), c.name));
    EXPECT_TRUE(log.Contains(std::string("Bad sound file ") + c.name + ": " + c.reason)) << log.All();
  }

  // The data chunk claims 8 bytes but the file ends after 5: two whole frames remain.
  Bytes cut = Riff({{"fmt ", Fmt(1, 1, 48000, 16)}});
  // Five bytes are two 16-bit samples, 0x4000 and 0xC000, and one stray byte. The RIFF size was
  // written before this chunk was added, so the samples are only found if the reader goes by the
  // buffer's length.
  Chunk(cut, "data", Bytes{0x00, 0x40, 0x00, 0xC0, 0x11}, 8);
  cut.pop_back();  // no padding byte at a cut
  LogCapture log;
  auto pcm = ParseWav(cut.data(), cut.size(), "cut.wav");
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->Frames(), 2);
  EXPECT_NEAR(pcm->samples[1], -0.5f, 1e-6f);
  EXPECT_TRUE(log.Contains("cut.wav is cut short: keeping its first 2 frames"));
}

TEST(Wav, SixteenBitRoundTripAndConversionToTheMixFormat) {
  PcmData pcm;
  pcm.sampleRate = 24000;
  pcm.channels = 1;
  pcm.samples = {0.0f, 0.5f, 1.0f, -1.5f};  // the last is clamped on writing
  const Bytes file = EncodeWav16(pcm);
  auto back = ParseWav(file.data(), file.size(), "round trip");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 24000);
  ASSERT_EQ(back->samples.size(), 4u);
  // The tolerance is one 16-bit step, since encoding rounds to whole sample values.
  EXPECT_NEAR(back->samples[1], 0.5f, 1.0f / 32767);
  EXPECT_NEAR(back->samples[3], -1.0f, 1.0f / 32767);

  // 24 kHz mono becomes 48 kHz stereo: twice the frames, halfway samples interpolated, both channels.
  auto clip = AudioClip::FromPcm("up", pcm);
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->Frames(), 8);
  // Output frame i reads source position i / 2. Frame 5 lies between 1.0 and -1.5, giving -0.25;
  // frame 7 lies between the last sample and silence, giving -0.75. The -1.5 is unclamped here
  // because the clip is made from pcm, not from the encoded file.
  const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.25f, -1.5f, -0.75f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(clip->Samples()[i * 2], expected[i], 1e-6f) << i;
    EXPECT_EQ(clip->Samples()[i * 2], clip->Samples()[i * 2 + 1]);
  }
  LogCapture log;
  EXPECT_FALSE(AudioClip::FromSamples("empty", pcm.samples.data(), 0, 1, 48000));
  EXPECT_TRUE(log.Contains("Bad sound clip empty"));
}

TEST(Wav, ClipsLoadFromTheContentFolderOnceAndMissingOnesAreLoggedOnce) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "content/sounds");
  PcmData pcm{48000, 1, {0.5f, 0.25f}};
  const Bytes file = EncodeWav16(pcm);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before anything loads it.
  std::ofstream(dir / "content/sounds/ok.wav", std::ios::binary)
      .write((const char*)file.data(), std::streamsize(file.size()));
  std::ofstream(dir / "content/sounds/junk.wav", std::ios::binary) << "not a sound";

  World world(WorldOptions{dir / "content"});
  AudioSystem& audio = world.GetSystem<AudioSystem>();
  LogCapture log;
  AudioClipPtr a = audio.LoadClip("sounds/ok.wav");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Name(), "sounds/ok.wav");
  EXPECT_EQ(a->Frames(), 2);
  // Compares pointers: the second load must return the same clip, not an equal copy.
  EXPECT_EQ(audio.LoadClip("sounds/ok.wav"), a);
  EXPECT_FALSE(audio.LoadClip("sounds/missing.wav"));
  // Repeated on purpose: it must fail again without adding a second log line, which the count
  // below checks.
  EXPECT_FALSE(audio.LoadClip("sounds/missing.wav"));
  EXPECT_FALSE(audio.LoadClip("sounds/junk.wav"));
  EXPECT_FALSE(audio.LoadClip("../outside.wav"));
  int missingLines = 0;
  for (const auto& line : log.lines) missingLines += line.find("Load failed: sounds/missing.wav") != std::string::npos;
  EXPECT_EQ(missingLines, 1);
  EXPECT_TRUE(log.Contains("Bad sound file sounds/junk.wav: not a RIFF/WAVE file"));
}

TEST(Wav, AClipConvertedOnFirstUseHasTheSameLengthAndSamplesAsOneConvertedAtLoad) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir / "content/sounds");
  PcmData pcm{22050, 2, {}};
  // 301 stereo frames of a sine, so a shifted or swapped sample would show up in the comparison.
  for (int i = 0; i < 2 * 301; ++i) pcm.samples.push_back(float(std::sin(i * 0.37)) * 0.8f);
  const Bytes file = EncodeWav16(pcm);
  std::ofstream(dir / "content/sounds/odd.wav", std::ios::binary)
      .write((const char*)file.data(), std::streamsize(file.size()));
  Resources content(dir / "content");
  const AudioClipPtr now = AudioClip::Load(content, "sounds/odd.wav", AudioClip::Conversion::AtLoad);
  const AudioClipPtr later = AudioClip::Load(content, "sounds/odd.wav", AudioClip::Conversion::OnFirstUse);
  ASSERT_TRUE(now && later);
  // The lengths are compared before any samples are asked for, so the deferred clip must report
  // its converted length up front.
  EXPECT_EQ(later->Frames(), now->Frames());
  EXPECT_EQ(later->LengthSeconds(), now->LengthSeconds());
  // 301 * 48000 / 22050 is about 655.2, which gives 655 whole frames.
  ASSERT_EQ(now->Frames(), 655);  // 301 frames at 22.05 kHz, at 48 kHz
  for (int64_t i = 0; i < now->Frames() * kMixChannels; ++i) ASSERT_EQ(later->Samples()[i], now->Samples()[i]) << i;
  // A bad file is refused at load either way.
  std::ofstream(dir / "content/sounds/junk.wav", std::ios::binary) << "not a sound";
  LogCapture log;
  EXPECT_FALSE(AudioClip::Load(content, "sounds/junk.wav", AudioClip::Conversion::OnFirstUse));
  EXPECT_TRUE(log.Contains("Bad sound file sounds/junk.wav"));
}

}  // namespace
}  // namespace engine
