// The engine's default device answers, and a backend's answers taking their place.
#include "engine/device/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/headless/headless_device.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Points the default device at small memory reports written to a temporary directory and checks
// the figure it parses or falls back to. The second test installs a device with settable answers
// behind Device(), changes them, and then clears it so that the default answers again.
TEST(Device, DefaultReadsMemTotalAndKnowsNoBattery) {
  testsupport::TempDir dir;
  struct Case {
    const char* meminfo;
    int expectedMB;  // -1: the C library's figure for this machine
  };
  // Kilobytes become whole megabytes: 3911784 / 1024 is 3820.1, so 3820. An unreadable figure or
  // an empty file falls back to the C library's count.
  const Case cases[] = {
      {"MemFree:  100 kB\nMemTotal:       3911784 kB\nSwapTotal: 0 kB\n", 3820},
      {"MemTotal: 2097152 kB\n", 2048},
      {"MemTotal: lots\n", -1},
      {"", -1},
  };
  const long sysconfMB = ::sysconf(_SC_PHYS_PAGES) * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meminfo);
    testsupport::WriteFile(dir / "meminfo", c.meminfo);
    DefaultDeviceInfo device(DefaultDeviceInfo::kDesktopApiLevel, dir / "meminfo");
    EXPECT_EQ(device.SystemMemoryMB(), c.expectedMB < 0 ? sysconfMB : c.expectedMB);
    EXPECT_EQ(device.BatteryLevel(), 0.0f);
    EXPECT_EQ(device.ApiLevel(), 30);
  }
  // This machine's own figure, within the kernel's reserve of what the C library counts.
  DefaultDeviceInfo real;
  EXPECT_GT(real.SystemMemoryMB(), 0);
  // A tenth of the total, plus 1 for the rounding to whole megabytes, is allowed as the
  // difference.
  EXPECT_NEAR(real.SystemMemoryMB(), sysconfMB, sysconfMB / 10 + 1);
}

TEST(Device, HeadlessAnswersAreFixedAndSettableUntilReset) {
  FixedDeviceInfo& headless = platform::headless::InstallHeadlessDevice();
  EXPECT_EQ(Device().BatteryLevel(), 0.0f);
  EXPECT_EQ(Device().SystemMemoryMB(), 4096);
  EXPECT_EQ(Device().ApiLevel(), 30);
  headless.batteryLevel = 0.05f;
  headless.systemMemoryMB = 1024;
  headless.apiLevel = 23;
  EXPECT_EQ(Device().BatteryLevel(), 0.05f);
  EXPECT_EQ(Device().SystemMemoryMB(), 1024);
  EXPECT_EQ(Device().ApiLevel(), 23);
  // Null brings the default device back, so the 23 set above gives way to kDesktopApiLevel.
  SetDevice(nullptr);
  EXPECT_EQ(Device().BatteryLevel(), 0.0f);
  EXPECT_EQ(Device().ApiLevel(), DefaultDeviceInfo::kDesktopApiLevel);
  EXPECT_GT(Device().SystemMemoryMB(), 0);
}

}  // namespace
}  // namespace engine
