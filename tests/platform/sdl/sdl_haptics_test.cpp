// SDL rumble, felt by a virtual game controller that records what SDL asks of its motors.
#include "platform/sdl/sdl_haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"

namespace platform::sdl {
namespace {

using namespace engine;

struct Motors {
  int calls = 0;
  Uint16 low = 0, high = 0;
};

int SDLCALL Rumble(void* userdata, Uint16 low, Uint16 high) {
  auto* m = static_cast<Motors*>(userdata);
  ++m->calls;
  m->low = low;
  m->high = high;
  return 0;
}

TEST(SdlHaptics, AMediumImpactRumblesEveryControllerThatCan) {
  World world;
  ASSERT_TRUE(InstallSdlHaptics(world));  // with no controller attached
  Haptics& haptics = world.GetSystem<Haptics>();
  EXPECT_EQ(haptics.Device().Name(), "sdl");
  haptics.ImpactMedium();  // nothing to rumble: nothing happens

  Motors motors;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 15;
  desc.name = "Test Pad";
  desc.userdata = &motors;
  desc.Rumble = &Rumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();

  LogCapture log;
  haptics.ImpactMedium();  // picked up at this pulse
  EXPECT_TRUE(log.Contains("Haptics: Test Pad rumbles"));
  ASSERT_EQ(motors.calls, 1);
  const HapticPulse medium = PulseFor(HapticImpact::Medium);
  EXPECT_EQ(motors.low, Uint16(medium.lowFrequency * 65535.0f));
  EXPECT_EQ(motors.high, Uint16(medium.highFrequency * 65535.0f));

  haptics.SetEnabled(false);
  haptics.ImpactMedium();
  EXPECT_EQ(motors.calls, 1);
  haptics.SetEnabled(true);

  // Unplugged: the next pulse forgets it without trouble.
  SDL_JoystickDetachVirtual(index);
  haptics.ImpactMedium();
  EXPECT_EQ(motors.calls, 1);
}

}  // namespace
}  // namespace platform::sdl
