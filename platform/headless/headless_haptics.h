// Haptics in headless runs: the recording device, and its records as JSON objects for the trace.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace engine {
class World;
struct HapticRecord;
}  // namespace engine

namespace platform::headless {

// Gives the world's haptics a fresh recording device that keeps no list of its own: each pulse goes
// to `trace` when given.
void InstallHeadlessHaptics(engine::World& world, std::function<void(const nlohmann::json&)> trace = {});

// {"haptic": "light" | "medium" | "heavy", "low", "high", "ms", "time", "frame"}
nlohmann::json ToJson(const engine::HapticRecord& record);

}  // namespace platform::headless
