// The browser's haptics: the page's vibration call (navigator.vibrate), where the browser has one
// (phones' Chrome and Firefox; not Safari, nor desktops). A phone's motor has no strengths: a pulse
// vibrates for its length, a light one for less.
#pragma once

namespace engine {
class World;
}  // namespace engine

namespace platform::web {

// Without the vibration call the world keeps its recording device (one log line).
bool InstallWebHaptics(engine::World& world);

}  // namespace platform::web
