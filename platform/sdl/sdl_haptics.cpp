// SDL rumble for the engine's haptics.
#include "platform/sdl/sdl_haptics.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"

namespace platform::sdl {

using namespace engine;
namespace {

// Sends the engine's haptic pulses to the attached controllers and joysticks. Play first calls
// Refresh, which brings devices_ up to date, then tries SDL's joystick rumble on each entry and
// falls back to the older haptic handle where one was opened. Each Device owns its SDL handles
// until Close, and nothing is opened before the first pulse.
class SdlHaptics final : public HapticDevice {
 public:
  ~SdlHaptics() override {
    // Handles are closed before the subsystems they came from are shut down.
    for (auto& d : devices_) Close(d);
    if (hapticInit_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (joystickInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool Open() {
    // Game controllers bring joysticks with them; rumble must not depend on a window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Warning("Haptics: no controller support ({}); no rumble", SDL_GetError());
      return false;
    }
    joystickInit_ = true;
    hapticInit_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;  // optional: only for older devices
    devices_.reserve(8);
    return true;
  }

  std::string_view Name() const override { return "sdl"; }

  void Play(const HapticPulse& pulse) override {
    Refresh();
    // Clamping keeps the product within Uint16, since converting an out-of-range float is
    // undefined. A strength of 0.5 becomes 32767.
    const auto low = Uint16(std::clamp(pulse.lowFrequency, 0.0f, 1.0f) * 65535.0f);
    const auto high = Uint16(std::clamp(pulse.highFrequency, 0.0f, 1.0f) * 65535.0f);
    for (auto& d : devices_) {
      // Zero means SDL accepted the rumble, so the fallback is skipped.
      if (SDL_JoystickRumble(d.joystick, low, high, Uint32(pulse.milliseconds)) == 0) continue;
      if (d.haptic)
        SDL_HapticRumblePlay(d.haptic, std::max(pulse.lowFrequency, pulse.highFrequency), Uint32(pulse.milliseconds));
    }
  }

 private:
  struct Device {
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    SDL_Haptic* haptic = nullptr;
  };

  static void Close(Device& d) {
    if (d.haptic) SDL_HapticClose(d.haptic);
    // A controller owns the joystick taken from it, so closing both would release the joystick
    // twice. Only a joystick opened on its own is closed directly.
    if (d.controller) SDL_GameControllerClose(d.controller);
    else if (d.joystick) SDL_JoystickClose(d.joystick);
  }

  // Drops detached devices and opens new ones.
  void Refresh() {
    // Refreshes SDL's view of what is attached, without waiting for an event loop to do it.
    SDL_JoystickUpdate();
    for (auto& d : devices_) {
      if (!SDL_JoystickGetAttached(d.joystick)) {
        Close(d);
        // Blanking the entry leaves a null joystick, which is the mark the erase below looks for.
        d = Device{};
      }
    }
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(), [](const Device& d) { return !d.joystick; }),
                   devices_.end());
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      // Matched by instance id, because the index i can shift as devices come and go.
      if (std::any_of(devices_.begin(), devices_.end(), [id](const Device& d) { return d.id == id; })) continue;
      Device d;
      d.id = id;
      if (SDL_IsGameController(i)) {
        d.controller = SDL_GameControllerOpen(i);
        d.joystick = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
      } else {
        d.joystick = SDL_JoystickOpen(i);
      }
      // A device that yields no joystick is not stored, so the next pulse tries it again.
      if (!d.joystick) continue;
      const bool rumbles = SDL_JoystickHasRumble(d.joystick);
      if (!rumbles && hapticInit_ && SDL_JoystickIsHaptic(d.joystick)) {
        d.haptic = SDL_HapticOpenFromJoystick(d.joystick);
        // SDL_HapticRumblePlay needs a successful init first, so a handle that fails it is
        // dropped.
        if (d.haptic && SDL_HapticRumbleInit(d.haptic) != 0) {
          SDL_HapticClose(d.haptic);
          d.haptic = nullptr;
        }
      }
      Log::Info("Haptics: {} {}", SDL_JoystickName(d.joystick) ? SDL_JoystickName(d.joystick) : "controller",
                rumbles || d.haptic ? "rumbles" : "has no rumble");
      // Devices without rumble are kept too; otherwise every pulse would open and log them again.
      devices_.push_back(d);
    }
  }

  std::vector<Device> devices_;
  bool joystickInit_ = false;
  bool hapticInit_ = false;
};

}  // namespace

std::unique_ptr<HapticDevice> OpenSdlHaptics() {
  auto device = std::make_unique<SdlHaptics>();
  if (!device->Open()) return nullptr;
  return device;
}

bool InstallSdlHaptics(World& world) {
  auto device = OpenSdlHaptics();
  if (!device) return false;
  world.GetSystem<Haptics>().SetDevice(std::move(device));
  return true;
}

}  // namespace platform::sdl
