// Installs the headless build's fixed device answers.
#include "platform/headless/headless_device.h"

#include <memory>

namespace platform::headless {

using namespace engine;

FixedDeviceInfo& InstallHeadlessDevice() {
  auto device = std::make_unique<FixedDeviceInfo>();
  FixedDeviceInfo& answers = *device;
  SetDevice(std::move(device));
  return answers;
}

}  // namespace platform::headless
