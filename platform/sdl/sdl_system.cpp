// SDL answers for the save folder and the device queries.
#include "platform/sdl/sdl_system.h"

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/device/device.h"
#include "engine/store/save_folder.h"

namespace platform::sdl {

using namespace engine;
namespace {

// Answers the engine's questions about the save folder and the device through SDL.
// InstallSdlSystemQueries registers PrefPath as the folder hook and hands over an SdlDeviceInfo,
// which reads memory once at construction but asks for the battery on each call.
std::string PrefPath(std::string_view game) {
  char* path = SDL_GetPrefPath("Brio", std::string(game).c_str());
  if (!path) return {};
  std::string folder(path);
  // SDL allocated the string, so it is copied first and then freed with SDL_free.
  SDL_free(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

class SdlDeviceInfo final : public DeviceInfo {
 public:
  explicit SdlDeviceInfo(int apiLevel) : apiLevel_(apiLevel), memoryMB_(SDL_GetSystemRAM()) {}
  float BatteryLevel() const override {
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    // An unknown state, a missing battery and an unreported percentage all read as 0, the same as
    // an empty battery.
    if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY || percent < 0) return 0.0f;
    return float(percent) / 100.0f;
  }
  int SystemMemoryMB() const override { return memoryMB_ > 0 ? memoryMB_ : 0; }
  int ApiLevel() const override { return apiLevel_; }

 private:
  int apiLevel_;
  int memoryMB_;
};

}  // namespace

void InstallSdlSystemQueries(int apiLevel) {
  SetUserDataFolderHook(&PrefPath);
  SetDevice(std::make_unique<SdlDeviceInfo>(apiLevel));
}

}  // namespace platform::sdl
