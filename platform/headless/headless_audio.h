// Sound in headless runs: the recording audio device, and its records as JSON objects for the trace
// (clip, source object, volume, pitch, game time and frame of everything that played or stopped).
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace engine {
class World;
struct PlayRecord;
}  // namespace engine

namespace platform::headless {

// Gives the world's audio a fresh recording device that keeps no list of its own: each record goes
// to `trace` when given.
// `capture` keeps what would have been heard (see RecordingAudioDevice::Captured).
void InstallHeadlessAudio(engine::World& world, std::function<void(const nlohmann::json&)> trace = {},
                          bool capture = false);

// {"audio": "play" | "oneshot" | "stop", "clip", "source", "volume", "pitch", "gain", "effectivePitch",
//  "loop", "time", "frame"}
nlohmann::json ToJson(const engine::PlayRecord& record);

}  // namespace platform::headless
