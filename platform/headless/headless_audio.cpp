// The headless run's recording audio device and its trace records.
#include "platform/headless/headless_audio.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_device.h"
#include "engine/core/world.h"

namespace platform::headless {

using namespace engine;

// Routes a world's sound into a recording device instead of a speaker: the device is set up first,
// then handed to the AudioSystem, and each PlayRecord it reports passes through ToJson to the
// trace callback.
void InstallHeadlessAudio(World& world, std::function<void(const nlohmann::json&)> trace, bool capture) {
  auto device = std::make_unique<RecordingAudioDevice>();
  device->SetCapture(capture);
  device->SetKeepRecords(false);
  // The callback moves into the listener, so whatever it refers to must live as long as the device
  // may still report.
  if (trace) device->SetListener([trace = std::move(trace)](const PlayRecord& r) { trace(ToJson(r)); });
  world.GetSystem<AudioSystem>().SetDevice(std::move(device));
}

nlohmann::json ToJson(const PlayRecord& r) {
  // A kind other than Play and OneShot is written as "stop", so a new kind needs its own branch
  // here.
  const char* kind = r.kind == VoiceEvent::Kind::Play      ? "play"
                     : r.kind == VoiceEvent::Kind::OneShot ? "oneshot"
                                                           : "stop";
  return {{"audio", kind},
          {"clip", r.clip},
          {"source", r.source},
          {"volume", r.volume},
          {"pitch", r.pitch},
          {"gain", r.gain},
          {"effectivePitch", r.effectivePitch},
          {"loop", r.loop},
          {"time", r.gameTime},
          {"frame", r.frame}};
}

}  // namespace platform::headless
