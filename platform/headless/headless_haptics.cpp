// The headless run's recording haptics and its trace records.
#include "platform/headless/headless_haptics.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/haptics/haptics.h"

namespace platform::headless {

using namespace engine;

// Routes a world's haptic pulses into a recording device, which is set up before the Haptics
// system takes it over and whose records reach the trace callback through ToJson.
void InstallHeadlessHaptics(World& world, std::function<void(const nlohmann::json&)> trace) {
  auto device = std::make_unique<RecordingHapticDevice>(&world);
  device->SetKeepRecords(false);
  // Without a callback no listener is set; an empty std::function would throw when called.
  if (trace) device->SetListener([trace = std::move(trace)](const HapticRecord& r) { trace(ToJson(r)); });
  world.GetSystem<Haptics>().SetDevice(std::move(device));
}

nlohmann::json ToJson(const HapticRecord& r) {
  // An impact other than Light and Medium reads as "heavy".
  const char* impact = r.pulse.impact == HapticImpact::Light    ? "light"
                       : r.pulse.impact == HapticImpact::Medium ? "medium"
                                                                : "heavy";
  return {{"haptic", impact},           {"low", r.pulse.lowFrequency}, {"high", r.pulse.highFrequency},
          {"ms", r.pulse.milliseconds}, {"time", r.gameTime},          {"frame", r.frame}};
}

}  // namespace platform::headless
