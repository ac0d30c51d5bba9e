// Save folder, device queries, console log and saving for the browser.
#include "platform/web/web_system.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/store/save_folder.h"

namespace platform::web {

using namespace engine;
namespace {

EM_JS(double, brio_device_memory_mb, (), { return navigator.deviceMemory ? navigator.deviceMemory * 1024 : 0; });

// The battery as the page last heard of it (navigator.getBattery where there is one); -1 unknown.
EM_JS(double, brio_battery_level, (),
      { return typeof Module["brioBattery"] == "number" ? Module["brioBattery"] : -1; });

EM_JS(void, brio_console, (int level, const char* line, int length), {
  var text = UTF8ToString(line, length);
  if (level >= 3) console.error(text);
  else if (level == 2) console.warn(text);
  else console.log(text);
});

EM_JS(void, brio_save_folder, (), {
  if (Module["brioSaveFolder"]) Module["brioSaveFolder"]();
});

class WebDeviceInfo final : public DeviceInfo {
 public:
  float BatteryLevel() const override {
    const double level = brio_battery_level();
    return level > 0.0 && level <= 1.0 ? float(level) : 0.0f;
  }
  int SystemMemoryMB() const override { return int(brio_device_memory_mb()); }
  // The browser has no OS API level: the desktop's setting stands for it.
  int ApiLevel() const override { return DefaultDeviceInfo::kDesktopApiLevel; }
};

std::string SaveFolder(std::string_view) { return kWebSaveFolder; }

bool g_saveWanted = false;

}  // namespace

void InstallWebSystemQueries() {
  SetUserDataFolderHook(&SaveFolder);
  SetDevice(std::make_unique<WebDeviceInfo>());
  Log::SetStderr(false);
  Log::AddSink([](LogLevel level, std::string_view line) { brio_console(int(level), line.data(), int(line.size())); });
}

void RequestWebSave() { g_saveWanted = true; }

void FlushWebSave() {
  if (!g_saveWanted) return;
  g_saveWanted = false;
  brio_save_folder();
}

}  // namespace platform::web
