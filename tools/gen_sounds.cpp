// Synthesises the game's effect sounds (punches, kicks, whooshes, blocks, equipment hits, coin
// clinks, clicks, the combo blip, a heartbeat loop) as 16-bit mono WAV files, and finishes the
// speech-synthesiser voice lines (tools/gen_voices.sh) so they sit in the same mix.
// Deterministic: the same program writes the same bytes, so committed files can be regenerated.
//
//   gen_sounds [folder]          every effect into folder (default: the content's sounds/)
//   gen_sounds --voice IN OUT    trims, compresses and normalises a raw voice recording
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/wav.h"

namespace {

// Builds short sounds as float sample buffers and saves them as WAV files. Generators make raw
// buffers from sines, noise and envelopes; Mix layers them, Finish sets the peak and fades the
// tail, and Write encodes the result. Effects runs that chain over a table of named recipes, while
// Voice reshapes a recording and rejoins the chain at Write. Noise and filter state is local to
// one call, so reordering the recipes changes no sound. The generators and filters assume kRate;
// Voice works at its recording's own rate.
constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
using Buffer = std::vector<float>;

// xorshift noise with a fixed seed per sound, so every run writes the same files.
struct Noise {
  uint32_t state;
  // The + 1 matters for seed 0: xorshift can never leave a state of 0, and seed 0 starts at 1
  // instead.
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on -1..1.
    return float(state) / 2147483648.0f - 1.0f;
  }
};

// A first-order filter that carries y from sample to sample. High calls Low and so advances the
// same state: feed each sample through just one of them, in order.
struct OnePole {
  float a, y = 0.0f;
  explicit OnePole(float hz) : a(1.0f - std::exp(-2.0f * kPi * hz / kRate)) {}
  float Low(float x) { return y += a * (x - y); }
  float High(float x) { return x - Low(x); }
};

// A band-pass biquad whose centre can move per sample (for whooshes).
struct BandPass {
  float q, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  explicit BandPass(float quality) : q(quality) {}
  float Step(float x, float hz) {
    // The clamp holds w above 0 and below pi (at most 19845 Hz), so sin(w) and alpha stay positive
    // while the centre sweeps.
    const float w = 2.0f * kPi * std::clamp(hz, 20.0f, kRate * 0.45f) / kRate;
    const float alpha = std::sin(w) / (2.0f * q), cw = std::cos(w), a0 = 1.0f + alpha;
    const float y = (alpha * x - alpha * x2 - (-2.0f * cw) * y1 - (1.0f - alpha) * y2) / a0;
    // The older value moves down before the newer one overwrites it; swapped, both delays would
    // hold the same sample.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

Buffer Silence(float seconds) { return Buffer(size_t(seconds * kRate), 0.0f); }
float T(size_t i) { return float(i) / kRate; }
// Fast attack, exponential decay with time constant `decay` seconds.
float Env(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

// A body blow: a sine whose pitch falls from `from` to `to` Hz, under a slap of low-passed noise.
Buffer Thump(uint32_t seed, float seconds, float from, float to, float bodyDecay, float slap, float slapHz,
             float drive) {
  Buffer b = Silence(seconds);
  Noise n(seed);
  OnePole lp(slapHz), hp(60.0f);
  float phase = 0.0f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    const float hz = to + (from - to) * std::exp(-t / 0.03f);
    // Phase is summed step by step because the pitch moves: sin(2 pi hz t) with a changing hz
    // would bend the pitch wrongly. Falling from 170 to 80 Hz, it has reached about 113 Hz after
    // 0.03 s.
    phase += 2.0f * kPi * hz / kRate;
    const float body = std::sin(phase) * Env(t, 0.002f, bodyDecay);
    const float noise = lp.Low(n.Next()) * Env(t, 0.001f, 0.018f) * slap;
    // Soft clipping, scaled so that an input of 1 comes out as 1 at any drive; more drive lifts
    // the quieter parts towards it. Drive must not be 0, which would divide 0 by 0.
    b[i] = std::tanh(drive * (body + noise)) / std::tanh(drive);
    b[i] = hp.High(b[i]);
  }
  return b;
}

// Air moving past: noise through a resonant band that sweeps up and back, swelling and fading.
Buffer Whoosh(uint32_t seed, float seconds, float low, float high) {
  Buffer b = Silence(seconds);
  Noise n(seed);
  BandPass bp(1.6f);
  for (size_t i = 0; i < b.size(); ++i) {
    // u runs from 0 to just under 1. The exponents below 1 bring the peaks forward: loudness tops
    // out near u = 0.31 and the band's centre near u = 0.37, so the fade takes longer than the
    // swell.
    const float u = T(i) / seconds;
    const float sweep = std::sin(kPi * std::pow(u, 0.7f));
    const float env = std::pow(std::sin(kPi * std::pow(u, 0.6f)), 2.0f);
    b[i] = bp.Step(n.Next(), low + (high - low) * sweep) * env * 3.0f;
  }
  return b;
}

// Inharmonic partials with their own decays: metal (coins, pans, wrenches) and wood (bats).
struct Partial {
  float hz, level, decay;
};
// Partials keep a fixed pitch, so their phase comes straight from t, without the running sum Thump
// needs. The strike itself is high-passed noise dying within milliseconds, scaled by tick. Levels
// may add up past 1; callers bring the peak down with Finish.
Buffer Ring(uint32_t seed, float seconds, std::initializer_list<Partial> partials, float tick) {
  Buffer b = Silence(seconds);
  Noise n(seed);
  OnePole hp(2000.0f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = T(i);
    float s = hp.High(n.Next()) * Env(t, 0.0005f, 0.004f) * tick;
    for (const auto& p : partials) s += std::sin(2.0f * kPi * p.hz * t) * p.level * Env(t, 0.001f, p.decay);
    b[i] = s;
  }
  return b;
}

// Adds `add` to `into` from `at` seconds on, lengthening `into` with zeros if needed and never
// shortening it. `at` must not be negative, and the two must be different buffers, since the
// resize would change both.
void Mix(Buffer& into, const Buffer& add, float at, float gain = 1.0f) {
  const size_t start = size_t(at * kRate);
  if (into.size() < start + add.size()) into.resize(start + add.size(), 0.0f);
  for (size_t i = 0; i < add.size(); ++i) into[start + i] += add[i] * gain;
}

// Peak to `peak`, and a short fade at the end so nothing clicks.
Buffer Finish(Buffer b, float peak) {
  float max = 0.0f;
  for (float s : b) max = std::max(max, std::abs(s));
  // A silent buffer is left alone, as its peak of 0 would be a divisor.
  if (max > 0.0f)
    for (float& s : b) s *= peak / max;
  // 220 samples, about 5 ms, or the whole buffer if shorter. The loop counts back from the end, so
  // the very last sample is multiplied by 0.
  const size_t fade = std::min<size_t>(b.size(), kRate / 200);
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= float(i) / float(fade);
  return b;
}

bool Write(const std::filesystem::path& path, const Buffer& b, int rate = kRate) {
  engine::PcmData pcm{rate, 1, b};
  const auto bytes = engine::EncodeWav16(pcm);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A stream that failed to open is still in a failed state here, so that case needs no check of
  // its own.
  if (!out) {
    std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.string().c_str());
    return false;
  }
  std::printf("%-28s %6.2f s\n", path.filename().string().c_str(), double(b.size()) / rate);
  return true;
}

// One lub-dub at 75 beats a minute, silent at both ends, so it loops without a seam.
Buffer Heartbeat() {
  Buffer b = Silence(0.8f);
  Mix(b, Thump(71, 0.16f, 90.0f, 48.0f, 0.045f, 0.15f, 300.0f, 1.5f), 0.02f, 1.0f);
  Mix(b, Thump(72, 0.14f, 100.0f, 58.0f, 0.035f, 0.12f, 300.0f, 1.5f), 0.27f, 0.7f);
  // The second beat ends at 0.27 + 0.14 = 0.41 s, so nothing is cut at present; this holds the
  // loop to 0.8 s if a beat is moved or lengthened past the end.
  b.resize(size_t(0.8f * kRate));
  return Finish(b, 0.8f);
}

Buffer Click(float hz, uint32_t seed) {
  Buffer b = Ring(seed, 0.05f, {{hz, 0.6f, 0.008f}, {hz * 2.7f, 0.2f, 0.004f}}, 0.8f);
  return Finish(b, 0.6f);
}

Buffer Blip(float from, float to, float seconds) {
  Buffer b = Silence(seconds);
  float phase = 0.0f;
  for (size_t i = 0; i < b.size(); ++i) {
    const float u = T(i) / seconds;
    phase += 2.0f * kPi * (from + (to - from) * u) / kRate;
    // The overtone uses twice the same phase, so it stays exactly an octave up through the glide.
    // About 6% of the level is left at the end, which Finish fades out.
    b[i] = (std::sin(phase) + 0.3f * std::sin(2.0f * phase)) * Env(T(i), 0.004f, seconds * 0.35f);
  }
  return Finish(b, 0.6f);
}

int Effects(const std::filesystem::path& dir) {
  // An existing folder is fine; one that cannot be created throws, before any sound is made.
  std::filesystem::create_directories(dir);
  struct Sound {
    const char* name;
    // A function rather than a buffer, so a sound is synthesised only when its turn to be written
    // comes.
    std::function<Buffer()> make;
  };
  const std::vector<Sound> sounds = {
      {"punch_light_1", [] { return Finish(Thump(1, 0.18f, 170, 80, 0.05f, 0.9f, 2500, 2.0f), 0.85f); }},
      {"punch_light_2", [] { return Finish(Thump(2, 0.18f, 190, 90, 0.045f, 1.0f, 3000, 2.0f), 0.85f); }},
      {"punch_light_3", [] { return Finish(Thump(3, 0.2f, 150, 75, 0.055f, 0.8f, 2200, 2.2f), 0.85f); }},
      {"punch_heavy_1", [] { return Finish(Thump(4, 0.32f, 140, 50, 0.09f, 1.1f, 1800, 3.0f), 0.95f); }},
      {"punch_heavy_2", [] { return Finish(Thump(5, 0.34f, 120, 45, 0.1f, 1.2f, 1500, 3.5f), 0.95f); }},
      {"kick_1",
       [] {
         Buffer b = Thump(6, 0.3f, 130, 55, 0.08f, 1.4f, 1200, 2.8f);
         // The gain sets the balance against the thump, not the final loudness, because Finish
         // rescales the sum. The whoosh ends inside the thump, so the length stays 0.3 s.
         Mix(b, Whoosh(16, 0.12f, 400, 1400), 0.0f, 0.25f);
         return Finish(b, 0.95f);
       }},
      {"kick_2",
       [] {
         Buffer b = Thump(7, 0.32f, 110, 48, 0.09f, 1.5f, 1000, 3.2f);
         Mix(b, Whoosh(17, 0.12f, 350, 1200), 0.0f, 0.25f);
         return Finish(b, 0.95f);
       }},
      {"whoosh_1", [] { return Finish(Whoosh(8, 0.26f, 300, 2200), 0.6f); }},
      {"whoosh_2", [] { return Finish(Whoosh(9, 0.32f, 250, 1700), 0.6f); }},
      {"whoosh_3", [] { return Finish(Whoosh(10, 0.22f, 450, 3000), 0.55f); }},
      {"block_1",
       [] {
         Buffer b = Thump(11, 0.2f, 110, 70, 0.04f, 0.3f, 800, 1.5f);
         Mix(b, Ring(21, 0.1f, {{1250, 0.4f, 0.012f}, {2900, 0.25f, 0.008f}}, 0.6f), 0.0f, 0.6f);
         return Finish(b, 0.8f);
       }},
      {"block_2",
       [] {
         Buffer b = Thump(12, 0.22f, 100, 65, 0.045f, 0.3f, 700, 1.5f);
         Mix(b, Ring(22, 0.1f, {{1050, 0.4f, 0.014f}, {2500, 0.25f, 0.009f}}, 0.6f), 0.0f, 0.6f);
         return Finish(b, 0.8f);
       }},
      {"hit_bat",
       [] {
         Buffer b = Ring(31, 0.3f, {{680, 0.8f, 0.05f}, {1590, 0.4f, 0.025f}, {2830, 0.2f, 0.012f}}, 1.0f);
         Mix(b, Thump(32, 0.2f, 150, 70, 0.05f, 0.5f, 1500, 2.0f), 0.0f, 0.6f);
         return Finish(b, 0.9f);
       }},
      {"hit_pan",
       [] {
         return Finish(
             Ring(33, 0.9f, {{452, 0.7f, 0.35f}, {1131, 0.5f, 0.22f}, {1873, 0.35f, 0.15f}, {3211, 0.2f, 0.08f}}, 1.0f),
             0.85f);
       }},
      {"hit_foam", [] { return Finish(Thump(34, 0.2f, 120, 80, 0.04f, 0.5f, 600, 1.2f), 0.7f); }},
      {"hit_wrench",
       [] {
         Buffer b = Ring(35, 0.45f, {{1320, 0.6f, 0.09f}, {2710, 0.4f, 0.06f}, {4480, 0.25f, 0.04f}}, 1.2f);
         Mix(b, Thump(36, 0.2f, 160, 80, 0.04f, 0.6f, 2000, 2.0f), 0.0f, 0.5f);
         return Finish(b, 0.85f);
       }},
      {"hit_pillow", [] { return Finish(Thump(37, 0.25f, 90, 60, 0.06f, 1.0f, 350, 1.0f), 0.6f); }},
      {"coin_1",
       [] {
         return Finish(
             Ring(41, 0.4f, {{2093, 0.5f, 0.12f}, {3140, 0.35f, 0.09f}, {4710, 0.25f, 0.06f}, {6280, 0.15f, 0.04f}},
                  0.5f),
             0.6f);
       }},
      {"coin_2",
       [] {
         return Finish(
             Ring(42, 0.4f, {{2349, 0.5f, 0.12f}, {3525, 0.35f, 0.09f}, {5290, 0.25f, 0.06f}, {7050, 0.15f, 0.04f}},
                  0.5f),
             0.6f);
       }},
      {"coin_collect",
       [] {
         Buffer b = Silence(0.6f);
         const float notes[] = {2093, 2637, 3136};
         // Notes start 0.07 s apart and overlap; the last ends at 0.14 + 0.35 = 0.49 s, inside the
         // 0.6 s buffer. The ratios 1.5 and 2.25 put the first note's partials at about 3140 and
         // 4709 Hz, close to coin_1's.
         for (int k = 0; k < 3; ++k)
           Mix(b,
               Ring(43 + uint32_t(k), 0.35f,
                    {{notes[k], 0.5f, 0.1f}, {notes[k] * 1.5f, 0.3f, 0.07f}, {notes[k] * 2.25f, 0.2f, 0.05f}}, 0.5f),
               0.07f * float(k));
         return Finish(b, 0.6f);
       }},
      {"click", [] { return Click(2000, 51); }},
      {"click_soft", [] { return Click(1100, 52); }},
      {"combo_next", [] { return Blip(880, 1320, 0.12f); }},
      {"power_boost",
       [] {
         // Blip comes back already scaled to a peak of 0.6, while the whoosh is raw; the second
         // Finish sets the level of the two together.
         Buffer b = Blip(220, 880, 0.5f);
         Mix(b, Whoosh(61, 0.5f, 300, 4000), 0.0f, 0.4f);
         return Finish(b, 0.75f);
       }},
      {"heartbeat_loop", [] { return Heartbeat(); }},
      // The finishing blow: a deep, long body blow under a crack, with the ring floor's boom after it.
      {"finisher_slam",
       [] {
         Buffer b = Thump(71, 0.9f, 110, 32, 0.22f, 1.6f, 1400, 4.0f);
         Mix(b, Ring(72, 0.5f, {{820, 0.35f, 0.05f}, {1930, 0.25f, 0.03f}, {3370, 0.15f, 0.02f}}, 1.4f), 0.0f, 0.55f);
         Mix(b, Thump(73, 0.6f, 70, 28, 0.25f, 0.4f, 400, 2.0f), 0.06f, 0.7f);
         return Finish(b, 0.98f);
       }},
  };
  int failures = 0;
  // A failed write is counted and the loop goes on, so one bad file does not hold back the rest
  // but still makes the exit code 1.
  for (const auto& s : sounds) failures += !Write(dir / (std::string(s.name) + ".wav"), s.make());
  return failures == 0 ? 0 : 1;
}

// A speech synthesiser's line made to sit in a fight: silence trimmed, a little drive and
// compression for presence, a short room echo, normalised.
int Voice(const std::filesystem::path& in, const std::filesystem::path& out) {
  std::ifstream f(in, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto pcm = engine::ParseWav(bytes.data(), bytes.size(), in.string());
  if (!pcm || pcm->Frames() == 0) {
    std::fprintf(stderr, "gen_sounds: cannot read %s\n", in.string().c_str());
    return 1;
  }
  Buffer b(size_t(pcm->Frames()));
  // Samples are interleaved; this keeps the first channel and drops any others.
  for (size_t i = 0; i < b.size(); ++i) b[i] = pcm->samples[i * size_t(pcm->channels)];
  const float threshold = 0.02f;
  // The kept range is half-open: first stops on the first sample that reaches the threshold, last
  // one past the final such sample. The second loop stops at first, so the range cannot invert.
  size_t first = 0, last = b.size();
  while (first < b.size() && std::abs(b[first]) < threshold) ++first;
  while (last > first && std::abs(b[last - 1]) < threshold) --last;
  // Keeps 10 ms of lead-in so a soft onset is not cut. At 22050 Hz that is 220 samples: 1000
  // becomes 780, while 100 becomes 0, as the unsigned subtraction would wrap.
  first = first > size_t(pcm->sampleRate / 100) ? first - size_t(pcm->sampleRate / 100) : 0;
  Buffer v(b.begin() + long(first), b.begin() + long(last));
  float max = 0.0f;
  for (float s : v) max = std::max(max, std::abs(s));
  // Scaling to the peak first makes the drive independent of recording level. The peak then maps
  // to 0.99, half of it to 0.85 and a tenth to 0.24, so quiet syllables come forward.
  for (float& s : v) s = std::tanh(2.5f * s / std::max(max, 1e-6f));
  const size_t delay = size_t(pcm->sampleRate * 0.07f);
  // Room for the echo of the last words, which would otherwise be cut off.
  v.resize(v.size() + delay * 3, 0.0f);
  // Runs backwards so that v[i - delay] is still the dry signal, giving one echo at 0.22.
  // Forwards, echoes would feed further echoes (0.22, then 0.048 and so on).
  for (size_t i = v.size(); i-- > delay;) v[i] += 0.22f * v[i - delay];
  b = v;
  const int rate = pcm->sampleRate;
  // Measured again because the drive and the echo have both changed the peak.
  max = 0.0f;
  for (float s : b) max = std::max(max, std::abs(s));
  for (float& s : b) s *= 0.9f / std::max(max, 1e-6f);
  // 20 ms at the recording's rate; Finish counts its fade at kRate, so it is not used here.
  const size_t fade = std::min<size_t>(b.size(), size_t(rate / 50));
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= float(i) / float(fade);
  return Write(out, b, rate) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--voice") return Voice(argv[2], argv[3]);
  // Catches a --voice call with the wrong number of arguments too, so an option is never taken for
  // a folder name. Usage errors return 2, failed work 1.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: gen_sounds [folder] | gen_sounds --voice IN.wav OUT.wav\n");
    return 2;
  }
  return Effects(argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(BRIO_CONTENT_DIR) / "sounds");
}
