// What the desktop machine says about itself, through SDL: the per-user data folder (SDL_GetPrefPath)
// for the save folder, and battery and memory for the device queries.
#pragma once

#include "engine/device/device.h"

namespace platform::sdl {

// Installs the save-folder hook and the device answers. Safe to call before SDL_Init.
void InstallSdlSystemQueries(int apiLevel = engine::DefaultDeviceInfo::kDesktopApiLevel);

}  // namespace platform::sdl
