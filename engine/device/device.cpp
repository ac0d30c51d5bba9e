// The engine's default device answers and the slot a backend fills.
#include "engine/device/device.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// "MemTotal:  16318412 kB" from a meminfo file, in megabytes; 0 when it is missing or unreadable.
int MemTotalMB(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    long long kb = 0;
    std::string unit;
    if (fields >> kb >> unit && unit == "kB" && kb > 0) return int(kb / 1024);
    return 0;
  }
  return 0;
}

int SysconfMB() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return int((long long)pages * pageSize / (1024 * 1024));
}

std::unique_ptr<DeviceInfo>& Slot() {
  static std::unique_ptr<DeviceInfo> device = std::make_unique<DefaultDeviceInfo>();
  return device;
}

}  // namespace

DefaultDeviceInfo::DefaultDeviceInfo(int apiLevel, std::string meminfoPath)
    : apiLevel_(apiLevel), memoryMB_(MemTotalMB(meminfoPath)) {
  if (memoryMB_ == 0) memoryMB_ = SysconfMB();
  if (memoryMB_ == 0) Log::Warning("Device: the system memory size is unknown");
}

const DeviceInfo& Device() { return *Slot(); }

void SetDevice(std::unique_ptr<DeviceInfo> device) {
  Slot() = device ? std::move(device) : std::make_unique<DefaultDeviceInfo>();
}

}  // namespace engine
