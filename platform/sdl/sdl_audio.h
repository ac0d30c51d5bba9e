// The desktop audio device: an SDL2 audio output (48 kHz stereo float; SDL converts when the
// hardware wants something else) whose callback mixes the snapshots the engine publishes each frame.
// The callback touches only the lock-free voice feed and clip samples, never engine objects, and
// allocates nothing.
#pragma once

#include <memory>

namespace engine {
class AudioDevice;
class World;
}  // namespace engine

namespace platform::sdl {

// Opens an output device (the system default when `deviceName` is null). Null, logged, when SDL
// has no audio or the device cannot be opened.
std::unique_ptr<engine::AudioDevice> OpenSdlAudioDevice(const char* deviceName = nullptr);

// Gives the world's audio an SDL output. When none can be opened the world keeps its recording
// device (one log line), so the game plays on in silence. True when sound is live.
bool InstallSdlAudio(engine::World& world, const char* deviceName = nullptr);

}  // namespace platform::sdl
