// The haptics service and its recording device.
#include "engine/haptics/haptics.h"

#include "engine/core/world.h"

namespace engine {

HapticPulse PulseFor(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light:
      return {impact, 0.15f, 0.35f, 20};
    case HapticImpact::Medium:
      return {impact, 0.45f, 0.6f, 35};
    case HapticImpact::Heavy:
      return {impact, 0.8f, 1.0f, 60};
  }
  // Reached only by a value outside the enum: a pulse of zero strength and length.
  return {};
}

void RecordingHapticDevice::Play(const HapticPulse& pulse) {
  HapticRecord r{pulse};
  if (world_) {
    r.gameTime = world_->time().time;
    r.frame = world_->time().frameCount;
  }
  if (keepRecords_) records_.push_back(r);
  // Passes the local record, which stays valid even if the listener plays another pulse and
  // records_ reallocates.
  if (listener_) listener_(r);
}

void Haptics::Attach(World& world) {
  world_ = &world;
  // Replaces any device set earlier, so SetDevice has to come after this to last.
  device_ = std::make_unique<RecordingHapticDevice>(world_);
}

void Haptics::Impact(HapticImpact impact) {
  if (enabled_ && device_) device_->Play(PulseFor(impact));
}

void Haptics::SetDevice(std::unique_ptr<HapticDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<RecordingHapticDevice>(world_);
}

Haptics* Haptics::Current() {
  World* w = World::CurrentOrNull();
  // GetSystem creates the system on first use, so null means only that no world is alive.
  return w ? &w->GetSystem<Haptics>() : nullptr;
}

}  // namespace engine
