// Haptics: the switch, and what each impact asks of the device.
#include "engine/haptics/haptics.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

// Asks for impacts with the switch on, off and on again, and reads back from the recorder which
// pulses got through and in which frame. It then compares the pulses that PulseFor gives for the
// three strengths.
TEST(Haptics, PulsesReachTheDeviceOnlyWhileSwitchedOn) {
  World world;
  Haptics& haptics = world.GetSystem<Haptics>();
  EXPECT_EQ(Haptics::Current(), &haptics);
  ASSERT_TRUE(haptics.Recorder());
  EXPECT_TRUE(haptics.Enabled());
  world.Frame(1.0f / 60);
  haptics.ImpactMedium();
  haptics.SetEnabled(false);
  haptics.ImpactMedium();
  haptics.Impact(HapticImpact::Heavy);
  haptics.SetEnabled(true);
  world.Frame(1.0f / 60);
  haptics.Impact(HapticImpact::Light);
  const auto& r = haptics.Recorder()->Records();
  // Four impacts were asked for, but the two made while switched off are dropped, not kept for
  // later: switching on again replays neither.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].pulse.impact, HapticImpact::Medium);
  EXPECT_EQ(r[0].frame, 1);
  EXPECT_EQ(r[1].pulse.impact, HapticImpact::Light);
  EXPECT_EQ(r[1].frame, 2);
  // Stronger impacts are stronger on both motors and last longer.
  const HapticPulse light = PulseFor(HapticImpact::Light), medium = PulseFor(HapticImpact::Medium),
                    heavy = PulseFor(HapticImpact::Heavy);
  EXPECT_LT(light.lowFrequency, medium.lowFrequency);
  EXPECT_LT(medium.highFrequency, heavy.highFrequency);
  EXPECT_LT(light.milliseconds, medium.milliseconds);
  EXPECT_LT(medium.milliseconds, heavy.milliseconds);
  EXPECT_LE(heavy.highFrequency, 1.0f);
}

}  // namespace
}  // namespace engine
