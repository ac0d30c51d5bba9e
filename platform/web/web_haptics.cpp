// Vibration through navigator.vibrate.
#include "platform/web/web_haptics.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"

namespace platform::web {

using namespace engine;
namespace {

EM_JS(int, brio_can_vibrate, (), { return typeof navigator.vibrate == "function" ? 1 : 0; });

// Refused (false) before the person has touched the page, as browsers require.
EM_JS(void, brio_vibrate, (int ms), {
  try {
    navigator.vibrate(ms);
  } catch (e) {
  }
});

class WebHapticDevice final : public HapticDevice {
 public:
  std::string_view Name() const override { return "web"; }
  void Play(const HapticPulse& pulse) override {
    // The strongest motor stands for the whole pulse: a faint one is shortened.
    const float strength = std::clamp(std::max(pulse.lowFrequency, pulse.highFrequency), 0.0f, 1.0f);
    const int ms = std::max(1, int(float(pulse.milliseconds) * (0.5f + 0.5f * strength)));
    brio_vibrate(ms);
  }
};

}  // namespace

bool InstallWebHaptics(World& world) {
  if (!brio_can_vibrate()) {
    Log::Info("Haptics: this browser cannot vibrate");
    return false;
  }
  world.GetSystem<Haptics>().SetDevice(std::make_unique<WebHapticDevice>());
  return true;
}

}  // namespace platform::web
