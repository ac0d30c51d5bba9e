// Synthesises the light music of the seven stages: one short loop each (bass, a lead arpeggio and a
// beat), with its own key, tempo and timbre, as 16-bit mono WAV files at a low rate (music under a
// fight needs no more, and the files stay small). Deterministic: the same program writes the same
// bytes. Every loop is a whole number of bars and ends where it starts, so it loops without a seam.
//
//   gen_music [folder]     every loop into folder (default: the content's music/)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/wav.h"

namespace {

constexpr int kRate = 16000;
constexpr float kPi = 3.14159265358979f;
using Buffer = std::vector<float>;

enum class Wave { Square, Triangle, Saw, Sine };

float Osc(Wave w, float phase) {
  const float p = phase - std::floor(phase);
  switch (w) {
    case Wave::Square:
      return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Triangle:
      return 4.0f * std::abs(p - 0.5f) - 1.0f;
    case Wave::Saw:
      return 0.7f * (2.0f * p - 1.0f);
    case Wave::Sine:
      return std::sin(2.0f * kPi * p);
  }
  return 0.0f;
}

float Hz(int semitoneFromA4) { return 440.0f * std::pow(2.0f, float(semitoneFromA4) / 12.0f); }

// A note into the buffer with a short attack and an exponential fall.
void Note(Buffer& b, Wave w, float hz, float at, float seconds, float gain, float decay) {
  const size_t start = size_t(at * kRate), n = size_t(seconds * kRate);
  for (size_t i = 0; i < n && start + i < b.size(); ++i) {
    const float t = float(i) / kRate;
    const float env = std::min(1.0f, t * 200.0f) * std::exp(-t * decay) * std::min(1.0f, float(n - i) / 80.0f);
    b[start + i] += gain * env * Osc(w, hz * t);
  }
}

struct Noise {
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.0f - 1.0f;
  }
};

void Kick(Buffer& b, float at, float gain) {
  const size_t start = size_t(at * kRate), n = size_t(0.18f * kRate);
  float phase = 0.0f;
  for (size_t i = 0; i < n && start + i < b.size(); ++i) {
    const float t = float(i) / kRate;
    phase += (50.0f + 110.0f * std::exp(-t * 30.0f)) / kRate;
    b[start + i] += gain * std::exp(-t * 18.0f) * std::sin(2.0f * kPi * phase);
  }
}

void Hat(Buffer& b, Noise& noise, float at, float gain) {
  const size_t start = size_t(at * kRate), n = size_t(0.04f * kRate);
  float prev = 0.0f;
  for (size_t i = 0; i < n && start + i < b.size(); ++i) {
    const float t = float(i) / kRate, x = noise.Next();
    b[start + i] += gain * std::exp(-t * 90.0f) * (x - prev);
    prev = x;
  }
}

struct Style {
  const char* name;
  float bpm;
  int root;                   // semitones from A4 of the key's root
  std::vector<int> scale;     // the steps of the arpeggio, in semitones over the root
  std::vector<int> bassLine;  // one bass note per beat, over the root, an octave and a half down
  Wave lead, bass;
  float swing;  // delays every second eighth by this share of an eighth
  bool fourOnTheFloor;
};

Buffer Loop(const Style& s, uint32_t seed) {
  const float beat = 60.0f / s.bpm;
  const int beats = 16;  // four bars
  Buffer b(size_t(float(beats) * beat * kRate), 0.0f);
  Noise noise{seed * 2654435761u + 7u};
  for (int i = 0; i < beats; ++i) {
    const float at = float(i) * beat;
    const int bassStep = s.bassLine[size_t(i) % s.bassLine.size()];
    Note(b, s.bass, Hz(s.root - 24 + bassStep), at, beat * 0.9f, 0.35f, 3.0f);
    if (s.fourOnTheFloor || i % 2 == 0) Kick(b, at, 0.5f);
    for (int e = 0; e < 2; ++e) {
      const float eighth = at + beat * 0.5f * (float(e) + (e ? s.swing : 0.0f));
      Hat(b, noise, eighth, e ? 0.12f : 0.07f);
      const int step = s.scale[size_t(i * 2 + e + (i / 4)) % s.scale.size()];
      Note(b, s.lead, Hz(s.root + bassStep + step), eighth, beat * 0.45f, 0.16f, 7.0f);
    }
  }
  float peak = 0.0f;
  for (float x : b) peak = std::max(peak, std::abs(x));
  if (peak > 0.0f)
    for (float& x : b) x *= 0.7f / peak;
  return b;
}

bool Write(const std::filesystem::path& path, const Buffer& b) {
  engine::PcmData pcm{kRate, 1, b};
  const auto bytes = engine::EncodeWav16(pcm);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "gen_music: cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%-28s %6.2f s\n", path.filename().string().c_str(), double(b.size()) / kRate);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: gen_music [folder]\n");
    return 2;
  }
  const std::filesystem::path dir =
      argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(BRIO_CONTENT_DIR) / "music";
  const std::vector<Style> styles = {
      {"ring", 128, -5, {0, 7, 12, 7, 3, 7, 10, 7}, {0, 0, 5, 7}, Wave::Square, Wave::Triangle, 0.0f, true},
      {"space", 110, -2, {0, 7, 14, 19, 12, 7, 2, 7}, {0, 0, 3, 3}, Wave::Sine, Wave::Saw, 0.0f, false},
      {"delivery", 136, 0, {0, 4, 7, 4, 9, 7, 4, 2}, {0, 5, 7, 5}, Wave::Triangle, Wave::Square, 0.2f, true},
      {"japan", 96, -3, {0, 2, 5, 7, 9, 7, 5, 2}, {0, 0, 7, 5}, Wave::Triangle, Wave::Sine, 0.0f, false},
      {"castle", 104, -7, {0, 3, 7, 10, 7, 3, 8, 7}, {0, 8, 5, 7}, Wave::Saw, Wave::Triangle, 0.0f, false},
      {"road", 120, -4, {0, 7, 10, 12, 10, 7, 5, 3}, {0, 0, 10, 5}, Wave::Square, Wave::Saw, 0.25f, true},
      {"worksite", 140, -1, {0, 5, 7, 12, 7, 5, 3, 0}, {0, 3, 5, 3}, Wave::Saw, Wave::Square, 0.0f, true},
  };
  int failures = 0;
  uint32_t seed = 1;
  for (const Style& s : styles) failures += !Write(dir / (std::string(s.name) + ".wav"), Loop(s, seed++));
  return failures ? 1 : 0;
}
