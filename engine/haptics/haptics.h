// Haptic feedback: an on/off switch (the player's vibration option) and impact pulses, played on a
// device the platform installs. Desktop rumbles game controllers that can; phones will vibrate;
// headless runs and tests get the recording device, which keeps what was felt when.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/system.h"

namespace engine {

class World;

enum class HapticImpact { Light, Medium, Heavy };

// A rumble: motor strengths 0..1 (the low-frequency motor gives weight, the high one the snap).
struct HapticPulse {
  HapticImpact impact = HapticImpact::Medium;
  float lowFrequency = 0.0f;
  float highFrequency = 0.0f;
  int milliseconds = 0;
};

// What each impact feels like: short, so a flurry of blows stays a flurry of taps.
HapticPulse PulseFor(HapticImpact impact);

class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  virtual std::string_view Name() const = 0;
  virtual void Play(const HapticPulse& pulse) = 0;
};

struct HapticRecord {
  HapticPulse pulse;
  double gameTime = 0.0;
  int64_t frame = 0;
};

class RecordingHapticDevice final : public HapticDevice {
 public:
  explicit RecordingHapticDevice(World* world = nullptr) : world_(world) {}
  std::string_view Name() const override { return "recording"; }
  void Play(const HapticPulse& pulse) override;
  const std::vector<HapticRecord>& Records() const { return records_; }
  void SetListener(std::function<void(const HapticRecord&)> listener) { listener_ = std::move(listener); }
  // Off: pulses only go to the listener, so a long run's list does not grow without end.
  void SetKeepRecords(bool on) { keepRecords_ = on; }

 private:
  World* world_;
  bool keepRecords_ = true;
  std::vector<HapticRecord> records_;
  std::function<void(const HapticRecord&)> listener_;
};

class Haptics final : public System {
 public:
  void Attach(World& world) override;

  // While off, pulses are dropped.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void Impact(HapticImpact impact);
  void ImpactMedium() { Impact(HapticImpact::Medium); }

  // Null installs a new recording device (a world starts with one).
  void SetDevice(std::unique_ptr<HapticDevice> device);
  HapticDevice& Device() { return *device_; }
  RecordingHapticDevice* Recorder() { return dynamic_cast<RecordingHapticDevice*>(device_.get()); }

  // The current world's haptics (null without a world).
  static Haptics* Current();

 private:
  World* world_ = nullptr;
  std::unique_ptr<HapticDevice> device_;
  bool enabled_ = true;
};

}  // namespace engine
