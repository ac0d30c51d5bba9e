// What the machine says about itself: battery charge, memory size and the OS API level, read by the
// game's performance settings. The desktop backend can answer from SDL (SDL_GetPowerInfo,
// SDL_GetSystemRAM); the headless backend installs fixed answers so every run decides alike.
#pragma once

#include <memory>
#include <string>

namespace engine {

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  // Charge from 0 to 1; exactly 0.0 when unknown (no battery, or no way to ask).
  virtual float BatteryLevel() const = 0;
  // Physical memory in megabytes; 0 when unknown.
  virtual int SystemMemoryMB() const = 0;
  // The OS API level (Android's SDK_INT). Desktops have none; there it is a setting.
  virtual int ApiLevel() const = 0;
};

// The engine's own answers: battery unknown, memory from /proc/meminfo (else the page count the C
// library reports), the API level as configured.
class DefaultDeviceInfo final : public DeviceInfo {
 public:
  static constexpr int kDesktopApiLevel = 30;

  explicit DefaultDeviceInfo(int apiLevel = kDesktopApiLevel, std::string meminfoPath = "/proc/meminfo");

  float BatteryLevel() const override { return 0.0f; }
  int SystemMemoryMB() const override { return memoryMB_; }
  int ApiLevel() const override { return apiLevel_; }
  void SetApiLevel(int level) { apiLevel_ = level; }

 private:
  int apiLevel_;
  int memoryMB_;
};

// Fixed answers, set by tests and the headless build. The defaults are a capable phone on an unknown
// battery.
class FixedDeviceInfo final : public DeviceInfo {
 public:
  float BatteryLevel() const override { return batteryLevel; }
  int SystemMemoryMB() const override { return systemMemoryMB; }
  int ApiLevel() const override { return apiLevel; }

  float batteryLevel = 0.0f;
  int systemMemoryMB = 4096;
  int apiLevel = DefaultDeviceInfo::kDesktopApiLevel;
};

// The answers in use; a DefaultDeviceInfo until a backend installs its own.
const DeviceInfo& Device();
// Installs the platform's answers; null puts the engine's default back.
void SetDevice(std::unique_ptr<DeviceInfo> device);

}  // namespace engine
