// The headless build's device answers: fixed values (a capable phone on an unknown battery) that do
// not depend on the machine running the test, and that a test or script may change.
#pragma once

#include "engine/device/device.h"

namespace platform::headless {

// Installs fixed answers as the engine's device and returns them for changing.
engine::FixedDeviceInfo& InstallHeadlessDevice();

}  // namespace platform::headless
