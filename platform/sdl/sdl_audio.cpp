// SDL2 audio output for the engine's audio system.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace platform::sdl {

using namespace engine;
namespace {

// Plays the engine's mix through an SDL output device. Submit publishes each voice snapshot into
// feed_, and SDL's audio thread calls Callback, where mixer_ renders from that feed straight into
// SDL's buffer. InstallSdlAudio passes the device to the AudioSystem only once Open has succeeded.
class SdlAudioDevice final : public AudioDevice {
 public:
  // feed_ is declared ahead of mixer_, so it already exists when the mixer is given it; keep that
  // order.
  SdlAudioDevice() : mixer_(feed_) {}
  ~SdlAudioDevice() override {
    // Closing must happen here, before the members are destroyed, because the callback uses
    // mixer_.
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(const char* deviceName) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning("Audio: no sound ({}); playing silently", SDL_GetError());
      return false;
    }
    // Set before the device is opened, so a failure further down still shuts the subsystem when
    // the destructor runs.
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 512;  // about 11 ms: hits must land with the picture
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The last 0 allows no format changes, so Callback can rely on the float layout requested
    // above.
    device_ = SDL_OpenAudioDevice(deviceName, 0, &want, &have, 0);
    if (device_ == 0) {
      Log::Warning("Audio: no sound device could be opened ({}); playing silently", SDL_GetError());
      return false;
    }
    Log::Info("Audio: {} via {}, {} Hz, {} frames a block", deviceName ? deviceName : "default output",
              SDL_GetCurrentAudioDriver(), have.freq, have.samples);
    // SDL opens devices paused; without this the callback would not run.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  std::string_view Name() const override { return "sdl"; }
  void Submit(const VoiceSnapshot& snapshot, float) override { feed_.Publish(snapshot); }
  void SetPaused(bool paused) override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // SDL counts bytes and the mixer counts frames: 4096 bytes of stereo float are 4096 / 8 = 512
    // frames.
    device->mixer_.Render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * kMixChannels));
  }

  VoiceFeed feed_;
  DeviceMixer mixer_;
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(const char* deviceName) {
  auto device = std::make_unique<SdlAudioDevice>();
  if (!device->Open(deviceName)) return nullptr;
  return device;
}

bool InstallSdlAudio(World& world, const char* deviceName) {
  auto device = OpenSdlAudioDevice(deviceName);
  if (!device) return false;
  world.GetSystem<AudioSystem>().SetDevice(std::move(device));
  return true;
}

}  // namespace platform::sdl
