// Desktop haptics: rumble on every attached game controller or joystick that offers it (SDL's
// joystick rumble, with the older SDL_Haptic rumble for devices that only have that). Controllers
// plugged in later are picked up at the next pulse; with none attached a pulse does nothing.
#pragma once

#include <memory>

namespace engine {
class HapticDevice;
class World;
}  // namespace engine

namespace platform::sdl {

// Null, logged, when SDL's joystick support cannot start.
std::unique_ptr<engine::HapticDevice> OpenSdlHaptics();

// Gives the world's haptics SDL rumble; without it the world keeps its recording device.
bool InstallSdlHaptics(engine::World& world);

}  // namespace platform::sdl
