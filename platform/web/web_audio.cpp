// Streaming the engine's mix into OpenAL.
#include "platform/web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace platform::web {

using namespace engine;
namespace {

// Four blocks of 1024 frames: about 85 ms queued at 48 kHz, enough to ride over a slow frame while
// blows still sound with the picture. A device whose frames are slower than that (a phone under
// load, a browser drawing in software) runs dry; each time it does, one more block is kept queued,
// up to eight (about 170 ms), trading a little delay for sound without gaps.
constexpr int kBlockFrames = 1024;
constexpr int kBlocks = 4;
constexpr int kMaxBlocks = 8;

class WebAudioDevice;
WebAudioDevice* g_device = nullptr;  // the one installed, for WebAudioNow

class WebAudioDevice final : public AudioDevice {
 public:
  WebAudioDevice() : mixer_(feed_), mix_(size_t(kBlockFrames) * kMixChannels), pcm_(mix_.size()) {}
  ~WebAudioDevice() override {
    if (g_device == this) g_device = nullptr;
    if (source_) {
      alSourceStop(source_);
      alDeleteSources(1, &source_);
      alDeleteBuffers(kMaxBlocks, buffers_.data());
    }
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }

  bool Open() {
    device_ = alcOpenDevice(nullptr);
    if (!device_) return false;
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) return false;
    alGenSources(1, &source_);
    alGenBuffers(kMaxBlocks, buffers_.data());
    if (alGetError() != AL_NO_ERROR) return false;
    spare_.assign(buffers_.begin() + kBlocks, buffers_.end());
    free_.assign(buffers_.begin(), buffers_.begin() + kBlocks);
    free_.reserve(kMaxBlocks);
    Log::Info("Audio: Web Audio through OpenAL, {} Hz, {} blocks of {} frames", kMixRate, kBlocks, kBlockFrames);
    return true;
  }

  std::string_view Name() const override { return "web"; }

  void Submit(const VoiceSnapshot& snapshot, float) override {
    feed_.Publish(snapshot);
    if (!paused_) Pump();
  }

  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused) alSourcePause(source_);
  }

 private:
  // Takes back the blocks that have played and queues new ones until the queue is full.
  void Pump() {
    ALint done = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &done);
    stats_.played += done;
    while (done-- > 0) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source_, 1, &b);
      free_.push_back(b);
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Ran dry after a stall: queue one block more from now on, while there are spare ones.
    if (state == AL_STOPPED) {
      ++stats_.underruns;
      if (!spare_.empty()) {
        free_.push_back(spare_.back());
        spare_.pop_back();
      }
    }
    while (!free_.empty()) {
      const ALuint b = free_.back();
      free_.pop_back();
      mixer_.Render(mix_.data(), kBlockFrames);
      for (size_t i = 0; i < mix_.size(); ++i) {
        pcm_[i] = int16_t(std::lround(mix_[i] * 32767.0f));
        stats_.peak = std::max(stats_.peak, std::fabs(mix_[i]));
      }
      ++stats_.blocks;
      alBufferData(b, AL_FORMAT_STEREO16, pcm_.data(), ALsizei(pcm_.size() * sizeof(int16_t)), kMixRate);
      alSourceQueueBuffers(source_, 1, &b);
    }
    // Ran dry (or never started): play again from what is queued.
    if (state != AL_PLAYING) alSourcePlay(source_);
  }

 public:
  WebAudioStats Stats() const {
    WebAudioStats s = stats_;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    s.playing = state == AL_PLAYING;
    return s;
  }

 private:
  WebAudioStats stats_;

  VoiceFeed feed_;
  DeviceMixer mixer_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
  std::array<ALuint, kMaxBlocks> buffers_{};
  std::vector<ALuint> free_;   // ready to be filled and queued
  std::vector<ALuint> spare_;  // kept back until the output runs dry
  std::vector<float> mix_;
  std::vector<int16_t> pcm_;
  bool paused_ = false;
};

}  // namespace

WebAudioStats WebAudioNow() { return g_device ? g_device->Stats() : WebAudioStats{}; }

bool InstallWebAudio(World& world) {
  auto device = std::make_unique<WebAudioDevice>();
  if (!device->Open()) {
    Log::Warning("Audio: the browser gives no sound output; playing silently");
    return false;
  }
  g_device = device.get();  // the audio system keeps it as long as the page
  world.GetSystem<AudioSystem>().SetDevice(std::move(device));
  return true;
}

}  // namespace platform::web
